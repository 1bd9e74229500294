#include "helpers/widgets/workspaces/workspace_join_dialog.h"

#include <QPointer>

#include "helpers/services/localizations/translator.h"

WorkspaceJoinDialog::WorkspaceJoinDialog(QWidget* parent, Submit onSubmit)
    : WorkspaceSingleFieldDialog(parent, {tr_(QStringLiteral("workspace_join_title")),
                                          tr_(QStringLiteral("workspace_join_invite_link")),
                                          tr_(QStringLiteral("workspace_join_btn"))}),
      _onSubmit(std::move(onSubmit)) {
  setObjectName(QStringLiteral("workspaceJoinDialog"));
}

QCoro::Task<> WorkspaceJoinDialog::open(QWidget* parent, Submit onSubmit) {
  auto* dialog = new WorkspaceJoinDialog(parent, std::move(onSubmit));
  co_await runModalDialog(dialog);
}

QCoro::Task<> WorkspaceJoinDialog::runSubmit(QString text) {
  const QPointer<WorkspaceJoinDialog> self(this);
  const Submit submit = _onSubmit;
  const bool joined = submit ? co_await submit(text) : false;
  // A successful join replaces the whole stack: the page under the dialog is gone then, and so is the
  // dialog with it.
  if (!joined || !self || !self->isVisible()) co_return;
  if (self->parentWidget() && !self->parentWidget()->isVisible()) co_return;
  self->accept();
}
