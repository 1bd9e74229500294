#include "helpers/utils/outside_image.h"

#include <QBuffer>
#include <QCache>
#include <QHashFunctions>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

using BytePointer = const unsigned char*;

quint32 bigEndian16(BytePointer at) {
  return quint32(at[0]) << 8 | at[1];
}
quint32 bigEndian32(BytePointer at) {
  return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}
quint32 littleEndian16(BytePointer at) {
  return quint32(at[1]) << 8 | at[0];
}
quint32 littleEndian24(BytePointer at) {
  return quint32(at[2]) << 16 | quint32(at[1]) << 8 | at[0];
}
quint32 littleEndian32(BytePointer at) {
  return quint32(at[3]) << 24 | quint32(at[2]) << 16 | quint32(at[1]) << 8 | at[0];
}

// A side as a format states it (up to 32 bits, signed in a BMP), kept within an int.
int sideOf(qint64 stated) {
  return int(std::min<qint64>(stated < 0 ? -stated : stated, INT_MAX));
}

bool sizeWithinBounds(const QSize& size) {
  return size.width() <= kMaxOutsideImageSide && size.height() <= kMaxOutsideImageSide &&
         qint64(size.width()) * size.height() <= kMaxOutsideImagePixels;
}

// Every size the bytes state counts towards the largest; the first is what the decoder makes.
void stateSize(OutsideImageWork& work, const QSize& size) {
  work.size = work.size.expandedTo(size);
  if (!work.canvas.isValid()) work.canvas = size;
}

bool jpegScansWithinBounds(const OutsideImageWork& work) {
  if (work.scans > kMaxOutsideJpegScans) return false;
  return qint64(work.size.width()) * work.size.height() * work.scans <= kMaxOutsideJpegScanPixels;
}

// The segments of a JPEG from after its start-of-image marker to its end-of-image marker (or the end
// of the bytes, which the decoder also accepts). The entropy-coded data after a start-of-scan header
// is stepped over byte by byte to the next marker: 0xFF 0x00 is a stuffed byte, 0xFF 0xD0-D7 a
// restart marker inside the scan.
void walkJpeg(BytePointer data, qsizetype size, OutsideImageWork& work) {
  qsizetype at = 2;
  while (at < size) {
    if (data[at] != 0xFF) {  // stray bytes between segments, which the decoder skips too
      ++at;
      continue;
    }
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes before a marker
    if (at >= size) break;
    const unsigned char marker = data[at++];
    if (marker == 0xD9) break;  // end of image
    // Markers without a length.
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > size) break;
    const qsizetype length = bigEndian16(data + at);
    if (length < 2) break;
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader && length >= 7 && at + 7 <= size)
      stateSize(work, QSize(int(bigEndian16(data + at + 5)), int(bigEndian16(data + at + 3))));
    at += length;
    if (marker != 0xDA) continue;
    ++work.scans;
    while (at < size) {
      if (data[at] == 0xFF && at + 1 < size && data[at + 1] != 0x00 &&
          (data[at + 1] < 0xD0 || data[at + 1] > 0xD7))
        break;
      ++at;
    }
  }
  work.withinBounds = jpegScansWithinBounds(work) && sizeWithinBounds(work.size);
}

// The four characters that name a PNG chunk or a RIFF chunk.
bool hasType(BytePointer type, const char* name) {
  return std::equal(type, type + 4, reinterpret_cast<BytePointer>(name));
}

// Chunks of a PNG: length, type, data, CRC, up to IEND.
void walkPng(BytePointer data, qsizetype size, OutsideImageWork& work) {
  qsizetype at = 8;
  while (at + 8 <= size) {
    const qsizetype length = bigEndian32(data + at);
    BytePointer type = data + at + 4;
    if (hasType(type, "IEND")) break;
    if (hasType(type, "IHDR") && length >= 8 && at + 16 <= size)
      stateSize(work, QSize(sideOf(bigEndian32(data + at + 8)), sideOf(bigEndian32(data + at + 12))));
    // The picture data (and an animation's frames, which are not decoded) is bounded by the pixels.
    if (!hasType(type, "IDAT") && !hasType(type, "fdAT")) ++work.chunks;
    if (hasType(type, "zTXt") || hasType(type, "iTXt") || hasType(type, "iCCP")) ++work.compressedChunks;
    at += 12 + length;
  }
  work.withinBounds = work.chunks <= kMaxOutsidePngChunks &&
                      work.compressedChunks <= kMaxOutsidePngCompressedChunks && sizeWithinBounds(work.size);
}

