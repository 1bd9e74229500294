#pragma once

#include "helpers/utils/picked_file.h"

#include <QList>

#include <qcoro/qcorotask.h>

class QWidget;

// Lets the user pick any number of files and reads each whole, in order; empty when nothing was picked.
// The first file that cannot be read fails the pick with PlatformFileReadException.
QCoro::Task<QList<PickedFilePair>> pickDocumentAttachments(QWidget* parent);
