#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// A file the user picked in an open dialog, with the ways to read it that readPlatformFileBytes tries
// in this order: read it whole, its location when that is a local file, a second view of it (bytes held
// in memory or a path), and a stream of chunks. Each way may throw; the type of what it throws names the
// failure. A way that finds the file larger than the caller takes, or no regular file at all, throws a
// PlatformFileReadException, which ends the read at once.
class PickedFile {
 public:
  // The second view of a file: its bytes when it holds them, else a path to read.
  struct SecondaryView {
    std::optional<QByteArray> bytes;
    QString path;
  };

  // A chunked read; next() gives nothing at the end and throws when reading fails.
  class ChunkStream {
   public:
    virtual ~ChunkStream() = default;
    virtual std::optional<QByteArray> next() = 0;
    virtual void cancel() = 0;
  };

  virtual ~PickedFile() = default;

  virtual QString name() const = 0;
  virtual QUrl uri() const = 0;
  // At most `maxBytes`: a larger file throws PickedFileTooLargeException without being read.
  virtual QByteArray readAll(qint64 maxBytes) = 0;
  virtual SecondaryView secondaryView() = 0;
  // Nothing when the file offers no streamed read.
  virtual std::unique_ptr<ChunkStream> openChunks() = 0;
};

// Reading a file from disk failed (gone, unreadable, no permission).
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A picked file on the local disk.
class QFilePickedFile : public PickedFile {
 public:
  explicit QFilePickedFile(QString path);

  QString name() const override;
  QUrl uri() const override;
  QByteArray readAll(qint64 maxBytes) override;  // readChosenLocalFile
  SecondaryView secondaryView() override;
  std::unique_ptr<ChunkStream> openChunks() override;

 private:
  QString _path;
};

// A picked file's bytes and name. A file over the limit of the place it goes to is not read: it comes
// with no bytes and its refusal (a PickedFileTooLargeException), for the caller to refuse it as it
// refuses any file over its limit.
struct PickedFilePair {
  QByteArray bytes;
  QString filename;
  std::exception_ptr tooLarge;
};
