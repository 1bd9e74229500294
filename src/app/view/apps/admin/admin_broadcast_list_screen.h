#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "controller/apps/admin/broadcast_list_controller.h"

class AdminListScreenFrame;
class BroadcastsTableBox;
class ListScreenFab;
class QCheckBox;
class QToolButton;

// One status chip: a check box and the status label; a click toggles the status while enabled.
class BroadcastStatusChip : public QWidget {
  Q_OBJECT
 public:
  BroadcastStatusChip(const QString& status, QWidget* parent = nullptr);
  void show(const QString& label, bool selected, bool enabled);
  QCheckBox* box() const { return _box; }

 signals:
  void tapped();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCheckBox* _box = nullptr;
  class MyText* _label = nullptr;
};

// "/app/admin/broadcasts": the administrators list broadcasts by status, cancel pending ones, delete
// them (root), open one to cancel, purge (root) or repeat it, and write new ones.
class AdminBroadcastListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AdminBroadcastListScreen(QWidget* parent = nullptr);
  ~AdminBroadcastListScreen() override;

  BroadcastListController* controller() const { return _controller; }
  BroadcastsTableBox* table() const { return _table; }
  AdminListScreenFrame* frame() const { return _frame; }
  QToolButton* cancelButton() const { return _cancel; }
  // Absent for a user without root.
  QToolButton* deleteButton() const { return _delete; }
  ListScreenFab* createButton() const { return _fab; }
  BroadcastStatusChip* chip(const QString& status) const;

  void showCreateDialog(std::optional<CreateBroadcastInput> draft = std::nullopt);
  void showViewDialog(const NotificationBroadcast& broadcast);

 private:
  void rebuildToolbar();
  QCoro::Task<> createFlow(std::optional<CreateBroadcastInput> draft);
  QCoro::Task<> viewFlow(NotificationBroadcast broadcast);
  QCoro::Task<bool> purgeInbox(NotificationBroadcast broadcast);
  QCoro::Task<> cancelSelectedFlow();
  QCoro::Task<> deleteSelectedFlow();

  QPointer<BroadcastListController> _controller;
  AdminListScreenFrame* _frame = nullptr;
  BroadcastsTableBox* _table = nullptr;
  ListScreenFab* _fab = nullptr;
  QToolButton* _cancel = nullptr;
  QToolButton* _delete = nullptr;
  QList<BroadcastStatusChip*> _chips;
};
