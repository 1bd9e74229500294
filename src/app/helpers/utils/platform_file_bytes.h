#pragma once

#include "helpers/utils/picked_file.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The most bytes read of a picked file that goes to the service whole and has no limit of its own (a JSON
// file to import or convert, a picture to make an avatar of): as much as one document upload.
inline constexpr qint64 kPickedFileMaxBytes = 26'214'400;

// Reads a picked file's bytes, at most `maxBytes` of them: up to 5 attempts, 200, 400, 600 and 800 ms
// apart, each trying the file's ways of reading in order until one gives bytes. Nothing when every way
// gave no bytes and none failed; PlatformFileReadException "Failed to read the selected file (<type of
// the last failure>)" when at least one failed. A file that is no regular file or holds more than
// `maxBytes` is refused at once, without waits (PlatformFileReadException, PickedFileTooLargeException).
QCoro::Task<std::optional<QByteArray>> readPlatformFileBytes(std::shared_ptr<PickedFile> file,
                                                             qint64 maxBytes);

// readPlatformFileBytes, and PlatformFileReadException "Failed to read the selected file" when it gives
// nothing or no bytes.
QCoro::Task<QByteArray> requirePlatformFileBytes(std::shared_ptr<PickedFile> file, qint64 maxBytes);

// A picked file's second view: the bytes it holds, else its path's content, at most `maxBytes`; throws
// when reading fails or the file is refused.
QByteArray readSecondaryViewBytes(PickedFile& file, qint64 maxBytes);

// The wait before attempt `attempt` (1 to 4) of a picked file's read: attempt × 200 ms.
QCoro::Task<> waitBeforeReadAttempt(int attempt);

// The type name of an exception, for failure messages.
QString failureTypeName(const std::exception& error);

// Test seam: replaces the wait between read attempts (milliseconds); an empty function restores timers.
void setReadRetryWaitForTesting(std::function<QCoro::Task<>(int)> wait);
