#pragma once

#include <QWidget>

#include <functional>

// The frames' entry to the notification inbox. The bell with its unread count and the inbox panel
// come with the notifications part of the application, which sets the builders; until then the bell
// is a plain icon and the panel is empty.
struct NotificationsEntry {
  std::function<QWidget*(int size, int padding)> bellButton;
  std::function<QWidget*(std::function<void()> close)> inboxPanel;
  // Asks for the permission to post OS notifications from the user's gesture.
  std::function<void()> ensurePermissionFromGesture;
  static NotificationsEntry& instance();
};

QWidget* buildNotificationsBellButton(int size, int padding);
// The bell icon of the frames, in the top bar's colour.
QWidget* buildNotificationsBellIcon(int size);
QWidget* buildNotificationsInboxPanel(std::function<void()> close);
void ensureNotificationPermissionFromGesture();
