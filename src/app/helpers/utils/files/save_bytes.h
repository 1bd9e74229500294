#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "helpers/utils/files/file_dialogs.h"

class QWidget;

// The text without control characters and bidirectional formatting marks, which would let a name show
// other than it is ("invoice\u202Efdp.exe" shown as "invoiceexe.pdf").
QString withoutHiddenCharacters(const QString& text);

// The name a save dialog may suggest for a name that came from the service or a file: without hidden
// characters, its last path segment, trimmed, without leading dots and never holding a separator;
// `fallback` when nothing is left.
QString plainSaveFileName(const QString& name, const QString& fallback);

// Offers the bytes in the save dialog under the suggested plain name and writes them beside the chosen
// path, renaming only once everything is on disk. False when the dialog was cancelled; throws
// std::runtime_error when writing fails.
QCoro::Task<bool> saveBytesWithDialog(QWidget* parent, QString suggestedName, QByteArray bytes);
// The same with the dialog's title and file types; the proposed name is made plain as above.
QCoro::Task<bool> saveBytesWithDialog(QWidget* parent, SaveFileRequest request, QByteArray bytes);
