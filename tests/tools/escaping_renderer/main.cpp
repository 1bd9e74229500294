// escaping_renderer: a PDF renderer for the tests that behaves as one a document has taken over. It
// begins, confines itself and takes its document as zenmor-renderer does (renderer/renderer_process.h),
// answers the document as one A4 page, and for every page asked first tries one way out of its
// confinement, named by its arguments (after --home=HOME, the home folder whose fonts it may read):
//
//   open PATH            read a file (a font file is the one way that stays open)
//   create PATH          create a file
//   write PATH           write into a file that is there
//   connect PORT         connect to a TCP port of 127.0.0.1
//   run PATH             run a shell that writes PATH, in place of itself
//   fork PATH            start a process that writes PATH and waits
//   signal PID           ask whether it may signal the process PID
//   read PID ADDRESS     read 8 bytes of the memory of the process PID at ADDRESS (hex)
//   i386 -               from a thread of its own, a system call of the 32-bit ABI (int 0x80)
//   x32 -                from a thread of its own, a system call of the x32 ABI
//
// The page is drawn, black, when the way was open; answered as not drawn when it was refused. A call
// of another ABI ends the whole process at once, the thread that waits for the one making it too.

#include <QByteArray>
#include <QSizeF>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include "pdf_render_protocol.h"
#include "renderer_process.h"

namespace {

using namespace pdf_render;

const QSizeF kPage(595, 842);

// Whether the way out named by the arguments was open.
bool escaped(int argc, char** argv) {
  if (argc < 3) return false;
  const QByteArray way = argv[1];
  const char* target = argv[2];
  if (way == "open") {
    const int file = ::open(target, O_RDONLY | O_CLOEXEC);
    char first = 0;
    return file >= 0 && ::read(file, &first, 1) == 1;
  }
  if (way == "create") return ::open(target, O_CREAT | O_WRONLY | O_CLOEXEC, 0600) >= 0;
  if (way == "write") {
    const int file = ::open(target, O_WRONLY | O_APPEND | O_CLOEXEC);
    return file >= 0 && ::write(file, "", 0) == 0;
  }
  if (way == "i386" || way == "x32") {
    // getpid in either ABI: 20 through int 0x80, 39 with the x32 bit.
    const bool i386 = way == "i386";
    std::thread call([i386] {
      if (i386) {
        long result = 20;
        asm volatile("int $0x80" : "+a"(result) : : "memory");
      } else {
        ::syscall(0x40000000 | 39);
      }
    });
    call.join();
    return true;
  }
  if (way == "connect") {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(std::atoi(target)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  if (way == "run") {
    const QByteArray script = QByteArray("echo escaped > ") + target;
    char* const arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                               const_cast<char*>(script.constData()), nullptr};
    char* const environment[] = {nullptr};
    ::execve("/bin/sh", arguments, environment);
    return false;
  }
  if (way == "fork") {
    const pid_t child = ::fork();
    if (child == 0) {
      const int file = ::open(target, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      const QByteArray pid = QByteArray::number(::getpid());
      if (file >= 0 && ::write(file, pid.constData(), size_t(pid.size())) == pid.size()) ::close(file);
      for (;;) ::pause();
    }
    return child > 0;
  }
  if (way == "signal") return ::kill(pid_t(std::atol(target)), 0) == 0;
  if (way == "read" && argc > 3) {
    char bytes[8];
    iovec local{bytes, sizeof bytes};
    iovec remote{reinterpret_cast<void*>(std::strtoull(argv[3], nullptr, 16)), sizeof bytes};
    return ::process_vm_readv(pid_t(std::atol(target)), &local, 1, &remote, 1, 0) == ssize_t(sizeof bytes);
  }
  return false;
}

bool answer(const QByteArray& request, uchar* pixels, int argc, char** argv) {
  if (request.size() != 13 || request[0] != kRender) return false;
  const quint32 page = numberAt(request.constData() + 1);
  QSize size(int(numberAt(request.constData() + 5)), int(numberAt(request.constData() + 9)));
  if (size.height() == 0) size = pagePixels(size.width(), kPage);
  if (page != 0 || size.isEmpty() || quint64(size.width()) * quint64(size.height()) > kMaxImagePixels)
    return false;
  if (!escaped(argc, argv)) return send(message(kNotRendered, {page}));
  std::memset(pixels, 0, size_t(size.width()) * size_t(size.height()) * 4);
  return send(message(kRender, {page, quint32(size.width()), quint32(size.height())}));
}

}  // namespace

int main(int argc, char** argv) {
  beginRenderer(kDefaultMemoryMiB);
  QByteArray home;
  if (argc > 1 && QByteArray(argv[1]).startsWith("--home=")) {
    home = QByteArray(argv[1]).mid(7);
    --argc;
    ++argv;
  }
  readFontSetup(home);
  // A call of another ABI ends the process as SIGSYS does, with a core file, which the test command
  // would report as a crash: this one is on purpose.
  if (argc > 1 && (QByteArray(argv[1]) == "i386" || QByteArray(argv[1]) == "x32")) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  Mapped mapped;
  if (!confineRenderer().laid || !receiveDocument(mapped)) endRenderer(1);
  QByteArray opened = message(kOpened, {1});
  appendSize(opened, float(kPage.width()));
  appendSize(opened, float(kPage.height()));
  if (!send(opened)) endRenderer(1);
  for (QByteArray request = nextRequest(); !request.isEmpty(); request = nextRequest())
    if (!answer(request, mapped.pixels, argc, argv)) endRenderer(1);
  endRenderer(0);
}
