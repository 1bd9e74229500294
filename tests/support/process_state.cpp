#include "process_state.h"

#include <QApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>

#include "api/pb/grpc_unary_call.h"
#include "controller/apps/workspace/ws_reports_controller.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/finishing_work.h"
#include "core/legal_bundle_cache.h"
#include "core/method_channel.h"
#include "core/secure_store.h"
#include "core/support_log_writer.h"
#include "di/service_locator.h"
#include "di/shutdown.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/app_lifecycle.h"
#include "helpers/services/desktop_window_events.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/os_notifications/app_icon_badge.h"
#include "helpers/services/os_notifications/local_notifications.h"
#include "helpers/services/os_notifications/os_notifications_service.h"
#include "helpers/services/os_notifications/push_registration_service.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/session_check_service.h"
#include "helpers/services/session/session_services.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/outside_image.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/inbox/broadcast_dialog_services.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"
#include "helpers/widgets/issues/issue_dialog_services.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"
#include "run_task.h"
#include "view/layouts/notifications_entry.h"
#include "view/layouts/shell_actions.h"

namespace test {

namespace {

QStringList shownWindows() {
  QStringList shown;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    QString name = QString::fromLatin1(top->metaObject()->className());
    if (!top->objectName().isEmpty()) name += QStringLiteral(" \"%1\"").arg(top->objectName());
    if (!top->windowTitle().isEmpty()) name += QStringLiteral(" titled \"%1\"").arg(top->windowTitle());
    shown << name;
  }
  return shown;
}

}  // namespace

QStringList leftoversOfTest() {
  // What the test's end has just let go of is deleted, and calls cancelled as their screens went come back.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  waitUntil([] { return GrpcPendingCall::callsInFlight() == 0 && finishing_work::unfinished() == 0; },
            std::chrono::seconds(2));
  QStringList leftovers;
  for (const QString& window : shownWindows()) leftovers << QStringLiteral("a window still shown: ") + window;
  if (const int calls = GrpcPendingCall::callsInFlight(); calls > 0)
    leftovers << QStringLiteral("%1 service call(s) still in flight").arg(calls);
  if (const int unfinished = finishing_work::unfinished(); unfinished > 0)
    leftovers << QStringLiteral("%1 task(s) left to finish still running").arg(unfinished);
  return leftovers;
}

void forgetSession() {
  SessionCheckService::stop();
  NavigationService::navigatorKey().resetForTesting();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  AuthService::instance().resetForTesting();
  // The stopped services leave the withdrawal of the desktop's notifications running, which a sign-out
  // and the end of the program wait for: so does the end of the session here, before the next start or
  // the end of the test's process.
  waitUntil([] { return finishing_work::unfinished() == 0; });
  WorkspaceSessionService::instance().resetForTesting();
  SystemInfoService::instance().clear();
  SessionServices::instance().resetForTesting();
  SessionCheckService::setBackendForTesting({});
  AclPermissionLocalizer::resetForTesting();
  WsPermissionLocalizer::resetForTesting();
  LegalBundleCache::instance().clear();
  getIt().resetForTesting();
  LocalStorage::resetForTesting();
  ThemeCustomizer::resetForTesting();
}

void resetProcessState() {
  // 1. What is still open or running ends: the windows close, the work on other threads is done, the
  // calls in flight are cancelled and come back.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible()) top->close();
  endPendingWork();

  // 2. The session, and the services that live with it on their own.
  forgetSession();
  NotificationsInboxService::instance().resetForTesting();
  AdminIssuesBadgeService::instance().resetForTesting();
  OsNotificationsService::instance().resetForTesting();
  PushRegistrationService::instance().resetForTesting();
  IssuesListSync::instance().resetForTesting();
  if (AppLifecycle::instance().state() != AppLifecycleState::resumed)
    AppLifecycle::instance().reportForTesting(AppLifecycleState::resumed);

  // 3. Texts and messages.
  Translator::resetForTesting();
  AppMessageCatalog::setAssetManifestForTesting({});
  AppMessageCatalog::instance().resetForTesting();
  AssetTextCache::setReaderForTesting({});
  AssetTextCache::clearForTesting();
  forgetRefusedOutsidePicturesForTesting();

  // 4. What the application's wiring puts in place (a test's fixture may have): the dialogs' services,
  // the shell's entries, the documents dialogs and the host's calls.
  IssueDialogServices::instance() = IssueDialogServices{};
  BroadcastDialogServices::instance() = BroadcastDialogServices{};
  NotificationViewServices::instance() = NotificationViewServices{};
  NotificationsEntry::instance() = NotificationsEntry{};
  AccountMenuActions::instance() = AccountMenuActions{};
  setDocumentsDialogOpener({});
  setBulkDocumentsDialogOpener({});
  setOperationDocumentsAttach({});
  setDesktopNotificationTapReceiver({});
  for (const MethodChannel::Side side : {MethodChannel::Side::Application, MethodChannel::Side::Host})
    MethodChannel(MethodChannel::windowChannelName(), side).setMethodCallHandler({});

  // 5. The test seams.
  Clock::setForTesting({});
  SecureStore::setSharedForTesting(nullptr);
  FileDialogs::setSharedForTesting(nullptr);
  UrlService::setOpenerForTesting({});
  AppIconBadge::setInstanceForTesting(nullptr);
  LocalNotifications::setShared(nullptr);
  NotificationPermission::setSharedForTesting(nullptr);
  UiMessageLog::setSinkForTesting({});
  setReadRetryWaitForTesting({});
  workspace_edit::setInviteDatePickerForTesting({});
  WsReportsController::setStockPickersForTesting(nullptr);
  setSupportLogMaxBytesForTesting(0);
  AppPaths::resetForTesting();
  // A test that captured the log and stopped at a failed assertion before giving it back.
  qInstallMessageHandler(nullptr);
}

}  // namespace test
