// zenmor-renderer: opens one PDF that the program hands it and draws its pages on request, over the
// socket and the memory files of pdf_render_protocol.h. It runs apart from the program because the PDF
// library can spend minutes and gigabytes on one page of a few kilobytes, holding a lock that the
// program's window would wait on: here a page past its bounds ends this process, not the window. The
// program bounds each request's time and kills the process past it; the process bounds its own memory
// (below), since the sanitizers' reserved address space rules out an address-space limit.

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
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf_render_protocol.h"

namespace {

using namespace pdf_render;

// The next request, at most kMaxMessageBytes; an empty one at the socket's end or on an error.
QByteArray nextRequest() {
  QByteArray request(kMaxMessageBytes + 1, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::recv(kSocketFile, request.data(), size_t(request.size()), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || got > kMaxMessageBytes) return {};
    request.truncate(got);
    return request;
  }
}

bool send(const QByteArray& answer) {
  for (;;) {
    const ssize_t put = ::send(kSocketFile, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    return put == answer.size();
  }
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

// The document and the pixels' memory, mapped from the files the first message brings.
struct Mapped {
  const char* document = nullptr;
  qsizetype documentBytes = 0;
  uchar* pixels = nullptr;
};

// The first message: the document's length and its two files.
bool receiveDocument(Mapped& mapped) {
  char text[16];
  iovec part{text, sizeof text};
  alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))];
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t got = -1;
  do {
    got = ::recvmsg(kSocketFile, &header, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  const cmsghdr* files = CMSG_FIRSTHDR(&header);
  if (got != 5 || text[0] != kDocument || !files || files->cmsg_level != SOL_SOCKET ||
      files->cmsg_type != SCM_RIGHTS || files->cmsg_len != CMSG_LEN(2 * sizeof(int)))
    return false;
  int document = -1;
  int pixels = -1;
  std::memcpy(&document, CMSG_DATA(files), sizeof(int));
  std::memcpy(&pixels, CMSG_DATA(files) + sizeof(int), sizeof(int));
  const quint32 length = numberAt(text + 1);
  struct stat documentFile {};
  struct stat pixelsFile {};
  if (length == 0 || length > kMaxDocumentBytes || ::fstat(document, &documentFile) != 0 ||
      documentFile.st_size != off_t(length) || ::fstat(pixels, &pixelsFile) != 0 ||
      pixelsFile.st_size != off_t(kPixelBytes))
    return false;
  void* documentMemory = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, document, 0);
  void* pixelMemory = ::mmap(nullptr, size_t(kPixelBytes), PROT_READ | PROT_WRITE, MAP_SHARED, pixels, 0);
  ::close(document);
  ::close(pixels);
  if (documentMemory == MAP_FAILED || pixelMemory == MAP_FAILED) return false;
  mapped.document = static_cast<const char*>(documentMemory);
  mapped.documentBytes = qsizetype(length);
  mapped.pixels = static_cast<uchar*>(pixelMemory);
  return true;
}

// A page's size as the program receives it: the pixels of a page drawn by its shape follow from it.
QSizeF sizeOfPage(const QPdfDocument& document, int page) {
  const QSizeF size = document.pagePointSize(page);
  return QSizeF(float(size.width()), float(size.height()));
}

void appendSizeOf(QByteArray& to, const QPdfDocument& document, int page) {
  const QSizeF size = sizeOfPage(document, page);
  appendSize(to, float(size.width()));
  appendSize(to, float(size.height()));
}

bool open(QPdfDocument& document, QBuffer& buffer, const Mapped& mapped) {
  // The document in place, read from the file's memory as the library needs it.
  buffer.setData(QByteArray::fromRawData(mapped.document, mapped.documentBytes));
  buffer.open(QIODevice::ReadOnly);
  QEventLoop loop;
  QObject::connect(&document, &QPdfDocument::statusChanged, &loop, &QEventLoop::quit);
  document.load(&buffer);
  while (document.status() == QPdfDocument::Status::Loading) loop.exec();
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0) {
    return send(QByteArray(1, kUnreadable));
  }
  // The first page's size only: the first page draws before the sizes of the others are read, which
  // take some milliseconds a hundred pages.
  QByteArray answer = message(kOpened, {quint32(document.pageCount())});
  appendSizeOf(answer, document, 0);
  return send(answer);
}

bool sizes(const QPdfDocument& document, const QByteArray& request) {
  if (request.size() != 9) return false;
  const quint32 first = numberAt(request.constData() + 1);
  const quint32 count = numberAt(request.constData() + 5);
  if (count == 0 || count > kMaxSizesAsked || first >= quint32(document.pageCount()) ||
      count > quint32(document.pageCount()) - first)
    return false;
  QByteArray answer = message(kSizes, {first, count});
  for (quint32 i = 0; i < count; ++i) appendSizeOf(answer, document, int(first + i));
  return send(answer);
}

bool render(QPdfDocument& document, const QByteArray& request, uchar* pixels) {
  if (request.size() != 13) return false;
  const quint32 page = numberAt(request.constData() + 1);
  quint32 width = numberAt(request.constData() + 5);
  quint32 height = numberAt(request.constData() + 9);
  if (page >= quint32(document.pageCount()) || width == 0 || width > kMaxImageSide) return false;
  if (height == 0) {
    const QSize shaped = pagePixels(int(width), sizeOfPage(document, int(page)));
    width = quint32(shaped.width());
    height = quint32(shaped.height());
  }
  if (height > kMaxImageSide || quint64(width) * height > kMaxImagePixels) return false;
  // The paper is laid white on a thread of its own while the library draws: a first page's memory is
  // new to the process, and touching it the first time costs some milliseconds a page.
  QImage paper(pixels, int(width), int(height), qsizetype(width) * 4, QImage::Format_RGB32);
  std::thread laying([&paper] { paper.fill(Qt::white); });
  const QImage drawn = document.render(int(page), QSize(int(width), int(height)));
  laying.join();
  if (drawn.isNull()) return send(message(kNotRendered, {page}));
  // The library leaves the paper transparent: the page goes over the white, opaque.
  {
    QPainter painter(&paper);
    painter.drawImage(QPoint(0, 0), drawn);
  }
  return send(message(kRender, {page, width, height}));
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the program, whatever it is drawing when the program goes (a program gone before this
  // line closed its end of the socket, which ends the process at its first read).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGPIPE, SIG_IGN);
  const long memoryMiB = argc > 1 ? std::strtol(argv[1], nullptr, 10) : kDefaultMemoryMiB;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  std::thread(watchMemory, (memoryMiB > 0 ? memoryMiB : kDefaultMemoryMiB) * 1024 * 1024 / pageSize).detach();

  QCoreApplication app(argc, argv);
  QPdfDocument document;
  QBuffer buffer;
  Mapped mapped;
  if (!receiveDocument(mapped)) return 1;
  if (!open(document, buffer, mapped)) return 1;
  if (document.status() != QPdfDocument::Status::Ready) return 0;
  // Requests follow until the program closes its end; anything else ends the process.
  for (QByteArray request = nextRequest(); !request.isEmpty(); request = nextRequest()) {
    const bool answered = request[0] == kSizes    ? sizes(document, request)
                          : request[0] == kRender ? render(document, request, mapped.pixels)
                                                  : false;
    if (!answered) return 1;
  }
  return 0;
}
