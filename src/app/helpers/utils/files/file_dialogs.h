#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

// What a save dialog offers: its title, the proposed file name and the file types (MIME names).
struct SaveFileRequest {
  QString title;
  QString proposedName;
  QStringList mimeTypes;
};

// The platform's file dialogs. The real one opens window-modal over the parent's window and is awaited;
// tests replace it with one that answers at once.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The path the user confirmed, or nothing when the dialog was cancelled (or its window went away).
  virtual QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, SaveFileRequest request) = 0;

  // The process-wide dialogs: the platform's unless a test replaced them.
  static std::shared_ptr<FileDialogs> shared();
  // Test seam: replaces the process-wide dialogs; nullptr restores the platform's.
  static void setSharedForTesting(std::shared_ptr<FileDialogs> dialogs);
};
