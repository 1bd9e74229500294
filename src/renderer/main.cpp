// zenmor-renderer: opens one PDF that the program hands it on standard input and draws its pages on
// request, answering on standard output (pdf_render_protocol.h). It runs apart from the program because
// the PDF library can spend minutes and gigabytes on one page of a few kilobytes, holding a lock that
// the program's window would wait on: here a page past its bounds ends this process, not the window.
// The program bounds each request's time and kills the process past it; the process bounds its own
// memory (below), since the sanitizers' reserved address space rules out an address-space limit.

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "pdf_render_protocol.h"

namespace {

using namespace pdf_render;

bool readExactly(char* into, size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(STDIN_FILENO, into, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= size_t(got);
  }
  return true;
}

bool writeExactly(const char* from, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, from, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    from += put;
    size -= size_t(put);
  }
  return true;
}

// A frame's payload, at most `limit` bytes; false at the input's end or past the limit.
bool readFrame(QByteArray& payload, quint32 limit) {
  char length[4];
  if (!readExactly(length, 4)) return false;
  const quint32 size = numberAt(length);
  if (size == 0 || size > limit) return false;
  payload.resize(qsizetype(size));
  return readExactly(payload.data(), size);
}

bool send(const QByteArray& payload) {
  const QByteArray frame = framed(payload);
  return writeExactly(frame.constData(), size_t(frame.size()));
}

// Ends the process once its resident memory passes the bound. It reads with system calls only and
// allocates nothing, so a drawing that holds the allocator's locks cannot stop it.
void watchMemory(long boundPages) {
  const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (file < 0) ::_exit(kExitOverMemory);
  for (;;) {
    char text[128];
    const ssize_t got = ::pread(file, text, sizeof text - 1, 0);
    if (got > 0) {
      text[got] = '\0';
      // The second field is the resident size in pages.
      const char* at = text;
      while (*at && *at != ' ') ++at;
      const long resident = std::strtol(at, nullptr, 10);
      if (resident > boundPages) ::_exit(kExitOverMemory);
    }
    ::usleep(10'000);
  }
}

QByteArray sizeOfPage(const QPdfDocument& document, int page) {
  const QSizeF size = document.pagePointSize(page);
  QByteArray out;
  appendSize(out, float(size.width()));
  appendSize(out, float(size.height()));
  return out;
}

bool open(QPdfDocument& document, QBuffer& buffer, QByteArray& payload) {
  // The document in place, without a second copy of it.
  payload.remove(0, 1);
  buffer.setData(payload);
  buffer.open(QIODevice::ReadOnly);
  QEventLoop loop;
  QObject::connect(&document, &QPdfDocument::statusChanged, &loop, &QEventLoop::quit);
  document.load(&buffer);
  while (document.status() == QPdfDocument::Status::Loading) loop.exec();
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) {
    return send(QByteArray(1, kUnreadable));
  }
  const quint32 count = quint32(document.pageCount());
  const quint32 sent = std::min(count, kSizesWhenOpened);
  QByteArray answer(1, kOpened);
  appendNumber(answer, count);
  appendNumber(answer, sent);
  for (quint32 i = 0; i < sent; ++i) answer += sizeOfPage(document, int(i));
  return send(answer);
}

bool sizes(const QPdfDocument& document, const QByteArray& payload) {
  if (payload.size() != 9) return false;
  const quint32 first = numberAt(payload.constData() + 1);
  const quint32 count = numberAt(payload.constData() + 5);
  if (count == 0 || count > kMaxSizesAsked || first >= quint32(document.pageCount()) ||
      count > quint32(document.pageCount()) - first)
    return false;
  QByteArray answer(1, kSizes);
  appendNumber(answer, first);
  appendNumber(answer, count);
  for (quint32 i = 0; i < count; ++i) answer += sizeOfPage(document, int(first + i));
  return send(answer);
}

bool render(QPdfDocument& document, const QByteArray& payload) {
  if (payload.size() != 13) return false;
  const quint32 page = numberAt(payload.constData() + 1);
  const quint32 width = numberAt(payload.constData() + 5);
  const quint32 height = numberAt(payload.constData() + 9);
  if (page >= quint32(document.pageCount()) || width == 0 || height == 0 || width > kMaxImageSide ||
      height > kMaxImageSide || quint64(width) * height > kMaxImagePixels)
    return false;
  const QImage drawn = document.render(int(page), QSize(int(width), int(height)));
  if (drawn.isNull()) {
    QByteArray answer(1, kNotRendered);
    appendNumber(answer, page);
    return send(answer);
  }
  // The library leaves the paper transparent: it is white, and the pixels go opaque.
  QImage paper(int(width), int(height), QImage::Format_RGB32);
  paper.fill(Qt::white);
  {
    QPainter painter(&paper);
    painter.drawImage(QRect(0, 0, int(width), int(height)), drawn);
  }
  QByteArray answer = payload;
  answer.reserve(13 + paper.sizeInBytes());
  for (int y = 0; y < paper.height(); ++y)
    answer.append(reinterpret_cast<const char*>(paper.constScanLine(y)), qsizetype(width) * 4);
  return send(answer);
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the program, whatever it is drawing when the program goes (a program gone before this
  // line closed the input, which ends the process at its first read).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGPIPE, SIG_IGN);
  // A drawn page and a document are megabytes: pipes of 1 MiB hand them over in a few reads and writes
  // of the program instead of some sixty of the default 64 KiB, each a wake-up of the program's window.
  ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1024 * 1024);
  ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1024 * 1024);
  const long memoryMiB = argc > 1 ? std::strtol(argv[1], nullptr, 10) : kDefaultMemoryMiB;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  std::thread(watchMemory, (memoryMiB > 0 ? memoryMiB : kDefaultMemoryMiB) * 1024 * 1024 / pageSize).detach();

  QCoreApplication app(argc, argv);
  QPdfDocument document;
  QBuffer buffer;
  QByteArray payload;
  if (!readFrame(payload, kMaxDocumentBytes + 1) || payload[0] != kDocument) return 1;
  if (!open(document, buffer, payload)) return 1;
  if (document.status() != QPdfDocument::Status::Ready) return 0;
  // The library reads the document from the buffer as it draws: the buffer stays open.
  payload = QByteArray();
  // Requests follow one at a time until the program closes the input; anything else ends the process.
  while (readFrame(payload, 13)) {
    const bool answered = payload[0] == kSizes    ? sizes(document, payload)
                          : payload[0] == kRender ? render(document, payload)
                                                  : false;
    if (!answered) return 1;
  }
  return 0;
}
