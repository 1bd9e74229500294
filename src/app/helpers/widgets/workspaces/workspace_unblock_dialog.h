#pragma once

#include <optional>

#include "helpers/widgets/workspaces/workspace_single_field_dialog.h"

// Asks for a reason and hands it, trimmed, to the caller's callback: unblocking a workspace with its
// default texts, or a billing block or activation with the caller's own. The dialog does not close
// itself: the caller closes it (accept()) when its operation succeeded.
class WorkspaceUnblockDialog : public WorkspaceSingleFieldDialog {
  Q_OBJECT
 public:
  using Submit = std::function<QCoro::Task<>(QString reason)>;
  struct Options {
    std::optional<QString> title;        // "workspace_unblock_title" when absent
    std::optional<QString> submitLabel;  // "workspace_unblock_btn" when absent
    std::optional<QString> reasonLabel;  // "workspace_unblock_reason" when absent; also the hint
  };

  WorkspaceUnblockDialog(QWidget* parent, Submit onSubmit, const Options& options = {});

 protected:
  QCoro::Task<> runSubmit(QString text) override;

 private:
  Submit _onSubmit;
};
