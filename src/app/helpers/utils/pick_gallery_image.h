#pragma once

#include "helpers/utils/picked_file.h"

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// Lets the user pick an image (for an avatar) and gives it as a JPEG of at most 1024 px a side, named
// after the picked file with ".jpg", decoded off the interface thread as outside pictures are. Nothing
// when nothing was picked. Throws PlatformFileReadException when the file cannot be read
// (PickedFileTooLargeException above kPickedFileMaxBytes, which is read of no picture),
// ImageFormatRefusedException when it is in no format outside pictures are decoded in (an SVG among
// them, never drawn), PictureTooLargeException past their bounds, and ImageDecodeException when it
// does not decode.
QCoro::Task<std::optional<PickedFilePair>> pickGalleryImageBytes(QWidget* parent);
