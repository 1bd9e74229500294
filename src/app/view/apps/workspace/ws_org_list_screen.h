#pragma once

#include <QPointer>

#include <qcoro/qcorotask.h>

#include "controller/apps/workspace/ws_org_list_controller.h"
#include "domain/entities/org.h"
#include "view/apps/list_screen_parts.h"

class AdminOrgsTableBox;
class AppModalDialog;
class MyText;
class QToolButton;
class RoundFabButton;

// "/app/ws/orgs": the connected workspace's own copies of organisations of the global directory, keyed
// by INN: browsing, search, editing with the sub-records, deleting singly and in bulk, re-reading one
// copy, and adding an organisation picked in a search of the global directory.
class WsOrgListScreen : public list_screen::ScreenFrame {
  Q_OBJECT
 public:
  explicit WsOrgListScreen(QWidget* parent = nullptr);

  WsOrgListController* controller() const { return _controller; }
  AdminOrgsTableBox* table() const { return _table; }
  RoundFabButton* createButton() const { return _create; }
  QToolButton* refreshButton() const { return _refresh; }
  QToolButton* deleteSelectedButton() const { return _deleteSelected; }
  bool isAdding() const { return _adding; }

  // The screen's actions (the buttons and the table call them).
  QCoro::Task<> showCreateOrgDialog();
  // A pick in the search dialog: the first of quick picks closes the dialog and adds the organisation.
  void submitCreateOrgFromSearch(AppModalDialog* dialog, const Org& org);
  QCoro::Task<> showEditOrgDialog(Org org);
  QCoro::Task<> refreshOrg(Org org);
  void showDeleteOrgDialog(const Org& org);
  void showDeleteSelectedOrgsDialog();

 protected:
  void repaintForTheme() override;

 private:
  void rebuildToolbar();
  void start(QCoro::Task<> task, const QString& what);

  QPointer<WsOrgListController> _controller;
  AdminOrgsTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _deleteSelected = nullptr;
  RoundFabButton* _create = nullptr;
  bool _adding = false;
};
