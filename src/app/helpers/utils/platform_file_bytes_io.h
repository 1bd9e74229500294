#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a file the user chose (picked in a dialog, dropped on a window): only a regular file, and never
// more than the place it goes to takes. A FIFO, a socket, a device or a directory, also behind a link, is
// refused before anything is read, with PlatformFileReadException "Failed to read the selected file (not a
// regular file)": opening a FIFO waits for a writer for good, and a device such as /dev/zero never ends.
// A file larger than `maxBytes` is refused from its size alone, with PickedFileTooLargeException, and so
// is a file that grows past the limit while it is read. Any other failure throws FileReadError.
QByteArray readChosenLocalFile(const QString& path, qint64 maxBytes);

// The same checks, and the file opened for reading (blocking reads, closed on exec); nothing is read yet.
// The caller owns the descriptor.
int openChosenLocalFile(const QString& path, qint64 maxBytes);

// readChosenLocalFile of `path`; nothing for an absent or empty path, or when reading fails or the file is
// refused.
std::optional<QByteArray> readFilePathBytes(const std::optional<QString>& path, qint64 maxBytes);
