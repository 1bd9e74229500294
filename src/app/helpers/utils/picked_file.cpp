#include "helpers/utils/picked_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kChunkSize = 64 * 1024;

class QFileChunkStream : public PickedFile::ChunkStream {
 public:
  explicit QFileChunkStream(const QString& path) : _file(path) {
    if (!_file.open(QIODevice::ReadOnly)) {
      throw FileReadError(QStringLiteral("%1: %2").arg(path, _file.errorString()).toStdString());
    }
  }

  std::optional<QByteArray> next() override {
    if (!_file.isOpen()) return std::nullopt;
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    const qint64 n = _file.read(chunk.data(), chunk.size());
    if (n < 0) throw FileReadError(_file.errorString().toStdString());
    if (n == 0) return std::nullopt;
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

QByteArray QFilePickedFile::readAll() {
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileReadError(QStringLiteral("%1: %2").arg(_path, file.errorString()).toStdString());
  }
  return file.readAll();
}

PickedFile::SecondaryView QFilePickedFile::secondaryView() {
  return SecondaryView{std::nullopt, _path};
}

std::unique_ptr<PickedFile::ChunkStream> QFilePickedFile::openChunks() {
  return std::make_unique<QFileChunkStream>(_path);
}
