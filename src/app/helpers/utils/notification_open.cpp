/*
 * Turns the text payload of a clicked notification into navigation. The payload is decoded to a
 * string map, whose type fields choose between the broadcast viewer, an issue card and the
 * notifications list. The list is the common fallback: it needs only the navigator's route, while
 * both dialogs need a mounted view to open over. The openers are coroutines that finish after the
 * dialog they await.
 */
#include "helpers/utils/notification_open.h"

#include <QPointer>
#include <QWidget>

#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/utils/os_notification_payload.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"
#include "helpers/widgets/issues/issue_card_dialog.h"

namespace {

const QString kNotificationsRoute = QStringLiteral("/app/notifications");

void openNotificationsList() {
  NavigationService::navigatorKey().toNamed(kNotificationsRoute);
}

}  // namespace

bool isBroadcastInboxTarget(const QString& entityType, const QString& type) {
  return type == QStringLiteral("admin_broadcast") || entityType == QStringLiteral("notification_broadcast");
}

// A key absent from the map gives an empty string, so a partial payload still yields a
// notification.
AppNotification notificationFromOpenMap(const QMap<QString, QString>& payload) {
  AppNotification notification;
  notification.id = payload.value(QStringLiteral("id"));
  notification.type = payload.value(QStringLiteral("type"));
  notification.audience = payload.value(QStringLiteral("audience"));
  notification.entityType = payload.value(QStringLiteral("entity_type"));
  notification.entityId = payload.value(QStringLiteral("entity_id"));
  notification.title = payload.value(QStringLiteral("title"));
  notification.body = payload.value(QStringLiteral("body"));
  notification.isActive = true;
  return notification;
}

QWidget* notificationViewContext() {
  return NavigationService::navigatorKey().mountedView();
}

QCoro::Task<> openBroadcastNotification(AppNotification notification, QWidget* context,
                                        BroadcastReadMark readMark) {
  // QPointer becomes null if the widget is destroyed, so the check below never sees a dangling
  // pointer.
  const QPointer<QWidget> target = context ? context : notificationViewContext();
  if (!target) {
    openNotificationsList();
    co_return;
  }
  auto viewing = showBroadcastNotificationDialog(target, std::move(notification), readMark);
  co_await std::move(viewing);
}

// The payload is taken by value so that the coroutine keeps its own copy across suspensions.
QCoro::Task<> openInboxNotificationTarget(QString payload) {
  const QMap<QString, QString> decoded = decodeOsNotificationPayload(payload);
  const QString id = decoded.value(QStringLiteral("id")).trimmed();
  const QString entityId = decoded.value(QStringLiteral("entity_id")).trimmed();
  const QString entityType = decoded.value(QStringLiteral("entity_type")).trimmed();
  const QString type = decoded.value(QStringLiteral("type")).trimmed();
  // An unreadable payload decodes to an empty map, so the id is empty here and both type checks
  // below fail, leaving the list.
  if (!id.isEmpty()) {
    launchIn(nullptr, NotificationsInboxService::instance().markRead(id),
             QStringLiteral("marking a clicked notification read"));
  }
  if (isBroadcastInboxTarget(entityType, type)) {
    auto opening = openBroadcastNotification(notificationFromOpenMap(decoded));
    co_await std::move(opening);
    co_return;
  }
  // An issue without an entity id, or with no view mounted, falls through to the list.
  if (entityType == QStringLiteral("user_issue") && !entityId.isEmpty()) {
    const AppNotification notification = notificationFromOpenMap(decoded);
    const QPointer<QWidget> context = notificationViewContext();
    if (context) {
      auto card = showIssueCardDialog(context, notification.issueCardAdminMode(), entityId);
      co_await std::move(card);
      co_return;
    }
  }
  openNotificationsList();
}
