#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The application's side of the window channel to the host program: the calls that the host makes
// (the main window was minimised, an OS notification was clicked) and the calls that the
// application makes (post or clear OS notifications, run the OAuth sign-in window).

// Installs the application's handler for the host's calls; binding again replaces the handler and
// its callback. "iconified" calls `onIconified`; "notificationTapped" hands a non-empty payload to
// the receiver set with setDesktopNotificationTapReceiver.
void bindDesktopWindowEvents(std::function<void()> onIconified);

// Removes the handler: the host's calls then find no handler on this side.
void unbindDesktopWindowEvents();

// Where a clicked notification's payload goes (the OS notification service opens its target).
// An empty receiver drops the payloads.
void setDesktopNotificationTapReceiver(std::function<void(const QString& payload)> receiver);

// Asks the host to post an OS notification; true when the host posted it. Never fails: every
// failure is written to the developer log and gives false.
QCoro::Task<bool> showNativeDesktopOsNotification(qint64 id, QString title, QString body, QString payload);

// Asks the host to remove all of the program's OS notifications; failures are ignored.
QCoro::Task<> cancelLinuxOsNotifications();

// Runs the host's OAuth sign-in window: the callback URL, or nothing when the user closed the
// window. A missing host handler (MissingPluginException) and the host's errors (PlatformException)
// reach the caller.
QCoro::Task<std::optional<QString>> openNativeOAuthBrowser(QString url, QString redirectUri, QString title);
