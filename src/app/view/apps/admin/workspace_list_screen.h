#pragma once

#include "view/apps/workspace/workspace_list_page.h"

// "/app/admin/workspace_list": every workspace of the service for an administrator: edit everything,
// put or lift a billing block with a reason, block, unblock and delete for good. No entering from here.
class AdminWorkspaceListScreen : public WorkspaceListPage {
  Q_OBJECT
 public:
  explicit AdminWorkspaceListScreen(QWidget* parent = nullptr);

 protected:
  EditFlavour editFlavour() const override;
};