// Blocks of a GIF: extensions and images, each followed by data sub-blocks, up to the trailer. The
// decoder paints the images onto the logical screen, which it makes whole whatever their sizes.
void walkGif(BytePointer data, qsizetype size, OutsideImageWork& work) {
  if (size < 10) return;
  const QSize screen(int(littleEndian16(data + 6)), int(littleEndian16(data + 8)));
  work.size = screen;
  QSize firstImage;
  qsizetype at = 13;
  if (size >= 13 && (data[10] & 0x80)) at += 3 * (qsizetype(1) << ((data[10] & 0x07) + 1));
  const auto skipSubBlocks = [&] {
    while (at < size && data[at] != 0) at += 1 + data[at];
    ++at;
  };
  while (at < size) {
    const unsigned char block = data[at++];
    if (block == 0x3B) break;
    if (block == 0x21) {
      ++at;  // the extension's label
      skipSubBlocks();
    } else if (block == 0x2C) {
      if (at + 9 > size) break;
      ++work.frames;
      const QSize image(int(littleEndian16(data + at + 4)), int(littleEndian16(data + at + 6)));
      work.size = work.size.expandedTo(image);
      if (!firstImage.isValid()) firstImage = image;
      const unsigned char flags = data[at + 8];
      at += 9;
      if (flags & 0x80) at += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
      ++at;  // the LZW code size
      skipSubBlocks();
    } else {
      break;
    }
  }
  // A side the screen leaves zero is the first image's.
  work.canvas = QSize(screen.width() > 0 ? screen.width() : qMax(0, firstImage.width()),
                      screen.height() > 0 ? screen.height() : qMax(0, firstImage.height()));
  work.withinBounds = work.frames <= kMaxOutsideFrames && sizeWithinBounds(work.size);
}

// Chunks of a WebP's RIFF container, each padded to an even length. The canvas is stated by the
// extended header (VP8X), else by the one picture's header (VP8 lossy, VP8L lossless); every frame of
// an animation (ANMF) states its own size.
void walkWebp(BytePointer data, qsizetype size, OutsideImageWork& work) {
  qsizetype at = 12;
  while (at + 8 <= size) {
    ++work.chunks;
    BytePointer type = data + at;
    const qsizetype length = littleEndian32(data + at + 4);
    BytePointer body = data + at + 8;
    const qsizetype held = std::min<qsizetype>(length, size - at - 8);
    if (hasType(type, "ANMF")) {
      ++work.frames;
      if (held >= 12)
        work.size = work.size.expandedTo(QSize(sideOf(qint64(littleEndian24(body + 6)) + 1),
                                               sideOf(qint64(littleEndian24(body + 9)) + 1)));
    } else if (hasType(type, "VP8X") && held >= 10) {
      stateSize(work, QSize(sideOf(qint64(littleEndian24(body + 4)) + 1),
                            sideOf(qint64(littleEndian24(body + 7)) + 1)));
    } else if (hasType(type, "VP8 ") && held >= 10 && body[3] == 0x9D && body[4] == 0x01 && body[5] == 0x2A) {
      stateSize(work, QSize(int(littleEndian16(body + 6) & 0x3FFF), int(littleEndian16(body + 8) & 0x3FFF)));
    } else if (hasType(type, "VP8L") && held >= 5 && body[0] == 0x2F) {
      const quint32 bits = littleEndian32(body + 1);
      stateSize(work, QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1));
    }
    at += 8 + length + (length & 1);
  }
  work.withinBounds = work.chunks <= kMaxOutsideFrames && sizeWithinBounds(work.size);
}

