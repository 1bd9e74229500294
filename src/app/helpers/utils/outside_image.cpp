#include "helpers/utils/outside_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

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
quint32 littleEndian32(BytePointer at) {
  return quint32(at[3]) << 24 | quint32(at[2]) << 16 | quint32(at[1]) << 8 | at[0];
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
    if (frameHeader && work.size.isEmpty() && length >= 7 && at + 7 <= size)
      work.size = QSize(int(bigEndian16(data + at + 5)), int(bigEndian16(data + at + 3)));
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
  work.withinBounds = jpegScansWithinBounds(work);
}

bool isPngChunk(BytePointer type, const char* name) {
  return std::equal(type, type + 4, reinterpret_cast<BytePointer>(name));
}

// Chunks of a PNG: length, type, data, CRC, up to IEND.
void walkPng(BytePointer data, qsizetype size, OutsideImageWork& work) {
  qsizetype at = 8;
  while (at + 8 <= size) {
    const qsizetype length = bigEndian32(data + at);
    BytePointer type = data + at + 4;
    if (isPngChunk(type, "IEND")) break;
    // The picture data (and an animation's frames, which are not decoded) is bounded by the pixels.
    if (!isPngChunk(type, "IDAT") && !isPngChunk(type, "fdAT")) ++work.chunks;
    if (isPngChunk(type, "zTXt") || isPngChunk(type, "iTXt") || isPngChunk(type, "iCCP"))
      ++work.compressedChunks;
    at += 12 + length;
  }
  work.withinBounds =
      work.chunks <= kMaxOutsidePngChunks && work.compressedChunks <= kMaxOutsidePngCompressedChunks;
}

// Blocks of a GIF: extensions and images, each followed by data sub-blocks, up to the trailer.
void walkGif(BytePointer data, qsizetype size, OutsideImageWork& work) {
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
      work.size =
          work.size.expandedTo(QSize(int(littleEndian16(data + at + 4)), int(littleEndian16(data + at + 6))));
      const unsigned char flags = data[at + 8];
      at += 9;
      if (flags & 0x80) at += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
      ++at;  // the LZW code size
      skipSubBlocks();
    } else {
      break;
    }
  }
  work.withinBounds = work.frames <= kMaxOutsideFrames && work.size.width() <= kMaxOutsideImageSide &&
                      work.size.height() <= kMaxOutsideImageSide;
}

// Chunks of a WebP's RIFF container, each padded to an even length.
void walkWebp(BytePointer data, qsizetype size, OutsideImageWork& work) {
  qsizetype at = 12;
  while (at + 8 <= size) {
    ++work.chunks;
    if (std::equal(data + at, data + at + 4, reinterpret_cast<BytePointer>("ANMF"))) ++work.frames;
    const qsizetype length = littleEndian32(data + at + 4);
    at += 8 + length + (length & 1);
  }
  work.withinBounds = work.chunks <= kMaxOutsideFrames;
}

bool startsWith(const QByteArray& bytes, const char* prefix, qsizetype length) {
  return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

QThreadPool& picturePool() {
  static QThreadPool pool;
  static const bool sized = [] {
    pool.setMaxThreadCount(2);
    pool.setObjectName(QStringLiteral("outside pictures"));
    return true;
  }();
  Q_UNUSED(sized);
  return pool;
}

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
    // Rows of pixels, plain or run-length coded: bounded by the size its header states.
    work.format = "bmp";
    work.withinBounds = true;
  }
  return work;
}

QImage decodeOutsideImage(const QByteArray& bytes, const QSize& box, Qt::AspectRatioMode mode) {
  if (bytes.isEmpty() || box.isEmpty()) return {};
  // 1. The work the structure announces. Other decoders Qt carries (SVG above all, whose drawing time
  // no pixel count bounds) are never handed outside bytes.
  const OutsideImageWork work = outsideImageWork(bytes);
  if (!work.withinBounds) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  if (reader.format() != work.format) return {};
  // 2. The size the header states, before a pixel is decoded.
  const QSize source = reader.size();
  if (source.isEmpty() || source.width() > kMaxOutsideImageSide || source.height() > kMaxOutsideImageSide ||
      qint64(source.width()) * source.height() > kMaxOutsideImagePixels)
    return {};
  // 3. The size shown, never larger than the picture.
  const QSize target = source.scaled(box, mode).expandedTo(QSize(1, 1));
  if (target.width() < source.width() && target.height() < source.height()) reader.setScaledSize(target);
  return reader.read();
}

QCoro::Task<QImage> decodeOutsideImageInBackground(QByteArray bytes, QSize box, Qt::AspectRatioMode mode) {
  if (bytes.isEmpty() || box.isEmpty()) co_return QImage();
  auto decode = [bytes = std::move(bytes), box, mode]() noexcept {
    try {
      return decodeOutsideImage(bytes, box, mode);
    } catch (...) {
      return QImage();  // out of memory: shown as no picture
    }
  };
  QFuture<QImage> future = QtConcurrent::run(&picturePool(), std::move(decode));
  QImage image = co_await future;
  co_return image;
}

void endOutsidePictureWork() {
  picturePool().waitForDone();
}
