#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

#include "controller/apps/admin/member_list_controller.h"

class AdminUsersTableBox;
class BusySpinner;
class MyText;
class QToolButton;
struct ScrollPosition;

// "/app/contact/member_list" and "/app/ws/admin/users": the administrators' user accounts. A header
// with the refresh button, the row of bulk actions on the checked accounts, the accounts table and the
// add button; the create, edit, password and delete dialogs open from here.
class MemberListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MemberListScreen(QWidget* parent = nullptr);
  ~MemberListScreen() override;

  MemberListController* controller() const { return _controller; }
  AdminUsersTableBox* table() const { return _table; }
  QToolButton* addButton() const { return _add; }
  bool isPreparingCreate() const { return _isPreparingCreate; }
  int pagePadding() const { return _pagePadding; }

  // The side padding of a window this wide (in logical pixels): rounded to 20, from 1200 on the page
  // spacing of 24, else 12.
  static int pagePaddingFor(double logicalWidth);

  void openCreateDialog();
  void openEditDialog(const User& user);
  void openDeleteDialog(const User& user);
  void openBulkDeleteDialog();
  void blockSelected();
  void unblockSelected();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildToolbar();
  void rebuildAddButton();
  void schedulePadding();
  QCoro::Task<> prepareAndCreate();

  QPointer<MemberListController> _controller;
  AdminUsersTableBox* _table = nullptr;
  QWidget* _page = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _block = nullptr;
  QToolButton* _unblock = nullptr;
  QToolButton* _delete = nullptr;
  QToolButton* _add = nullptr;
  BusySpinner* _addSpinner = nullptr;
  std::shared_ptr<ScrollPosition> _rolesScroll;
  bool _isPreparingCreate = false;
  int _pagePadding = 0;
};
