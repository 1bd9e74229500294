/*
 * Works out, without asking the service, how a list of notifications is shown: which rows count as
 * read locally, which pass the search and the unread filter, and what the read state is called.
 * The functions hold no state and leave their input untouched. The search falls back on the read
 * state only when title, body and e-mail do not match.
 */
#include "controller/apps/support/notification_list_filters.h"

#include <QStringList>

#include "helpers/services/localizations/translator.h"

QList<AppNotification> applyLocallyReadNotifications(
    const QList<AppNotification>& items, const std::function<bool(const QString& id)>& wasMarkedRead) {
  // Taken once, so that rows patched in the same call share one read time.
  const MicroDateTime now = MicroDateTime::fromQDateTime(QDateTime::currentDateTime());
  QList<AppNotification> patched;
  bool changed = false;
  // Nothing is copied until the first row that changes. With rows read, unread and marked, unread:
  // i = 1 copies the first row and appends the patched second; i = 2 then appends the third as it
  // is.
  for (qsizetype i = 0; i < items.size(); ++i) {
    const AppNotification& item = items[i];
    if (!item.readAt && wasMarkedRead && wasMarkedRead(item.id)) {
      if (!changed) {
        patched = items.mid(0, i);
        patched.reserve(items.size());
        changed = true;
      }
      patched.append(item.copyWith(now));
    } else if (changed) {
      patched.append(item);
    }
  }
  return changed ? patched : items;
}

bool notificationStatusMatchesQuery(const AppNotification& notification, const QString& query) {
  const auto anyContains = [&query](const QStringList& words) {
    for (const QString& word : words)
      if (word.contains(query)) return true;
    return false;
  };
  // The exact words for "read" have to be refused first, because the unread words contain them.
  // Shorter parts still match: "status" answers to both states through the label keys.
  if (!notification.readAt) {
    if (query == QStringLiteral("прочитано") || query == QStringLiteral("read")) return false;
    return anyContains({QStringLiteral("не прочитано"), QStringLiteral("непрочитано"),
                        QStringLiteral("unread"), QStringLiteral("notifications_status_unread")});
  }
  if (query.contains(QStringLiteral("не ")) || query == QStringLiteral("unread") ||
      query == QStringLiteral("непрочитано"))
    return false;
  return anyContains(
      {QStringLiteral("прочитано"), QStringLiteral("read"), QStringLiteral("notifications_status_read")});
}

QList<AppNotification> filterNotificationItems(const QList<AppNotification>& items, const QString& query,
                                               bool onlyUnread) {
  QList<AppNotification> kept;
  const QString wanted = query.trimmed().toLower();
  for (const AppNotification& item : items) {
    if (onlyUnread && item.readAt) continue;
    // The state is compared with the whole query, so "Read " becomes "read" and keeps read rows,
    // while an unread row needs it in its text.
    if (!wanted.isEmpty() && !item.title.toLower().contains(wanted) &&
        !item.body.toLower().contains(wanted) && !item.recipientEmail.toLower().contains(wanted) &&
        !notificationStatusMatchesQuery(item, wanted))
      continue;
    kept.append(item);
  }
  return kept;
}

QString notificationStatusLabel(const AppNotification& notification) {
  return tr_(notification.readAt ? QStringLiteral("notifications_status_read")
                                 : QStringLiteral("notifications_status_unread"));
}
