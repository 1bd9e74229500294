#pragma once

#include "helpers/utils/picked_file.h"

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// Lets the user pick an image (for an avatar) and gives it as a JPEG of at most 1024 px a side, named
// after the picked file with ".jpg". Nothing when nothing was picked. Throws PlatformFileReadException
// when the file cannot be read (PickedFileTooLargeException above kPickedFileMaxBytes, which is read of
// no picture) and ImageDecodeException when it is no image.
QCoro::Task<std::optional<PickedFilePair>> pickGalleryImageBytes(QWidget* parent);
