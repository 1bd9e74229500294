#pragma once

// A new support issue: summary, description, the day's support-log archive (sent with the user's
// consent) and optional attachments.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

#include "domain/entities/issue.h"
#include "helpers/utils/support_log_archive.h"

class AppModalDialog;
class BusySpinner;
class FormButtonBase;
class MyText;
class QCheckBox;
class QLineEdit;
class ShiftEnterTextField;

inline constexpr qint64 kIssueMaxLogArchiveBytes = 20'971'520;

// The body of the create dialog with its state.
class CreateIssueDialog : public QWidget {
  Q_OBJECT
 public:
  explicit CreateIssueDialog(AppModalDialog* dialog, QWidget* parent = nullptr);

  QLineEdit* summaryField() const { return _summary; }
  ShiftEnterTextField* descriptionField() const { return _description; }
  QCheckBox* consentBox() const { return _consent; }
  bool preparingArchive() const { return _preparingArchive; }
  bool submitting() const { return _submitting; }
  const std::optional<SupportLogArchive>& archive() const { return _archive; }
  const QList<IssueAttachment>& attachments() const { return _attachments; }
  bool canSubmit() const;

  void submit();
  void pickFiles();
  // The archive as if built, for checking the limits.
  void setArchiveForTesting(std::optional<SupportLogArchive> archive);

 private:
  QCoro::Task<> prepareArchive();
  QCoro::Task<> runSubmit();
  QCoro::Task<> runPickFiles();
  bool archiveFits() const;
  void refresh();

  QPointer<AppModalDialog> _dialog;
  std::optional<SupportLogArchive> _archive;
  QList<IssueAttachment> _attachments;
  bool _archiveFailed = false;
  bool _preparingArchive = true;
  bool _submitting = false;

  QLineEdit* _summary = nullptr;
  ShiftEnterTextField* _description = nullptr;
  BusySpinner* _spinner = nullptr;
  MyText* _warning = nullptr;
  QCheckBox* _consent = nullptr;
  FormButtonBase* _attach = nullptr;
  MyText* _attachLabel = nullptr;
  FormButtonBase* _send = nullptr;
  // Beside Send while the unticked consent alone keeps it disabled: says why.
  MyText* _consentHint = nullptr;
};

// The service's version from the health call, trimmed; "unknown" when empty or failed.
QCoro::Task<QString> serverVersionAtIssue();

// Opens the dialog; completes when it closes.
QCoro::Task<> showCreateIssueDialog(QWidget* parent);
