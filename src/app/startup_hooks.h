#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

// Steps of start-up and of the root view whose services live in other parts of the application.

// True when this process was started as the title bar of a web-view window ("web_view_title_bar" and
// a window id after the program name); the title bar then runs here instead of the application.
// The host runs its web views in its own process and never starts one.
bool consumeDesktopWebViewTitleBar(const QStringList& arguments);

// Cloud push hooks: the desktop has no cloud push channel; they complete at once.
QCoro::Task<> initFcmMessaging();
QCoro::Task<> listenFcmNotificationOpens();
QCoro::Task<> listenFcmForegroundMessages();

// Puts the background services of a signed-in session in place (the notification inbox poller with OS
// notifications and push registration, the administrators' issue badge), so that AuthService starts
// and stops them with the session; routes clicked OS notifications and the bell menu's permission
// request to the OS notification service. Called once, before the saved session is restored.
void installSessionBackgroundServices();

// Prepares OS notifications and schedules the target of the notification that
// launched the program.
QCoro::Task<> initOsNotifications();

// Registers the desktop push endpoint again in the current language.
QCoro::Task<> refreshPushRegistrationLanguage();
