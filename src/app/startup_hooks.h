#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

// Steps of start-up and of the root view whose services live in other parts of the application. The
// ones marked "hook" do nothing until the service that owns them exists; that service fills them in.

// True when this process was started as the title bar of a web-view window ("web_view_title_bar" and
// a window id after the program name); the title bar then runs here instead of the application.
// The host runs its web views in its own process and never starts one.
bool consumeDesktopWebViewTitleBar(const QStringList& arguments);

// Cloud push hooks: the desktop has no cloud push channel; they complete at once.
QCoro::Task<> initFcmMessaging();
QCoro::Task<> listenFcmNotificationOpens();
QCoro::Task<> listenFcmForegroundMessages();

// Hook (session): prepares OS notifications and schedules the target of the notification that
// launched the program.
QCoro::Task<> initOsNotifications();

// Hook (session): registers the desktop push endpoint again in the current language.
QCoro::Task<> refreshPushRegistrationLanguage();
