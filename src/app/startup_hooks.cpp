/*
 * Connects the session layer and the shell's widgets to services they reach through installed
 * objects and callbacks. installSessionBackgroundServices fills the shared SessionServices,
 * AccountMenuActions and NotificationsEntry objects; the callbacks it installs run later, when a
 * widget calls them. The small adapter classes hold no state and pass each call on to a static
 * function or a singleton. The remaining functions are start-up steps that either finish at once
 * or await one service call.
 */
#include "startup_hooks.h"

#include <memory>

#include "controller/apps/admin/broadcast_dialog_services_setup.h"
#include "controller/apps/support/issue_dialog_services_setup.h"
#include "controller/apps/support/issue_list_controller.h"
#include "controller/apps/support/notification_view_services_setup.h"
#include "core/launch_in.h"
#include "helpers/services/desktop_window_events.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/os_notifications/os_notifications_service.h"
#include "helpers/services/os_notifications/push_registration_service.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/services/session/session_services.h"
#include "helpers/widgets/inbox/notifications_inbox_panel.h"
#include "helpers/widgets/issues/create_issue_dialog.h"
#include "view/layouts/notifications_entry.h"
#include "view/layouts/shell_actions.h"

namespace {

// setInboxPoller takes an object with virtual start and stop, while the poller is driven through
// static functions; this adapter bridges the two.
class InboxPollerOfSession : public SessionBoundService {
 public:
  void start() override { NotificationsInboxService::start(); }
  void stop() override { NotificationsInboxService::stop(); }
};

class AdminIssuesBadgeOfSession : public SessionBoundService {
 public:
  void start() override { AdminIssuesBadgeService::start(); }
  void stop() override { AdminIssuesBadgeService::stop(); }
};

class PushRegistrationOfSession : public PushRegistrationSession {
 public:
  // Hands the service's task straight to the caller without a coroutine of its own, so nothing
  // here refers to the adapter after the call returns.
  QCoro::Task<> clearSession() override { return PushRegistrationService::instance().clearSession(); }
};

}  // namespace

bool consumeDesktopWebViewTitleBar(const QStringList& arguments) {
  // The size test comes first because at() needs a valid index. For example, {app,
  // web_view_title_bar, 42} gives true, while a last argument of abc fails the conversion and
  // gives false.
  if (arguments.size() < 3 || arguments.at(1) != u"web_view_title_bar") return false;
  bool isWindowId = false;
  arguments.at(2).toLongLong(&isWindowId);
  // The title bar would run here; the host draws its web-view windows' title bars itself.
  return isWindowId;
}

QCoro::Task<> initFcmMessaging() {
  co_return;
}
QCoro::Task<> listenFcmNotificationOpens() {
  co_return;
}
QCoro::Task<> listenFcmForegroundMessages() {
  co_return;
}

void installSessionBackgroundServices() {
  SessionServices& services = SessionServices::instance();
  services.setInboxPoller(std::make_shared<InboxPollerOfSession>());
  services.setAdminIssuesBadge(std::make_shared<AdminIssuesBadgeOfSession>());
  services.setPushRegistration(std::make_shared<PushRegistrationOfSession>());
  IssueListController::installSessionHook();
  setDesktopNotificationTapReceiver(&OsNotificationsService::scheduleOpen);
  installIssueDialogServices();
  installBroadcastDialogServices();
  installNotificationViewServices();
  AccountMenuActions::instance().showCreateIssue = [](QWidget* parent) {
    launchIn(parent, showCreateIssueDialog(parent), QStringLiteral("create issue dialog"));
  };
  NotificationsEntry& entry = NotificationsEntry::instance();
  // The widget is made without a parent, so the caller has to place or delete it.
  entry.bellButton = [](int size, int padding) -> QWidget* {
    return new NotificationsBellButton(buildNotificationsBellIcon(size), padding);
  };
  entry.inboxPanel = [](std::function<void()> close) -> QWidget* {
    return new NotificationsInboxPanel(std::move(close));
  };
  entry.ensurePermissionFromGesture = [] {
    launchIn(nullptr, OsNotificationsService::instance().ensurePermissionFromGesture(),
             QStringLiteral("notification permission"));
  };
}

QCoro::Task<> initOsNotifications() {
  co_await OsNotificationsService::instance().init();
}

QCoro::Task<> refreshPushRegistrationLanguage() {
  co_await PushRegistrationService::instance().refreshLanguage();
}
