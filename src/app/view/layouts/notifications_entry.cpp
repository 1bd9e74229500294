/*
 * Gives the frames a bell, an inbox panel and a permission request through replaceable hooks. Each
 * function first looks in the shared NotificationsEntry instance; a hook that is set takes over
 * completely, otherwise the bell and the panel fall back to simple widgets and the permission
 * request does nothing. The hooks are read at call time, so setting one doesn't alter widgets
 * built earlier.
 */
#include "view/layouts/notifications_entry.h"

#include <QLabel>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"

// One instance, created on the first call, is shared by the code that sets the hooks and the
// functions below.
NotificationsEntry& NotificationsEntry::instance() {
  static NotificationsEntry entry;
  return entry;
}

QWidget* buildNotificationsBellButton(int size, int padding) {
  if (auto& build = NotificationsEntry::instance().bellButton) return build(size, padding);
  QWidget* bell = buildNotificationsBellIcon(size);
  bell->setObjectName(QStringLiteral("notificationsBell"));
  bell->setContentsMargins(padding, padding, padding, padding);
  return bell;
}

QWidget* buildNotificationsBellIcon(int size) {
  auto* bell = new QLabel();
  bell->setObjectName(QStringLiteral("notificationsBellIcon"));
  // Captures by value because it runs again after this function has returned, on each restyle.
  auto paint = [bell, size] {
    bell->setPixmap(
        shellIconPixmap(ShellIcon::bell, AdminTheme::theme().topBarTheme.onBackground, size, 2.0));
  };
  // With the bell as context object, Qt drops the connection when the bell is destroyed, so paint
  // never touches a dead label.
  QObject::connect(AppStyle::notifier(), &StyleNotifier::restyled, bell, paint);
  // The signal covers later restyles only; this call draws the first image.
  paint();
  return bell;
}

QWidget* buildNotificationsInboxPanel(std::function<void()> close) {
  if (auto& build = NotificationsEntry::instance().inboxPanel) return build(std::move(close));
  const AdminTheme& palette = AdminTheme::theme();
  auto* panel = new QFrame();
  panel->setObjectName(QStringLiteral("notificationsInboxPanel"));
  panel->setFixedWidth(320);
  panel->setStyleSheet(
      QStringLiteral("#notificationsInboxPanel{background:%1;border:1px solid %2;border-radius:8px;}"
                     "QLabel{color:%3;}")
          .arg(cssColor(palette.contentTheme.cardBackground), cssColor(palette.contentTheme.border),
               cssColor(palette.contentTheme.onBackground)));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(new QLabel(tr_(QStringLiteral("notifications_title")), panel));
  return panel;
}

void ensureNotificationPermissionFromGesture() {
  if (auto& ensure = NotificationsEntry::instance().ensurePermissionFromGesture) ensure();
}
