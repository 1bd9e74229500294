#include "helpers/utils/platform_file_bytes_io.h"

#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/picked_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr qint64 kReadStep = 1024 * 1024;

[[noreturn]] void failWithErrno(const QString& path, int error) {
  throw FileReadError(
      QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

void refuseUnlessItFits(const struct stat& status, qint64 maxBytes) {
  if (!S_ISREG(status.st_mode)) {
    throw PlatformFileReadException(QStringLiteral("Failed to read the selected file (not a regular file)"));
  }
  if (qint64(status.st_size) > maxBytes) throw PickedFileTooLargeException(qint64(status.st_size), maxBytes);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : _fd(fd) {}
  ~Descriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return _fd; }
  int release() { return std::exchange(_fd, -1); }

 private:
  int _fd;
};

}  // namespace

int openChosenLocalFile(const QString& path, qint64 maxBytes) {
  const QByteArray native = QFile::encodeName(path);
  // 1. The kind and size of what the path names, links followed, before it is opened: opening some
  //    devices already does something.
  struct stat seen {};
  if (::stat(native.constData(), &seen) != 0) failWithErrno(path, errno);
  refuseUnlessItFits(seen, maxBytes);
  // 2. Opened without waiting, should the path have become a FIFO since, and checked again as opened.
  Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) failWithErrno(path, errno);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) failWithErrno(path, errno);
  refuseUnlessItFits(opened, maxBytes);
  // 3. A regular file: reads block as usual.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) failWithErrno(path, errno);
  return fd.release();
}

QByteArray readChosenLocalFile(const QString& path, qint64 maxBytes) {
  Descriptor fd(openChosenLocalFile(path, maxBytes));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) failWithErrno(path, errno);
  // Room for what the file holds and one byte more: reading that byte shows a file that grew past the
  // limit since it was looked at.
  QByteArray bytes(qsizetype(std::min<qint64>(qint64(status.st_size), maxBytes) + 1), Qt::Uninitialized);
  qint64 filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > maxBytes) throw PickedFileTooLargeException(filled, maxBytes);
      bytes.resize(qsizetype(std::min(filled + kReadStep, maxBytes + 1)));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      failWithErrno(path, errno);
    }
    if (n == 0) break;
    filled += n;
  }
  if (filled > maxBytes) throw PickedFileTooLargeException(filled, maxBytes);
  bytes.truncate(qsizetype(filled));
  return bytes;
}

std::optional<QByteArray> readFilePathBytes(const std::optional<QString>& path, qint64 maxBytes) {
  if (!path || path->isEmpty()) return std::nullopt;
  try {
    return readChosenLocalFile(*path, maxBytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
