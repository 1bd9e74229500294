/*
 * Supplies the single-field dialog with the caller's texts or translated defaults, and passes the
 * entered reason to the caller's callback.
 */
#include "helpers/widgets/workspaces/workspace_unblock_dialog.h"

#include "helpers/services/localizations/translator.h"

WorkspaceUnblockDialog::WorkspaceUnblockDialog(QWidget* parent, Submit onSubmit, const Options& options)
    : WorkspaceSingleFieldDialog(
          parent, {options.title.value_or(tr_(QStringLiteral("workspace_unblock_title"))),
                   options.reasonLabel.value_or(tr_(QStringLiteral("workspace_unblock_reason"))),
                   options.submitLabel.value_or(tr_(QStringLiteral("workspace_unblock_btn")))}),
      _onSubmit(std::move(onSubmit)) {
  setObjectName(QStringLiteral("workspaceUnblockDialog"));
}

QCoro::Task<> WorkspaceUnblockDialog::runSubmit(QString text) {
  // The copy lives in the coroutine's frame, so the callable and its captures outlast a dialog
  // destroyed during the wait.
  const Submit submit = _onSubmit;
  if (submit) co_await submit(text);
}
