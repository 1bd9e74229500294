#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures that come from outside (another user's avatar, a previewed document) are decoded at the
// size they are shown, and only when the size their header states is within bounds: a PNG of 100 KB
// can state 5600 × 5600 pixels, 125 MB once decoded, and a decoder that cannot scale while it reads
// (PNG, GIF, BMP) holds the whole picture for a moment whatever size is asked for.

// The largest picture decoded at all: 8192 pixels a side and 40 million pixels (a photo of
// 7,700 × 5,200).
inline constexpr int kMaxOutsideImageSide = 8192;
inline constexpr qint64 kMaxOutsideImagePixels = 40'000'000;

// The first frame of PNG, JPEG, GIF, BMP or WebP bytes, scaled into `box` by `mode` and never
// enlarged: Qt::KeepAspectRatioByExpanding covers the box (a picture cut to a circle),
// Qt::KeepAspectRatio fits inside it. A null image when the bytes are in another format, state no size
// or one over the bounds, or do not decode.
QImage decodeOutsideImage(const QByteArray& bytes, const QSize& box, Qt::AspectRatioMode mode);
