#pragma once

// What the program and its PDF renderer say to each other. The renderer's file descriptor 3 is its end
// of a socket pair of sequenced packets: one message is one request or one answer, whose first byte
// names it; numbers in a message are 4-byte little-endian, sizes in points 4-byte floats. The document
// and the drawn pixels do not pass through the socket but through two memory files that come with the
// first message: the document, sealed against any change, and the pixels, of kPixelBytes and sealed
// against a change of size, which the renderer draws into and the program reads.
//
//   program -> renderer                          renderer -> program
//   D length + the document's and the pixels'    O count w h   opened: the page count and the first
//              files, once, first                              page's size
//                                                E             the document cannot be opened
//   Z first count    the sizes of some pages     Z first count count*(w h)
//   R page w h       a page drawn at w x h px    R page w h    drawn: its rows of w 32-bit RGB pixels
//   R page w 0       w px wide, as tall as its                 from the start of the pixels' file
//                    shape makes it (pagePixels) T page w h    drawn so, but without the text set in
//                                                              fonts the page does not embed: the
//                                                              renderer could not read the installed
//                                                              ones (a kernel without path rules)
//                                                F page        the library drew nothing
//
// The renderer answers the requests in the order they came and asks nothing. The program may send the
// first page's request right after the document, before the document is open: its width is all the
// program knows then, and the page draws without a round trip. The program checks every answer against
// the request it answers, since the renderer reads hostile documents and may be broken by one.

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include <sys/socket.h>

namespace pdf_render {

inline constexpr char kDocument = 'D';
inline constexpr char kOpened = 'O';
inline constexpr char kUnreadable = 'E';
inline constexpr char kSizes = 'Z';
inline constexpr char kRender = 'R';
inline constexpr char kRenderedWithoutFonts = 'T';
inline constexpr char kNotRendered = 'F';

// The renderer's end of the socket.
inline constexpr int kSocketFile = 3;
// The most sizes one request asks for (and one answer holds): a message of some 8 KB.
inline constexpr quint32 kMaxSizesAsked = 1000;
// The longest message either side sends.
inline constexpr qsizetype kMaxMessageBytes = 9 + 8 * qsizetype(kMaxSizesAsked);
// A drawn page: each side and the pixels as a whole (64 MiB of pixels).
inline constexpr quint32 kMaxImageSide = 8192;
inline constexpr quint64 kMaxImagePixels = 4096ull * 4096ull;
// The pixels' file: the largest page drawn.
inline constexpr qint64 kPixelBytes = qint64(kMaxImagePixels) * 4;
// The largest document the renderer reads.
inline constexpr quint32 kMaxDocumentBytes = 512u * 1024u * 1024u;
// A page taller or wider than this many times its other side is drawn at this ratio: whole, only
// smaller.
inline constexpr double kLongestPageAspect = 20;
// The renderer's first argument: the resident memory it may use, in MiB, past which it ends itself.
inline constexpr int kDefaultMemoryMiB = 1024;
// How the renderer ends when it passes its memory.
inline constexpr int kExitOverMemory = 3;

// A page's height over its width, within the longest ratio drawn.
inline double pageAspect(QSizeF points) {
  return std::clamp(points.height() / points.width(), 1 / kLongestPageAspect, kLongestPageAspect);
}

// The pixels of a page of that size in points drawn `width` pixels wide: as tall as its shape makes it,
// and smaller on both sides where that would pass the bounds of a drawn page.
inline QSize pagePixels(int width, QSizeF points) {
  const double w = std::max(1, width);
  const double h = std::max(1.0, std::round(w * pageAspect(points)));
  const double side = kMaxImageSide;
  const double scale = std::min({1.0, side / w, side / h, std::sqrt(double(kMaxImagePixels) / (w * h))});
  return QSize(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
}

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

// A message of its name and numbers.
inline QByteArray message(char name, std::initializer_list<quint32> numbers) {
  QByteArray out(1, name);
  for (const quint32 n : numbers) appendNumber(out, n);
  return out;
}

// The first message's size.
inline constexpr ssize_t kDocumentMessageBytes = 5;

// Sends the first message: the document's length, with the document's and the pixels' files. Answers
// what sendmsg answers.
inline ssize_t sendDocument(int socket, quint32 length, int documentFile, int pixelsFile, int flags) {
  QByteArray text = message(kDocument, {length});
  iovec part{text.data(), size_t(text.size())};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  cmsghdr* files = CMSG_FIRSTHDR(&header);
  files->cmsg_level = SOL_SOCKET;
  files->cmsg_type = SCM_RIGHTS;
  files->cmsg_len = CMSG_LEN(2 * sizeof(int));
  const int both[2] = {documentFile, pixelsFile};
  std::memcpy(CMSG_DATA(files), both, sizeof both);
  return ::sendmsg(socket, &header, flags);
}

}  // namespace pdf_render
