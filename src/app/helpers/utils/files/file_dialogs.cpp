#include "helpers/utils/files/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace {

// Reports once, a turn of the event loop later, that a file dialog has closed or is gone (destroyed
// together with its parent window), with the path chosen when it was accepted.
class FileDialogWatcher : public QObject {
  Q_OBJECT
 public:
  explicit FileDialogWatcher(QFileDialog* dialog) : _dialog(dialog) {
    connect(dialog, &QDialog::finished, this, [this](int result) {
      if (_dialog && result == QDialog::Accepted && !_dialog->selectedFiles().isEmpty()) {
        _path = _dialog->selectedFiles().constFirst();
      }
      report();
    });
    connect(dialog, &QObject::destroyed, this, &FileDialogWatcher::report);
  }
  std::optional<QString> path() const { return _path; }
  QFileDialog* dialog() const { return _dialog; }

 signals:
  void closed();

 private:
  void report() {
    if (_reported) return;
    _reported = true;
    QTimer::singleShot(0, this, &FileDialogWatcher::closed);
  }

  QPointer<QFileDialog> _dialog;
  std::optional<QString> _path;
  bool _reported = false;
};

class QtFileDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, SaveFileRequest request) override {
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    if (!request.mimeTypes.isEmpty()) dialog->setMimeTypeFilters(request.mimeTypes);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setDirectory(documents.isEmpty() ? QDir::homePath() : documents);
    dialog->selectFile(request.proposedName);

    auto watcher = std::make_unique<FileDialogWatcher>(dialog);
    dialog->open();
    co_await qCoro(watcher.get(), &FileDialogWatcher::closed);
    if (QFileDialog* still = watcher->dialog()) still->deleteLater();
    co_return watcher->path();
  }
};

std::shared_ptr<FileDialogs>& override_() {
  static std::shared_ptr<FileDialogs> instance;
  return instance;
}

}  // namespace

std::shared_ptr<FileDialogs> FileDialogs::shared() {
  if (override_()) return override_();
  static const std::shared_ptr<FileDialogs> platform = std::make_shared<QtFileDialogs>();
  return platform;
}

void FileDialogs::setSharedForTesting(std::shared_ptr<FileDialogs> dialogs) {
  override_() = std::move(dialogs);
}

#include "file_dialogs.moc"
