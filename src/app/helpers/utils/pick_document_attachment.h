#pragma once

#include "helpers/utils/picked_file.h"

#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// Lets the user pick any number of files and reads each whole, in order; empty when nothing was picked.
// A file of more than `maxBytes` is not read: its pair comes with its refusal in `tooLarge` and no bytes,
// and the caller refuses it as it refuses any file over its limit. The first file that cannot be read (no
// regular file among them) fails the pick with PlatformFileReadException.
QCoro::Task<QList<PickedFilePair>> pickDocumentAttachments(QWidget* parent, qint64 maxBytes);

// The same pick; a failure is shown to the user (fallback "documents.file_read.failed") and gives
// nothing.
QCoro::Task<std::optional<QList<PickedFilePair>>> pickDocumentAttachmentsOrReport(QWidget* parent,
                                                                                  qint64 maxBytes);
