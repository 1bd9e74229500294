#pragma once

#include <QPointer>
#include <QWidget>

#include "controller/apps/admin/org_list_controller.h"

class AdminListScreenFrame;
class AdminOrgsTableBox;
class AppModalDialog;
class ListScreenFab;
class QToolButton;

// "/app/contact/org_list": the organisation registry of the administrators. Organisations are added
// from the organisation search, edited with their sub-records, refreshed from the outside source and
// deleted, one or the selection at a time.
class OrgListScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("org_list");

  explicit OrgListScreen(QWidget* parent = nullptr);
  ~OrgListScreen() override;

  OrgListController* controller() const { return _controller; }
  AdminListScreenFrame* frame() const { return _frame; }
  AdminOrgsTableBox* table() const { return _table; }

 private:
  void rebuildToolbar();
  void showCreateOrgDialog();
  void submitCreateOrgFromSearch(AppModalDialog* search, const Org& org);
  void showEditOrgDialog(const Org& org);
  void showDeleteOrgDialog(const Org& org);
  void showDeleteSelectedOrgsDialog();

  QPointer<OrgListController> _controller;
  AdminListScreenFrame* _frame = nullptr;
  AdminOrgsTableBox* _table = nullptr;
  ListScreenFab* _fab = nullptr;
  QToolButton* _refreshSelected = nullptr;
  QToolButton* _deleteSelected = nullptr;
  // From a pick in the create search until the create has completed: one create per search.
  bool _createSubmitting = false;
};
