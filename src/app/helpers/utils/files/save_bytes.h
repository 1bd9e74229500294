#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "helpers/utils/files/file_dialogs.h"

class QWidget;

// The most bytes of UTF-8 in one file name, as file systems take them, and in an extension that a cut
// name keeps.
inline constexpr qsizetype kMaxFileNameBytes = 255;
inline constexpr qsizetype kMaxFileExtensionBytes = 63;

// The text without the characters that show nothing of their own or make a name show other than it is:
// controls, format characters (bidirectional overrides, so that "invoice\u202Efdp.exe" no longer shows as
// "invoiceexe.pdf"; zero-width spaces and joiners; the byte-order mark), line and paragraph separators, and
// lone halves of surrogate pairs.
QString withoutHiddenCharacters(const QString& text);

// The name cut to kMaxFileNameBytes from the end of its stem: its extension stays (unless it is longer
// than kMaxFileExtensionBytes, and so no extension to keep). A name that fits is returned as it is.
QString boundedFileName(const QString& name);
// stem + extension, the stem cut so that the whole fits kMaxFileNameBytes; `extension` (which may carry
// a number such as " (2).pdf") stays whole and must be shorter than the limit.
QString boundedFileName(const QString& stem, const QString& extension);

// The one rule for every file name we propose (in a save dialog) or write (into an archive) from a name
// that came from the service, another user or a file: without hidden characters, its last path segment,
// trimmed, without leading dots, never holding a separator, at most kMaxFileNameBytes bytes with its
// extension kept; `fallback` when nothing is left.
QString plainSaveFileName(const QString& name, const QString& fallback);

// Offers the bytes in the save dialog under the suggested plain name and writes them beside the chosen
// path, renaming only once everything is on disk. False when the dialog was cancelled; throws
// std::runtime_error when writing fails.
QCoro::Task<bool> saveBytesWithDialog(QWidget* parent, QString suggestedName, QByteArray bytes);
// The same with the dialog's title and file types; the proposed name is made plain as above.
QCoro::Task<bool> saveBytesWithDialog(QWidget* parent, SaveFileRequest request, QByteArray bytes);
