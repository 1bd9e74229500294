#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <qcoro/qcorotask.h>

// Pictures that come from outside (another user's avatar, a previewed document) are decoded at the
// size they are shown, and only when every size their bytes state is within bounds: a PNG of 100 KB
// can state 5600 × 5600 pixels, 125 MB once decoded, and a decoder that cannot scale while it reads
// (PNG, GIF, BMP) holds the whole picture for a moment whatever size is asked for. A decoder may also
// make more than its reader states: Qt's GIF decoder paints the first image onto the whole logical
// screen, while its reader states the image's size when the screen dwarfs it (a 35-byte GIF of one
// pixel on a screen of 8000 × 4000 decodes to 122 MiB). The size the decoder will make is read from
// the bytes and must be the size stated; a decoded image larger than what was asked for is dropped.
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
  QByteArray format;         // "jpeg", "png", "gif", "webp", "bmp"; empty for other bytes
  int scans = 0;             // JPEG: start-of-scan markers
  int chunks = 0;            // PNG: chunks other than picture data; WebP: chunks
  int compressedChunks = 0;  // PNG: zTXt, iTXt and iCCP chunks
  int frames = 0;            // GIF: images; WebP: animation frames
  // The largest width and height the bytes state anywhere: a GIF's logical screen and every image, a
  // WebP's canvas and every frame, a JPEG's frame headers, a PNG's or a BMP's header.
  QSize size;
  // What the decoder makes of the first picture: a GIF's logical screen (a side it leaves zero taken
  // from the first image, as the decoder does), a WebP's canvas, else the header's size; empty when
  // the bytes end before stating it.
  QSize canvas;
  bool withinBounds = false;  // a format named above whose work and sizes are within the bounds
};

// The pixels a decoded picture may exceed the size asked for by, on either side (a scaled size
// rounded up); anything larger is a picture the decoder did not announce, and is dropped.
inline constexpr int kOutsideImageSizeMargin = 2;

// One linear pass over the bytes' markers or chunks (at most one read of the bytes).
OutsideImageWork outsideImageWork(const QByteArray& bytes);

// The formats decodeOutsideImage reads, as Qt names them (which are also their files' extensions); of
// these, only those Qt has a reader for are decoded. SVG above all is none of them: its drawing time
// no pixel count bounds, and its reader loads the files and addresses a picture names.
inline constexpr const char* kOutsideImageFormats[] = {"bmp", "gif", "jpeg", "jpg", "png", "webp"};

// Why bytes gave no picture: they are in none of the formats above that Qt reads here, they are a
// damaged picture of one (no size stated, the decoder failing), or one whose sizes or work are past
// the bounds.
enum class OutsideImageRefusal { none, otherFormat, damaged, pastBounds };

// The first frame of PNG, JPEG, GIF, BMP or WebP bytes, scaled into `box` by `mode` and never
// enlarged: Qt::KeepAspectRatioByExpanding covers the box (a picture cut to a circle),
// Qt::KeepAspectRatio fits inside it. A null image when the bytes are in another format, state no size
// or one over the bounds, would decode to more than the size their reader states, announce more work
// than the bounds, do not decode, or decode larger than asked for; `refusal`, when given, says which.
// Safe on any thread.
QImage decodeOutsideImage(const QByteArray& bytes, const QSize& box, Qt::AspectRatioMode mode,
                          OutsideImageRefusal* refusal = nullptr);

// The same picture fitted into `box` (Qt::KeepAspectRatio) and encoded as a JPEG at `quality`, its
// pixels taken as RGBA: a picked picture made into what is uploaded. Empty bytes with the refusal when
// decodeOutsideImage gives none (or the encoder fails: damaged). Safe on any thread.
struct OutsideJpeg {
  QByteArray bytes;
  OutsideImageRefusal refusal = OutsideImageRefusal::none;
};
OutsideJpeg encodeOutsideImageAsJpeg(const QByteArray& bytes, const QSize& box, int quality);

// The same on the pictures' own pool of two threads, resumed on the caller's thread: the interface
// never waits for a decoder. The caller's widget may be gone when it resumes (guard it). Bytes that
// gave no picture once are remembered for the process (by their size and a hash, the most recent
// kRememberedRefusedPictures) and answered with none at once, without a decoder: every widget that
// shows them, and each refresh or reopening, would otherwise decode them again.
inline constexpr int kRememberedRefusedPictures = 16384;
QCoro::Task<QImage> decodeOutsideImageInBackground(QByteArray bytes, QSize box, Qt::AspectRatioMode mode);

// encodeOutsideImageAsJpeg on the pictures' pool, resumed on the caller's thread. Nothing is remembered:
// a picture is picked once, and its refusal is told to the one who picked it.
QCoro::Task<OutsideJpeg> encodeOutsideImageAsJpegInBackground(QByteArray bytes, QSize box, int quality);

// How many pictures this process has handed to the pool's decoders (remembered refusals are not).
qint64 outsidePicturesDecodedInBackground();
// Test seam: forgets the bytes remembered as refused, as a new process has none.
void forgetRefusedOutsidePicturesForTesting();

// The name of the pictures' pool, which its threads carry.
inline constexpr char kOutsidePicturePoolName[] = "outside pictures";

// Waits for the pictures being decoded and ends the pool's threads. Called once as the event loop has
// ended, while the awaiting coroutines can still resume: a decoder thread must not still be ending when
// the process does.
void endOutsidePictureWork();
