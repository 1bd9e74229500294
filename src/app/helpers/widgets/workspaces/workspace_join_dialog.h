#pragma once

#include "helpers/widgets/workspaces/workspace_single_field_dialog.h"

// Asks for an invitation link or code and hands the trimmed text to the caller's callback, which joins
// (and on success enters) the workspace. A true answer closes the dialog, unless the caller has already
// moved on to another route; a false one keeps it open with its text.
class WorkspaceJoinDialog : public WorkspaceSingleFieldDialog {
  Q_OBJECT
 public:
  using Submit = std::function<QCoro::Task<bool>(QString inviteText)>;

  WorkspaceJoinDialog(QWidget* parent, Submit onSubmit);

  // Opens the dialog over `parent`; completes once it has closed.
  static QCoro::Task<> open(QWidget* parent, Submit onSubmit);

 protected:
  QCoro::Task<> runSubmit(QString text) override;

 private:
  Submit _onSubmit;
};
