#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <qcoro/qcorotask.h>

// Pictures that come from outside (another user's avatar, a previewed document) are decoded at the
// size they are shown, and only when the size their header states is within bounds: a PNG of 100 KB
// can state 5600 × 5600 pixels, 125 MB once decoded, and a decoder that cannot scale while it reads
// (PNG, GIF, BMP) holds the whole picture for a moment whatever size is asked for.
//
// Pixels alone do not bound the work: a progressive JPEG of 156 KB can hold 1,000 scans, each a pass
// over every block of the picture (4 s of decoding), and a PNG can carry compressed text chunks that
// inflate to megabytes each. Before anything is decoded the bytes' structure is walked (markers and
// chunks, never the picture data) and a picture announcing more work than the bounds below is refused,
// shown as the placeholder as a missing picture is.

// The largest picture decoded at all: 8192 pixels a side and 40 million pixels (a photo of
// 7,700 × 5,200).
inline constexpr int kMaxOutsideImageSide = 8192;
inline constexpr qint64 kMaxOutsideImagePixels = 40'000'000;

// JPEG: the scans (start-of-scan markers) and the scans times the pixels of the frame. An ordinary
// progressive photo has 10 scans, an optimised one up to about 20; a picture of 40 million pixels may
// have 20 scans, one of 8 million 100.
inline constexpr int kMaxOutsideJpegScans = 100;
inline constexpr qint64 kMaxOutsideJpegScanPixels = 20 * kMaxOutsideImagePixels;
// PNG: the chunks besides the picture data (which is bounded by the pixels), and among them those
// the decoder inflates (zTXt, iTXt, iCCP; up to 8 MB each).
inline constexpr int kMaxOutsidePngChunks = 1000;
inline constexpr int kMaxOutsidePngCompressedChunks = 8;
// GIF and WebP: images or chunks of an animation (only the first is shown).
inline constexpr int kMaxOutsideFrames = 1000;

// What the structure of picture bytes announces, read from their markers and chunks without decoding.
struct OutsideImageWork {
  QByteArray format;          // "jpeg", "png", "gif", "webp", "bmp"; empty for other bytes
  int scans = 0;              // JPEG: start-of-scan markers
  int chunks = 0;             // PNG: chunks other than picture data; WebP: chunks
  int compressedChunks = 0;   // PNG: zTXt, iTXt and iCCP chunks
  int frames = 0;             // GIF: images; WebP: animation frames
  QSize size;                 // JPEG: the frame's; GIF: the largest image's; else empty
  bool withinBounds = false;  // a format named above whose work is within the bounds
};

// One linear pass over the bytes' markers or chunks (at most one read of the bytes).
OutsideImageWork outsideImageWork(const QByteArray& bytes);

// The first frame of PNG, JPEG, GIF, BMP or WebP bytes, scaled into `box` by `mode` and never
// enlarged: Qt::KeepAspectRatioByExpanding covers the box (a picture cut to a circle),
// Qt::KeepAspectRatio fits inside it. A null image when the bytes are in another format, state no size
// or one over the bounds, announce more work than the bounds, or do not decode. Safe on any thread.
QImage decodeOutsideImage(const QByteArray& bytes, const QSize& box, Qt::AspectRatioMode mode);

// The same on the pictures' own pool of two threads, resumed on the caller's thread: the interface
// never waits for a decoder. The caller's widget may be gone when it resumes (guard it).
QCoro::Task<QImage> decodeOutsideImageInBackground(QByteArray bytes, QSize box, Qt::AspectRatioMode mode);

// Waits for the pictures being decoded and ends the pool's threads. Called once as the event loop has
// ended, while the awaiting coroutines can still resume: a decoder thread must not still be ending when
// the process does.
void endOutsidePictureWork();
