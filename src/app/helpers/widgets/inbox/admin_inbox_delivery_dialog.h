#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/broadcast.h"
#include "domain/entities/notification.h"

class AppModalDialog;
class GenericTable;
class QLabel;
class QToolButton;
struct GenericTableProps;

// Opens the delivery report of one row of the administrators' inbox (one notification as delivered to one
// recipient): its read state and, for an administrators' broadcast, the push state and the recipient's
// devices. `onViewContent` opens the notification's content (the broadcast viewer or the issue card);
// the report stays open underneath. Completes when the window closes.
QCoro::Task<> showAdminInboxDeliveryDialog(QWidget* parent, AppNotification notification,
                                           std::function<QCoro::Task<>()> onViewContent);

// The report window's content and state.
class AdminInboxDeliveryDialog : public QWidget {
  Q_OBJECT
 public:
  static inline const QString tableId = QStringLiteral("admin_inbox_delivery_table_v1");

  AdminInboxDeliveryDialog(AppNotification notification, std::function<QCoro::Task<>()> onViewContent,
                           QWidget* parent = nullptr);

  const std::optional<BroadcastReportRecipient>& recipient() const { return _recipient; }
  bool isLoading() const { return _loading; }
  // The report's read time once loaded, else the row's.
  std::optional<MicroDateTime> readAt() const;
  // The row's e-mail, else the report's, else the row's user id.
  QString recipientLabel() const;
  bool canView() const;

  GenericTable* table() const { return _table; }
  QToolButton* viewButton() const { return _view; }
  // The texts of the chips shown now: the read state, then the push state when there is one.
  QStringList chipTexts() const;

 private:
  QCoro::Task<> load();
  QCoro::Task<> view();
  void repaint();
  GenericTableProps tableProps();

  AppNotification _notification;
  std::function<QCoro::Task<>()> _onViewContent;
  std::optional<BroadcastReportRecipient> _recipient;
  bool _loading = false;
  QString _query;  // the device table's search text

  QLabel* _recipientText = nullptr;
  QWidget* _chips = nullptr;
  QLabel* _readChip = nullptr;
  QLabel* _pushChip = nullptr;
  QToolButton* _view = nullptr;
  GenericTable* _table = nullptr;
};
