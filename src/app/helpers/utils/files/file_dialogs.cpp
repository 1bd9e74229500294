/*
 * Turns Qt's signal-driven file dialogs into coroutines that a caller awaits. A request builds a
 * QFileDialog, hands it to runDialog and stays suspended until the watcher signals that the dialog
 * has closed or been destroyed. The paths then come back as picked files or as a path, and an
 * empty list stands for a cancel. The image picker goes through the virtual openFile, so an
 * override of that method serves it too.
 */
#include "helpers/utils/files/file_dialogs.h"

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/outside_image.h"
#include "helpers/utils/picked_file.h"

#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace {

// Reports once, a turn of the event loop later, that a file dialog has closed or is gone (destroyed
// together with its parent window), with the paths chosen when it was accepted.
class FileDialogWatcher : public QObject {
  Q_OBJECT
 public:
  // The paths are read in the finished handler, while the dialog still exists. The destroyed
  // handler only reports, so a dialog that goes away with its parent leaves the list empty, like a
  // cancel.
  explicit FileDialogWatcher(QFileDialog* dialog) : _dialog(dialog) {
    connect(dialog, &QDialog::finished, this, [this](int result) {
      if (_dialog && result == QDialog::Accepted) _paths = _dialog->selectedFiles();
      report();
    });
    connect(dialog, &QObject::destroyed, this, &FileDialogWatcher::report);
  }
  QStringList paths() const { return _paths; }
  QFileDialog* dialog() const { return _dialog; }

 signals:
  void closed();

 private:
  // One dialog can send both finished and destroyed; the flag lets only the first through, so the
  // waiting coroutine is resumed once.
  void report() {
    if (_reported) return;
    _reported = true;
    // The zero timer lets the dialog's own signal or destructor unwind before the coroutine
    // resumes and the watcher is deleted. With the watcher as context, a pending call is dropped
    // if the watcher goes first.
    QTimer::singleShot(0, this, &FileDialogWatcher::closed);
  }

  // Becomes null when the dialog is destroyed, which tells runDialog that nothing is left to
  // delete.
  QPointer<QFileDialog> _dialog;
  QStringList _paths;
  bool _reported = false;
};

QString documentsDirectory() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return documents.isEmpty() ? QDir::homePath() : documents;
}

// Opens the dialog window-modal over the parent's window and waits until it closes; the chosen paths.
QCoro::Task<QStringList> runDialog(QFileDialog* dialog) {
  dialog->setWindowModality(Qt::WindowModal);
  // Connected before the dialog opens, so no close is missed. The coroutine frame owns the
  // watcher, which keeps it alive across the wait.
  auto watcher = std::make_unique<FileDialogWatcher>(dialog);
  dialog->open();
  co_await qCoro(watcher.get(), &FileDialogWatcher::closed);
  // A dialog that outlived the wait is deleted here, since it was made with new and a parentless
  // one has no other owner. The paths are the watcher's own copy and stay readable.
  if (QFileDialog* still = watcher->dialog()) still->deleteLater();
  co_return watcher->paths();
}

// The caller must pass the result on to runDialog, which disposes of it. The parent may be null,
// and the dialog then has no owner window.
QFileDialog* newOpenDialog(QWidget* parent, const QString& title, QFileDialog::FileMode mode) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(mode);
  dialog->setDirectory(documentsDirectory());
  return dialog;
}

class QtFileDialogs : public FileDialogs {
 public:
  // The parent is used only before the first suspension, so it may be destroyed while the dialog
  // is open.
  QCoro::Task<QList<std::shared_ptr<PickedFile>>> openFiles(QWidget* parent, QString title) override {
    const QStringList paths = co_await runDialog(newOpenDialog(parent, title, QFileDialog::ExistingFiles));
    QList<std::shared_ptr<PickedFile>> files;
    for (const QString& path : paths) files.append(std::make_shared<QFilePickedFile>(path));
    co_return files;
  }

  QCoro::Task<std::shared_ptr<PickedFile>> openFile(QWidget* parent, OpenFileRequest request) override {
    QFileDialog* dialog = newOpenDialog(parent, request.title, QFileDialog::ExistingFile);
    if (!request.nameFilter.isEmpty()) dialog->setNameFilter(request.nameFilter);
    const QStringList paths = co_await runDialog(dialog);
    if (paths.isEmpty()) co_return std::shared_ptr<PickedFile>();
    co_return std::make_shared<QFilePickedFile>(paths.constFirst());
  }

  QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, SaveFileRequest request) override {
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!request.mimeTypes.isEmpty()) dialog->setMimeTypeFilters(request.mimeTypes);
    dialog->setDirectory(documentsDirectory());
    // Selected after the directory is set, so that the proposed name belongs to that directory.
    dialog->selectFile(request.proposedName);
    const QStringList paths = co_await runDialog(dialog);
    if (paths.isEmpty()) co_return std::nullopt;
    co_return paths.constFirst();
  }
};

// One slot shared by shared(), which reads it, and setSharedForTesting, which writes it through
// the reference. Being a local static, it is built on first use, whatever the order of static
// initialisation.
std::shared_ptr<FileDialogs>& override_() {
  static std::shared_ptr<FileDialogs> instance;
  return instance;
}

}  // namespace

QCoro::Task<QList<std::shared_ptr<PickedFile>>> FileDialogs::openFiles(QWidget*, QString) {
  co_return QList<std::shared_ptr<PickedFile>>();
}

QCoro::Task<std::shared_ptr<PickedFile>> FileDialogs::openFile(QWidget*, OpenFileRequest) {
  co_return std::shared_ptr<PickedFile>();
}

QCoro::Task<std::shared_ptr<PickedFile>> FileDialogs::pickImage(QWidget* parent) {
  // Only what is decoded as outside pictures are: SVG and the other formats Qt reads are not offered.
  const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  // Only formats that are both in our list and readable by the installed Qt plugins get a pattern.
  // With png and jpeg left, the filter reads "<label> (*.png *.jpeg)".
  QStringList patterns;
  for (const char* format : kOutsideImageFormats) {
    if (readable.contains(QByteArray(format))) patterns.append(QStringLiteral("*.") + QLatin1String(format));
  }
  OpenFileRequest request{QString(), Translator::translate(QStringLiteral("file_picker_images")) +
                                         QStringLiteral(" (") + patterns.join(u' ') + u')'};
  QCoro::Task<std::shared_ptr<PickedFile>> picked = openFile(parent, std::move(request));
  co_return co_await std::move(picked);
}

std::shared_ptr<FileDialogs> FileDialogs::shared() {
  // Checked at each call, so a replacement takes effect at once, even after the platform instance
  // was built. Callers share ownership, so dialogs they still hold survive being replaced.
  if (override_()) return override_();
  static const std::shared_ptr<FileDialogs> platform = std::make_shared<QtFileDialogs>();
  return platform;
}

void FileDialogs::setSharedForTesting(std::shared_ptr<FileDialogs> dialogs) {
  override_() = std::move(dialogs);
}

#include "file_dialogs.moc"