// A BMP's headers: the file header, then the picture's, whose size names its kind (12 bytes: the
// oldest, with 16-bit sides; else 32-bit sides, a negative height meaning rows from the top). Its rows
// of pixels, plain or run-length coded, are bounded by that size.
void walkBmp(BytePointer data, qsizetype size, OutsideImageWork& work) {
  if (size < 18) return;
  const quint32 header = littleEndian32(data + 14);
  if (header == 12 && size >= 22) {
    stateSize(work, QSize(int(littleEndian16(data + 18)), int(littleEndian16(data + 20))));
  } else if (header >= 16 && size >= 26) {
    stateSize(work,
              QSize(sideOf(qint32(littleEndian32(data + 18))), sideOf(qint32(littleEndian32(data + 22)))));
  }
  work.withinBounds = sizeWithinBounds(work.size);
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype length) {
  return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

QThreadPool& picturePool() {
  static QThreadPool pool;
  static const bool sized = [] {
    pool.setMaxThreadCount(2);
    pool.setObjectName(QString::fromLatin1(kOutsidePicturePoolName));
    return true;
  }();
  Q_UNUSED(sized);
  return pool;
}

// Bytes that gave no picture, by their size and a hash seeded anew in every process: a collision,
// were one ever made, shows one more picture as the placeholder. The least recently asked go first.
struct RefusedKey {
  qsizetype size = 0;
  size_t hash = 0;
  bool operator==(const RefusedKey&) const = default;
};
size_t qHash(const RefusedKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.size, key.hash);
}
RefusedKey refusedKeyOf(const QByteArray& bytes) {
  return {bytes.size(), qHash(bytes, QHashSeed::globalSeed())};
}

class RefusedPictures {
 public:
  bool contains(const RefusedKey& key) {
    const QMutexLocker lock(&_mutex);
    return _keys.object(key) != nullptr;
  }
  void insert(const RefusedKey& key) {
    const QMutexLocker lock(&_mutex);
    _keys.insert(key, new bool(true));
  }
  void clear() {
    const QMutexLocker lock(&_mutex);
    _keys.clear();
  }

 private:
  QMutex _mutex;
  QCache<RefusedKey, bool> _keys{kRememberedRefusedPictures};
};

RefusedPictures& refusedPictures() {
  static RefusedPictures refused;
  return refused;
}

std::atomic<qint64> decodedInBackground{0};

}  // namespace

OutsideImageWork outsideImageWork(const QByteArray& bytes) {
  OutsideImageWork work;
  const auto* data = reinterpret_cast<BytePointer>(bytes.constData());
  const qsizetype size = bytes.size();
  if (startsWith(bytes, "\xFF\xD8\xFF", 3)) {
    work.format = "jpeg";
    walkJpeg(data, size, work);
  } else if (startsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) {
    work.format = "png";
    walkPng(data, size, work);
  } else if (startsWith(bytes, "GIF87a", 6) || startsWith(bytes, "GIF89a", 6)) {
    work.format = "gif";
    walkGif(data, size, work);
  } else if (startsWith(bytes, "RIFF", 4) && size >= 12 &&
             std::equal(data + 8, data + 12, reinterpret_cast<BytePointer>("WEBP"))) {
    work.format = "webp";
    walkWebp(data, size, work);
  } else if (startsWith(bytes, "BM", 2)) {
    work.format = "bmp";
    walkBmp(data, size, work);
  }
  return work;
}

