#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "controller/apps/workspace/workspace_list_controller.h"
#include "helpers/widgets/workspaces/workspace_unblock_dialog.h"
#include "helpers/widgets/workspaces/workspaces_table_box.h"

class QToolButton;
class MyText;

// What the user's and the administrators' workspace lists share: the page header with its refresh
// button, the selection line with its second refresh button, the workspaces table filling the page,
// the page padding, and the dialogs that turn a row's action into a controller operation (the edit
// dialog with its sub-dialogs, the block and delete confirmations, the reason dialogs).
class WorkspaceListPage : public QWidget {
  Q_OBJECT
 public:
  ~WorkspaceListPage() override;

  WorkspaceListController* controller() const { return _controller; }
  WorkspacesTableBox* table() const { return _table; }
  QToolButton* headerRefresh() const { return _headerRefresh; }
  QToolButton* selectionRefresh() const { return _selectionRefresh; }
  QString selectionText() const;
  int pagePadding() const { return _pagePadding; }

  // The page padding for a window of that logical width: 24 from 1200 (rounded to 20) on, else 12.
  static int pagePaddingFor(double logicalWidth);

  // The loaded detail of the workspace, else one made of the workspace alone.
  static WorkspaceDetail detailFor(const WorkspaceListController* controller, const Workspace& workspace);

 protected:
  // Creates and registers the controller (under `tag` when not empty) and builds the page.
  WorkspaceListPage(bool adminMode, const QString& tag, const QString& titleKey, WorkspaceTableMode mode,
                    QWidget* parent);
  // Builds the table with the mode's callbacks; call once from the subclass's constructor.
  void buildTable(WorkspacesTableCallbacks callbacks, QWidget* floatingButton = nullptr);

  void resizeEvent(QResizeEvent* event) override;

  // The row actions both lists offer: edit, block, unblock and delete.
  WorkspacesTableCallbacks sharedRowCallbacks();

  // The row actions shared by both lists.
  void showEditDialog(const Workspace& workspace);
  void showBlockDialog(const Workspace& workspace);
  void showDeleteDialog(const Workspace& workspace);
  using ReasonOperation = std::function<QCoro::Task<bool>(WorkspaceListController* controller,
                                                          Workspace workspace, QString reason)>;
  void showReasonDialog(const Workspace& workspace, const WorkspaceUnblockDialog::Options& options,
                        ReasonOperation operation);
  void showUnblockDialog(const Workspace& workspace);

  // What the edit dialog gets that differs between the lists.
  struct EditFlavour {
    bool plansOfWorkspace = false;      // the plans loaded for the workspace's id, else all plans
    bool transferOnlyForOwner = false;  // the transfer offered only to the owner, else always
    bool directBalance = false;         // the administrators' direct balance changes
    bool useSingleTopUpButton = false;
    bool restrictInactivePlans = false;
    std::function<QCoro::Task<>(Workspace workspace)> topUpDirect;  // the payment flow
  };
  virtual EditFlavour editFlavour() const = 0;

 private:
  void rebuildToolbar();
  void recomputePadding();
  QCoro::Task<> editFlow(Workspace workspace);
  void confirmCommand(const Workspace& workspace, const QString& titleKey, const QString& warningKey,
                      std::function<QCoro::Task<bool>(WorkspaceListController*, Workspace)> operation);

  QPointer<WorkspaceListController> _controller;
  QWidget* _page = nullptr;
  QWidget* _content = nullptr;
  WorkspacesTableBox* _table = nullptr;
  QToolButton* _headerRefresh = nullptr;
  QToolButton* _selectionRefresh = nullptr;
  MyText* _selected = nullptr;
  WorkspaceTableMode _mode;
  int _pagePadding = 0;
};
