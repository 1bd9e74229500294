#pragma once

// A short text with optional files for a support issue: a comment, a resolution note, a reason.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/issue.h"

class AppModalDialog;
class FormButtonBase;
class MyText;
class ShiftEnterTextField;

// The text exactly as typed (callers trim it) and the files to attach.
struct IssueComposeResult {
  QString text;
  QList<IssueAttachment> files;
};

// The body of the compose dialog with its state.
class IssueComposeDialog : public QWidget {
  Q_OBJECT
 public:
  IssueComposeDialog(AppModalDialog* dialog, const QString& prompt, bool enableAttach, bool requireContent,
                     QWidget* parent = nullptr);

  ShiftEnterTextField* field() const { return _field; }
  const QList<IssueAttachment>& files() const { return _files; }
  bool hasContent() const;
  bool canSubmit() const;
  void submit();
  void pickFiles();

 private:
  QCoro::Task<> runPickFiles();
  void refresh();

  QPointer<AppModalDialog> _dialog;
  bool _enableAttach;
  bool _requireContent;
  QList<IssueAttachment> _files;
  ShiftEnterTextField* _field = nullptr;
  FormButtonBase* _ok = nullptr;
  FormButtonBase* _attach = nullptr;
  MyText* _attachLabel = nullptr;
};

// The attach button's label: "issue_attach_files" without files, else "issue_files_count".
QString issueAttachLabel(qsizetype count);

// Prompt and title are shown as given (already translated). Nothing when closed without OK.
QCoro::Task<std::optional<IssueComposeResult>> showIssueComposeDialog(QWidget* parent, QString prompt,
                                                                      QString title, bool enableAttach = true,
                                                                      bool requireContent = false);
// A comment on several issues: some text or a file is required.
QCoro::Task<std::optional<IssueComposeResult>> showIssueBulkCommentDialog(QWidget* parent);
// The resolution note of one issue, or of several when `bulk`.
QCoro::Task<std::optional<IssueComposeResult>> showIssueResolveNoteDialog(QWidget* parent, bool bulk = false);
// A text alone, such as the reason for withdrawing an issue.
QCoro::Task<std::optional<QString>> showIssueNoteDialog(QWidget* parent, QString prompt, QString title);
