/*
 * Serves a local path through the picked-file interface: read whole, handed on as a path, or
 * streamed in chunks. The whole read passes the caller's limit down, while the stream takes none
 * and leaves the counting to its reader.
 */
#include "helpers/utils/picked_file.h"

#include "helpers/utils/platform_file_bytes_io.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <limits>

namespace {

constexpr qint64 kChunkSize = 64 * 1024;

class QFileChunkStream : public PickedFile::ChunkStream {
 public:
  // Only the kind of file is checked here: the reader of the chunks stops at its own limit.
  explicit QFileChunkStream(const QString& path) {
    const int fd = openChosenLocalFile(path, std::numeric_limits<qint64>::max());
    // On success the file object owns the descriptor and closes it; after a failed open it is
    // still owned here, so it is closed by hand before the throw.
    if (!_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      throw FileReadError(QStringLiteral("%1: %2").arg(path, _file.errorString()).toStdString());
    }
  }

  std::optional<QByteArray> next() override {
    // After cancel() the stream reads as ended, not as failed.
    if (!_file.isOpen()) return std::nullopt;
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    const qint64 n = _file.read(chunk.data(), chunk.size());
    if (n < 0) throw FileReadError(_file.errorString().toStdString());
    if (n == 0) return std::nullopt;
    // Cuts off the uninitialized tail: 70,000 bytes come as chunks of 65,536 and 4,464.
    chunk.truncate(n);
    return chunk;
  }

  void cancel() override { _file.close(); }

 private:
  QFile _file;
};

}  // namespace

QFilePickedFile::QFilePickedFile(QString path) : _path(std::move(path)) {}

QString QFilePickedFile::name() const {
  return QFileInfo(_path).fileName();
}

QUrl QFilePickedFile::uri() const {
  return QUrl::fromLocalFile(_path);
}

QByteArray QFilePickedFile::readAll(qint64 maxBytes) {
  return readChosenLocalFile(_path, maxBytes);
}

PickedFile::SecondaryView QFilePickedFile::secondaryView() {
  return SecondaryView{std::nullopt, _path};
}

std::unique_ptr<PickedFile::ChunkStream> QFilePickedFile::openChunks() {
  return std::make_unique<QFileChunkStream>(_path);
}
