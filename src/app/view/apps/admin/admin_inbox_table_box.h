#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "controller/apps/admin/admin_inbox_list_controller.h"

class GenericTable;
class QLabel;
struct GenericTableRow;

// The administrators' inbox table: one row per notification and recipient (keyed by the row key), the
// title bold while unread, the recipient, the read state and the date; unread rows tinted. A click on a
// data cell opens the row's delivery report.
class AdminInboxTableBox : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTableId = QStringLiteral("admin_inbox_list_table_v1");

  AdminInboxTableBox(AdminInboxListController* controller, std::function<void(const AppNotification&)> onOpen,
                     QWidget* parent = nullptr);

  void rebuild();
  GenericTable* table() const { return _table; }
  QLabel* counter() const { return _counter; }
  static GenericTableRow rowFor(const AppNotification& item, bool selected);

 private:
  QPointer<AdminInboxListController> _controller;
  std::function<void(const AppNotification&)> _onOpen;
  GenericTable* _table = nullptr;
  QLabel* _counter = nullptr;
};
