#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "domain/entities/notification.h"

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class InboxCountBadgeHost;

// The top bar's bell: the frame's bell icon with the inbox's unread count over its corner.
class NotificationsBellButton : public QWidget {
  Q_OBJECT
 public:
  explicit NotificationsBellButton(QWidget* bellIcon, int padding = 0, QWidget* parent = nullptr);

  InboxCountBadgeHost* badgeHost() const { return _host; }

 private:
  InboxCountBadgeHost* _host;
};

// One inbox item in the panel: its title and body as plain text, its date, tinted while unread.
class NotificationTile : public QFrame {
  Q_OBJECT
 public:
  NotificationTile(const AppNotification& notification, std::function<void()> onTap,
                   QWidget* parent = nullptr);

  const AppNotification& notification() const { return _notification; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  AppNotification _notification;
  std::function<void()> _onTap;
};

// The bell's pop-up: the newest unread items, "read all", and the way to the full list. A watcher of
// the inbox while it is open; rebuilt whenever the preview changes.
class NotificationsInboxPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int maxListHeight = 320;

  explicit NotificationsInboxPanel(std::function<void()> onClose, QWidget* parent = nullptr);
  ~NotificationsInboxPanel() override;

  QList<NotificationTile*> tiles() const;
  QPushButton* readAllButton() const { return _readAll; }
  QPushButton* showAllButton() const { return _showAll; }
  QScrollArea* listArea() const { return _scroll; }

  // Opens a tapped item (the pop-up closes first).
  QCoro::Task<> open(AppNotification notification);

 private:
  void rebuild();

  std::function<void()> _onClose;
  QPushButton* _readAll;
  QPushButton* _showAll;
  QScrollArea* _scroll;
  QWidget* _listHost;
  QVBoxLayout* _list;
  QWidget* _empty;
};
