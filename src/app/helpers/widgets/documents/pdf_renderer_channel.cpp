#include "helpers/widgets/documents/pdf_renderer_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "helpers/widgets/documents/pdf_renderer_keeper.h"
#include "renderer/pdf_render_protocol.h"

namespace {

// What the renderer is given of the program's environment: nothing of the user's (the home folder, the
// display, the session bus, the service's settings), only the sanitizers' settings when the program
// runs under them, so that the test tree checks the renderer as it checks the program.
QProcessEnvironment rendererEnvironment() {
  const QProcessEnvironment program = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment environment;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const QString key = QString::fromLatin1(name);
    if (program.contains(key)) environment.insert(key, program.value(key));
  }
  return environment;
}

}  // namespace

PdfRendererChannel* PdfRendererChannel::startRenderer() {
  // The home folder, where fontconfig finds the user's own fonts: the renderer has no environment.
  return start(rendererPath(), {QString::number(kMemoryMiB), QDir::homePath()});
}

QString PdfRendererChannel::rendererPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/zenmor-renderer");
}

PdfRendererChannel* PdfRendererChannel::start(const QString& program, const QStringList& arguments) {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  const int pixelsFile = ::memfd_create("zenmor-pdf-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  void* pixels = MAP_FAILED;
  if (pixelsFile >= 0 && ::ftruncate(pixelsFile, pdf_render::kPixelBytes) == 0 &&
      ::fcntl(pixelsFile, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW) == 0)
    pixels = ::mmap(nullptr, size_t(pdf_render::kPixelBytes), PROT_READ, MAP_SHARED, pixelsFile, 0);
  if (pixels == MAP_FAILED) {
    if (pixelsFile >= 0) ::close(pixelsFile);
    ::close(ends[0]);
    ::close(ends[1]);
    return nullptr;
  }
  auto* channel = new PdfRendererChannel(ends[0], pixelsFile, static_cast<const uchar*>(pixels));
  channel->_readable = new QSocketNotifier(ends[0], QSocketNotifier::Read, channel);
  channel->_readable->setEnabled(false);
  auto* process = new QProcess(channel);
  channel->_process = process;
  // The renderer's own warnings (and under the sanitizers their reports) go where the program's go.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessEnvironment(rendererEnvironment());
  const int childEnd = ends[1];
  process->setChildProcessModifier([childEnd] {
    // In the new process before it runs the renderer. A session of its own: a process group that is
    // killed as one, and no terminal of the user's to reach.
    ::setsid();
    // Its end of the socket where the renderer reads it, kept open across the program's start.
    if (childEnd == pdf_render::kSocketFile) {
      ::fcntl(childEnd, F_SETFD, 0);
    } else {
      ::dup2(childEnd, pdf_render::kSocketFile);
    }
  });
  process->start(program, arguments);
  // The renderer's end is the renderer's alone: once it goes, the program reads the socket's end.
  ::close(childEnd);
  return channel;
}

PdfRendererChannel::~PdfRendererChannel() {
  delete _readable;
  if (_socket >= 0) ::close(_socket);
  ::munmap(const_cast<uchar*>(_pixels), size_t(pdf_render::kPixelBytes));
  ::close(_pixelsFile);
}

bool PdfRendererChannel::alive() const {
  return _process->state() != QProcess::NotRunning;
}

qint64 PdfRendererChannel::processId() const {
  return alive() ? _process->processId() : 0;
}

bool PdfRendererChannel::send(const QByteArray& message) {
  for (;;) {
    const ssize_t put =
        ::send(_socket, message.constData(), size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0 && errno == EINTR) continue;
    return put == message.size();
  }
}

bool PdfRendererChannel::sendDocument(int documentFile, quint32 length) {
  for (;;) {
    const ssize_t put =
        pdf_render::sendDocument(_socket, length, documentFile, _pixelsFile, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0 && errno == EINTR) continue;
    return put == pdf_render::kDocumentMessageBytes;
  }
}

void PdfRendererChannel::kill() {
  // The group is the renderer's (its session, begun before the renderer ran) for as long as its
  // process is not collected, so the number names no other group yet.
  const qint64 group = processId();
  if (group > 0) ::kill(-pid_t(group), SIGKILL);
  _process->kill();
}

void PdfRendererChannel::retire() {
  // The program's end closed first: a renderer not yet killed ends at its next read.
  delete std::exchange(_readable, nullptr);
  ::close(std::exchange(_socket, -1));
  PdfRendererKeeper* keeper = PdfRendererKeeper::instance();
  if (!keeper) {
    end();
    return;
  }
  keeper->keep(this);
  if (!alive()) {
    deleteLater();
    return;
  }
  kill();
  connect(_process, &QProcess::finished, this, &QObject::deleteLater);
}

void PdfRendererChannel::end() {
  if (!alive()) return;
  kill();
  _process->waitForFinished(1000);
}
