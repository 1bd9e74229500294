#pragma once

// The platform's file dialogs as a test answers them: the files the open dialogs pick (held in memory),
// the path the save dialog confirms, and every save request it was shown. Installed process-wide while
// it lives.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/picked_file.h"

namespace test {

// A picked file held in memory; an empty file reads as no bytes at all.
class BytesPickedFile : public PickedFile {
 public:
  BytesPickedFile(QString name, QByteArray bytes) : _name(std::move(name)), _bytes(std::move(bytes)) {}
  QString name() const override { return _name; }
  QUrl uri() const override { return QUrl(QStringLiteral("memory:") + _name); }
  QByteArray readAll(qint64 maxBytes) override {
    if (_bytes.size() > maxBytes) throw PickedFileTooLargeException(_bytes.size(), maxBytes);
    return _bytes;
  }
  SecondaryView secondaryView() override { return {_bytes, QString()}; }
  std::unique_ptr<ChunkStream> openChunks() override { return nullptr; }

 private:
  QString _name;
  QByteArray _bytes;
};

class FileDialogsDouble : public FileDialogs {
 public:
  static std::shared_ptr<FileDialogsDouble> install();
  ~FileDialogsDouble() override = default;

  // What the next open dialogs pick.
  QList<std::shared_ptr<PickedFile>> picked;
  // The path the save dialog confirms; nothing cancels it.
  std::optional<QString> savePath;
  QList<SaveFileRequest> saveRequests;
  QList<OpenFileRequest> openRequests;

  QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, SaveFileRequest request) override;
  QCoro::Task<QList<std::shared_ptr<PickedFile>>> openFiles(QWidget* parent, QString title) override;
  QCoro::Task<std::shared_ptr<PickedFile>> openFile(QWidget* parent, OpenFileRequest request) override;
};

// Puts the platform's dialogs back when it goes.
struct FileDialogsRestore {
  ~FileDialogsRestore() { FileDialogs::setSharedForTesting(nullptr); }
};

}  // namespace test
