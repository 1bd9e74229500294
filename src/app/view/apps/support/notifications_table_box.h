#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "domain/entities/notification.h"

class GenericTable;
class GenericTableRow;
class QLabel;
class NotificationsListController;

// The notifications of the list as a table: a check box, the title (bold while unread), the read state
// and the date, an unread row tinted blue. It filters through the controller's search text, asks for
// the next page at the end of the scroll, and opens a notification on a click outside the check box.
class NotificationsTableBox : public QWidget {
  Q_OBJECT
 public:
  static inline const QString tableKey = QStringLiteral("notifications_list_table_v1");

  NotificationsTableBox(NotificationsListController* controller, double fallbackHeight,
                        std::function<void(const AppNotification&)> onOpen, QWidget* parent = nullptr);

  void rebuild();
  GenericTable* table() const { return _table; }

 private:
  QPointer<NotificationsListController> _controller;
  double _fallbackHeight;
  std::function<void(const AppNotification&)> _onOpen;
  GenericTable* _table;
  QPointer<QLabel> _counter;  // the table's
};