QImage decodeOutsideImage(const QByteArray& bytes, const QSize& box, Qt::AspectRatioMode mode,
                          OutsideImageRefusal* refusal) {
  OutsideImageRefusal unused = OutsideImageRefusal::none;
  OutsideImageRefusal& why = refusal ? *refusal : unused;
  why = OutsideImageRefusal::otherFormat;
  if (bytes.isEmpty() || box.isEmpty()) return {};
  // 1. The work the structure announces. Other decoders Qt carries (SVG above all, whose drawing time
  // no pixel count bounds) are never handed outside bytes.
  const OutsideImageWork work = outsideImageWork(bytes);
  if (work.format.isEmpty()) return {};
  if (!work.withinBounds) {
    why = OutsideImageRefusal::pastBounds;
    return {};
  }
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  if (reader.format() != work.format) return {};
  // 2. The size the reader states, before a pixel is decoded, and what the decoder will make: never
  // more than that size (a GIF's screen that dwarfs its image, which the reader does not state).
  const QSize source = reader.size();
  why = OutsideImageRefusal::damaged;
  if (source.isEmpty()) return {};
  if (!sizeWithinBounds(source) || work.canvas.width() > source.width() ||
      work.canvas.height() > source.height()) {
    why = OutsideImageRefusal::pastBounds;
    return {};
  }
  // 3. The size shown, never larger than the picture (a thin one shrinks along its length alone): the
  // decoder scales while it reads where it can, else the picture is scaled once decoded.
  const QSize target = source.scaled(box, mode).expandedTo(QSize(1, 1));
  const bool scaled =
      target.width() <= source.width() && target.height() <= source.height() && target != source;
  if (scaled) reader.setScaledSize(target);
  QImage image = reader.read();
  if (image.isNull()) return {};
  // 4. Nothing kept larger than asked for, whatever the decoder made.
  const QSize asked = scaled ? target : source;
  if (image.width() > asked.width() + kOutsideImageSizeMargin ||
      image.height() > asked.height() + kOutsideImageSizeMargin) {
    why = OutsideImageRefusal::pastBounds;
    return {};
  }
  why = OutsideImageRefusal::none;
  return image;
}

OutsideJpeg encodeOutsideImageAsJpeg(const QByteArray& bytes, const QSize& box, int quality) {
  OutsideJpeg out;
  QImage image = decodeOutsideImage(bytes, box, Qt::KeepAspectRatio, &out.refusal);
  if (image.isNull()) return out;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  QBuffer buffer(&out.bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  if (image.isNull() || !writer.write(image)) {
    out.bytes.clear();
    out.refusal = OutsideImageRefusal::damaged;
  }
  return out;
}

QCoro::Task<QImage> decodeOutsideImageInBackground(QByteArray bytes, QSize box, Qt::AspectRatioMode mode) {
  if (bytes.isEmpty() || box.isEmpty()) co_return QImage();
  const RefusedKey key = refusedKeyOf(bytes);
  if (refusedPictures().contains(key)) co_return QImage();
  auto decode = [bytes = std::move(bytes), box, mode]() noexcept {
    try {
      return decodeOutsideImage(bytes, box, mode);
    } catch (...) {
      return QImage();  // out of memory: shown as no picture
    }
  };
  decodedInBackground.fetch_add(1, std::memory_order_relaxed);
  QFuture<QImage> future = QtConcurrent::run(&picturePool(), std::move(decode));
  QImage image = co_await future;
  if (image.isNull()) refusedPictures().insert(key);
  co_return image;
}

QCoro::Task<OutsideJpeg> encodeOutsideImageAsJpegInBackground(QByteArray bytes, QSize box, int quality) {
  auto encode = [bytes = std::move(bytes), box, quality]() noexcept {
    try {
      return encodeOutsideImageAsJpeg(bytes, box, quality);
    } catch (...) {
      return OutsideJpeg{QByteArray(), OutsideImageRefusal::pastBounds};  // out of memory
    }
  };
  decodedInBackground.fetch_add(1, std::memory_order_relaxed);
  QFuture<OutsideJpeg> future = QtConcurrent::run(&picturePool(), std::move(encode));
  co_return co_await future;
}

qint64 outsidePicturesDecodedInBackground() {
  return decodedInBackground.load(std::memory_order_relaxed);
}

void forgetRefusedOutsidePicturesForTesting() {
  refusedPictures().clear();
}

void endOutsidePictureWork() {
  picturePool().waitForDone();
}
