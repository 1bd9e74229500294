#include "view/layouts/notifications_entry.h"

#include <QLabel>
#include <QVBoxLayout>

#include "helpers/services/localizations/translator.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_palette.h"

NotificationsEntry& NotificationsEntry::instance() {
  static NotificationsEntry entry;
  return entry;
}

QWidget* buildNotificationsBellButton(int size, int padding) {
  if (auto& build = NotificationsEntry::instance().bellButton) return build(size, padding);
  auto* bell = new QLabel();
  bell->setObjectName(QStringLiteral("notificationsBell"));
  bell->setContentsMargins(padding, padding, padding, padding);
  bell->setPixmap(shellIconPixmap(ShellIcon::bell, shellPalette().topBar.onBackground, size, 2.0));
  return bell;
}

QWidget* buildNotificationsInboxPanel(std::function<void()> close) {
  if (auto& build = NotificationsEntry::instance().inboxPanel) return build(std::move(close));
  const ShellPalette& palette = shellPalette();
  auto* panel = new QFrame();
  panel->setObjectName(QStringLiteral("notificationsInboxPanel"));
  panel->setFixedWidth(320);
  panel->setStyleSheet(QStringLiteral("#notificationsInboxPanel{background:%1;border:1px solid %2;border-radius:8px;}"
                                      "QLabel{color:%3;}")
                           .arg(cssColor(palette.cardBackground), cssColor(palette.border),
                                cssColor(palette.contentOnBackground)));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(new QLabel(tr_(QStringLiteral("notifications_title")), panel));
  return panel;
}

void ensureNotificationPermissionFromGesture() {
  if (auto& ensure = NotificationsEntry::instance().ensurePermissionFromGesture) ensure();
}
