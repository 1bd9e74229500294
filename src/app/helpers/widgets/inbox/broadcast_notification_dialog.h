#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/notification.h"

class AppModalDialog;

// Whether the viewer marks what it shows read in the signed-in user's inbox. An administrator looking
// at another user's delivery reads nothing of their own.
enum class BroadcastReadMark { markRead, leaveUnread };
class QScrollArea;
class QVBoxLayout;
class ReportModalTemplate;

// What the notification views need of the service, put in place by the application's wiring
// (installNotificationViewServices); until then a lookup finds nothing.
struct NotificationViewServices {
  // The signed-in user's notification with this id, looked for through the inbox's pages.
  std::function<QCoro::Task<std::optional<AppNotification>>(QString id)> findById;

  static NotificationViewServices& instance();
};

// The viewer of an administrators' broadcast: its title, date and markdown body. The notification it
// is given may lack its content (one rebuilt from an OS notification); then it takes the content from
// the inbox's preview, else looks the notification up by id. Once it has content it marks the
// notification read; a notification it cannot find shows "not found" and is marked nothing.
class BroadcastNotificationDialog : public QWidget {
  Q_OBJECT
 public:
  BroadcastNotificationDialog(AppModalDialog* dialog, AppNotification notification,
                              BroadcastReadMark readMark = BroadcastReadMark::markRead,
                              QWidget* parent = nullptr);

  // Set by the frame that holds it: the title follows the shown notification.
  void setFrame(ReportModalTemplate* frame);
  QString titleText() const;

  const std::optional<AppNotification>& shown() const { return _shown; }
  bool isLoading() const { return _loading; }
  bool isNotFound() const { return _notFound; }

 private:
  void resolve();
  QCoro::Task<> fetch(QString id);
  void markRead(const QString& id);
  void rebuild();

  QPointer<AppModalDialog> _dialog;
  AppNotification _notification;
  BroadcastReadMark _readMark;
  std::optional<AppNotification> _shown;
  bool _loading = false;
  bool _notFound = false;
  QPointer<ReportModalTemplate> _frame;
  QVBoxLayout* _bodyHost;
  QWidget* _body = nullptr;
};

// Shows the viewer over `context` for the notification (the keyboard focus is taken from whatever
// holds it first); completes when it closes.
QCoro::Task<> showBroadcastNotificationDialog(QWidget* context, AppNotification notification,
                                              BroadcastReadMark readMark = BroadcastReadMark::markRead);
