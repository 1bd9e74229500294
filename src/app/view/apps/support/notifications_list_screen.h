#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "controller/apps/support/notifications_list_controller.h"
#include "domain/entities/notification.h"
#include "view/apps/list_screen_parts.h"

class InboxUnreadPill;
class MyText;
class NotificationsTableBox;
class QCheckBox;
class QToolButton;

// "/app/notifications": the signed-in user's notifications with the unread count, the refresh, the
// selection with its mark-read button, the unread-only filter and the table. A click opens what a
// notification points at (marking it read first when unread).
class NotificationsListScreen : public list_screen::ScreenFrame {
  Q_OBJECT
 public:
  explicit NotificationsListScreen(QWidget* parent = nullptr);
  ~NotificationsListScreen() override;

  NotificationsListController* controller() const { return _controller; }
  NotificationsTableBox* table() const { return _table; }

  // Opens a notification's target as a click on its row does.
  QCoro::Task<> open(AppNotification notification);

 protected:
  void repaintForTheme() override;

 private:
  void rebuildToolbar();

  QPointer<NotificationsListController> _controller;
  NotificationsTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _markRead = nullptr;
  QCheckBox* _unreadOnly = nullptr;
};
