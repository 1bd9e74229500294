#pragma once

// What the program and its PDF renderer say to each other over the renderer's standard input and
// output. Each frame is the payload's length (4 bytes, little-endian) and the payload, whose first byte
// names it; numbers in a payload are 4-byte little-endian, sizes in points are 4-byte floats.
//
//   program -> renderer                          renderer -> program
//   D bytes          the document, once          O count n n*(w h)   opened: the page count and the
//                                                                    sizes of the first n pages
//                                                E                   the document cannot be opened
//   Z first count    the sizes of some pages     Z first count count*(w h)
//   R page w h       a page drawn at w x h px    R page w h w*h*4    the pixels, rows of 32-bit RGB
//                                                F page              the library drew nothing
//
// The renderer answers each request in turn and asks nothing; the program checks every answer against
// the request it is waiting for, since the renderer reads hostile documents and may be broken by one.

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace pdf_render {

inline constexpr char kDocument = 'D';
inline constexpr char kOpened = 'O';
inline constexpr char kUnreadable = 'E';
inline constexpr char kSizes = 'Z';
inline constexpr char kRender = 'R';
inline constexpr char kNotRendered = 'F';

// The sizes the renderer sends with the page count: a document of more pages is shown a page at a time
// and asks for the sizes it shows.
inline constexpr quint32 kSizesWhenOpened = 1000;
// The most sizes one answer holds.
inline constexpr quint32 kMaxSizesAsked = 1000;
// A drawn page: each side and the pixels as a whole (64 MiB of pixels).
inline constexpr quint32 kMaxImageSide = 8192;
inline constexpr quint64 kMaxImagePixels = 4096ull * 4096ull;
// The largest document the renderer reads.
inline constexpr quint32 kMaxDocumentBytes = 512u * 1024u * 1024u;
// The renderer's first argument: the resident memory it may use, in MiB, past which it ends itself.
inline constexpr int kDefaultMemoryMiB = 1024;
// How the renderer ends when it passes its memory.
inline constexpr int kExitOverMemory = 3;

inline void appendNumber(QByteArray& to, quint32 value) {
  const quint32 le = qToLittleEndian(value);
  to.append(reinterpret_cast<const char*>(&le), 4);
}

inline void appendSize(QByteArray& to, float value) {
  quint32 bits = 0;
  std::memcpy(&bits, &value, 4);
  appendNumber(to, bits);
}

inline quint32 numberAt(const char* at) {
  quint32 le = 0;
  std::memcpy(&le, at, 4);
  return qFromLittleEndian(le);
}

inline float sizeAt(const char* at) {
  const quint32 bits = numberAt(at);
  float value = 0;
  std::memcpy(&value, &bits, 4);
  return value;
}

// A frame of the payload: its length before it.
inline QByteArray framed(const QByteArray& payload) {
  QByteArray frame;
  frame.reserve(payload.size() + 4);
  appendNumber(frame, quint32(payload.size()));
  frame += payload;
  return frame;
}

}  // namespace pdf_render
