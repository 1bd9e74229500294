#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class PickedFile;
class QWidget;

// What a save dialog offers: its title, the proposed file name and the file types (MIME names).
struct SaveFileRequest {
  QString title;
  QString proposedName;
  QStringList mimeTypes;
};

// What an open dialog for one file offers: its title and a name filter ("Images (*.png *.jpg)"); an
// empty filter offers every file.
struct OpenFileRequest {
  QString title;
  QString nameFilter;
};

// The platform's file dialogs. The real one opens window-modal over the parent's window and is awaited;
// tests replace it with one that answers at once.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The path the user confirmed, or nothing when the dialog was cancelled (or its window went away).
  virtual QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, SaveFileRequest request) = 0;

  // The files the user picked, of any type; empty when the dialog was cancelled. The base class picks
  // nothing, so a test double answers only what it overrides.
  virtual QCoro::Task<QList<std::shared_ptr<PickedFile>>> openFiles(QWidget* parent, QString title);
  // The one file the user picked, or nullptr.
  virtual QCoro::Task<std::shared_ptr<PickedFile>> openFile(QWidget* parent, OpenFileRequest request);
  // The image picker. The desktop has no gallery: it is the open dialog for one file, filtered to the
  // raster formats outside pictures are decoded in.
  virtual QCoro::Task<std::shared_ptr<PickedFile>> pickImage(QWidget* parent);

  // The process-wide dialogs: the platform's unless a test replaced them.
  static std::shared_ptr<FileDialogs> shared();
  // Test seam: replaces the process-wide dialogs; nullptr restores the platform's.
  static void setSharedForTesting(std::shared_ptr<FileDialogs> dialogs);
};
