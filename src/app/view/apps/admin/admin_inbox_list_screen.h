#pragma once

#include <QPointer>

#include <qcoro/qcorotask.h>

#include "controller/apps/admin/admin_inbox_list_controller.h"
#include "view/apps/list_screen_parts.h"

class AdminInboxTableBox;
class BroadcastLabeledCheckbox;
class MyText;
class QLabel;
class QToolButton;

// "/app/admin/inbox": notifications as delivered to users, for all users or the picked ones; a row opens
// its delivery report, ticked rows are purged from their recipients' inboxes.
class AdminInboxListScreen : public list_screen::ScreenFrame {
  Q_OBJECT
 public:
  explicit AdminInboxListScreen(QWidget* parent = nullptr);
  ~AdminInboxListScreen() override;

  AdminInboxListController* controller() const { return _controller; }
  AdminInboxTableBox* table() const { return _table; }

  // The screen's actions, as its buttons and rows start them.
  QCoro::Task<> pickUserFilter();
  QCoro::Task<> purgeSelected();
  QCoro::Task<> open(AppNotification notification);
  QCoro::Task<> openContent(AppNotification notification);

 protected:
  void repaintForTheme() override;

 private:
  void rebuildToolbar();

  QPointer<AdminInboxListController> _controller;
  AdminInboxTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _purge = nullptr;
  QToolButton* _pickUser = nullptr;
  QLabel* _filterLabel = nullptr;
  BroadcastLabeledCheckbox* _unreadOnly = nullptr;
};
