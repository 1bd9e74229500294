#include "domain/usecases/notifications_use_cases.h"

namespace {
// The inbox walks read 100 notifications a page and stop after page 20.
constexpr qint64 kWalkPageSize = 100;
constexpr qint64 kWalkPageLimit = 20;
}  // namespace

QCoro::Task<std::optional<AppNotification>> NotificationsUseCases::findById(QString id) {
  const QString wanted = id.trimmed();
  if (wanted.isEmpty()) co_return std::nullopt;
  for (qint64 page = 1; page <= kWalkPageLimit; ++page) {
    QCoro::Task<PaginatedNotifications> pending = _repository->list(kWalkPageSize, page, false);
    const PaginatedNotifications found = co_await std::move(pending);
    for (const AppNotification& notification : found.items) {
      if (notification.id == wanted) co_return notification;
    }
    if (found.items.isEmpty() || page >= found.totalPages) break;
  }
  co_return std::nullopt;
}

QCoro::Task<QList<AppNotification>> NotificationsUseCases::listAllUnread() {
  QList<AppNotification> unread;
  // Page 1 is read even when the service counts no pages.
  qint64 lastPage = 1;
  for (qint64 page = 1; page <= lastPage && page <= kWalkPageLimit; ++page) {
    QCoro::Task<PaginatedNotifications> pending = _repository->list(kWalkPageSize, page, true);
    const PaginatedNotifications found = co_await std::move(pending);
    // The query asks for unread ones only; an item that says it was read is left out all the same.
    for (const AppNotification& notification : found.items) {
      if (!notification.readAt) unread.append(notification);
    }
    lastPage = std::max<qint64>(found.totalPages, 1);
    if (found.items.isEmpty()) break;
  }
  co_return unread;
}
