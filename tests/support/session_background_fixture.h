#pragma once

// The background services of a signed-in session against the fake back end: the services installed
// as start-up installs them, the host program's side of the window channel played by the test (it
// records the notifications it is asked to post and withdraw), and the icon badge recorded.

#include <QCoreApplication>
#include <QSet>
#include <QTimer>
#include <QTimerEvent>
#include <QVariantMap>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "api/pb/notifications.pb.h"
#include "core/launch_in.h"
#include "core/method_channel.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/app_lifecycle.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/os_notifications/app_icon_badge.h"
#include "helpers/services/os_notifications/os_notifications_service.h"
#include "helpers/services/os_notifications/push_registration_service.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/utils/os_notification_payload.h"
#include "startup_hooks.h"
#include "support/run_task.h"
#include "support/session_harness.h"

namespace test {

inline const std::string kUnreadCountPath = "/zenmor.NotificationsService/GetUnreadCount";
inline const std::string kListNotificationsPath = "/zenmor.NotificationsService/ListNotifications";
inline const std::string kMarkReadPath = "/zenmor.NotificationsService/MarkNotificationRead";
inline const std::string kRegisterPushPath = "/zenmor.NotificationsService/RegisterPushDevice";
inline const std::string kUnregisterPushPath = "/zenmor.NotificationsService/UnregisterPushDevice";
inline const std::string kListIssuesPath = "/zenmor.IssuesService/ListIssues";
inline const std::string kLogoutPath = "/zenmor.AuthService/Logout";

// The host program's end of the window channel.
class RecordingHost {
 public:
  RecordingHost() {
    _channel.setMethodCallHandler([this](QString method, QVariant arguments) {
      return answer(std::move(method), std::move(arguments));
    });
  }
  ~RecordingHost() { _channel.setMethodCallHandler({}); }

  // The host minimised the window / the user clicked a notification.
  void iconified() const { _channel.invokeMethodNoReply(QStringLiteral("iconified")); }
  void tap(const QString& payload) const {
    _channel.invokeMethodNoReply(QStringLiteral("notificationTapped"), payload);
  }

  QList<QVariantMap> shown;
  int cancels = 0;
  int cancelsAnswered = 0;
  bool posts = true;            // what "showNotification" answers
  QSet<QString> refusedTitles;  // notifications with these titles are refused however `posts` is
  bool holdsCancels = false;    // "cancelNotifications" is answered once this is false again

 private:
  QCoro::Task<QVariant> answer(QString method, QVariant arguments) {
    if (method == u"showNotification") {
      shown.append(arguments.toMap());
      co_return QVariant(posts &&
                         !refusedTitles.contains(shown.last().value(QStringLiteral("title")).toString()));
    }
    if (method == u"cancelNotifications") {
      ++cancels;
      while (holdsCancels) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
      ++cancelsAnswered;
    }
    co_return QVariant();
  }

  MethodChannel _channel{MethodChannel::windowChannelName(), MethodChannel::Side::Host};
};

class RecordingBadge : public AppIconBadge {
 public:
  void setCount(int count) override { counts.append(count); }
  int last() const { return counts.isEmpty() ? -1 : counts.last(); }
  QList<int> counts;
};

// Everything but the host program's end of the window channel.
class SessionBackgroundBase : public ::testing::Test {
 protected:
  void SetUp() override {
    resetServices();
    AppLifecycle::instance().reportForTesting(AppLifecycleState::resumed);
    installSessionBackgroundServices();
    AppIconBadge::setInstanceForTesting(&badge);
  }

  void TearDown() override {
    // The session's end stops the services while the doubles still listen.
    AuthService::instance().resetForTesting();
    processEventsFor(std::chrono::milliseconds(20));
    AppIconBadge::setInstanceForTesting(nullptr);
    resetServices();
  }

  static void resetServices() {
    NotificationsInboxService::instance().resetForTesting();
    OsNotificationsService::instance().resetForTesting();
    PushRegistrationService::instance().resetForTesting();
    AdminIssuesBadgeService::instance().resetForTesting();
    IssuesListSync::instance().resetForTesting();
  }

  std::string addUser(const std::string& email, int64_t acl = 1 << 3) {
    return backend.state().addAccount({.email = email, .password = "secret-pass", .acl = acl});
  }

  void signIn(const std::string& email) {
    const auto refused =
        runTask(AuthService::instance().loginUser({{QStringLiteral("email"), QString::fromStdString(email)},
                                                   {QStringLiteral("password"), u"secret-pass"_qs}}));
    ASSERT_EQ(refused, std::nullopt) << email;
  }

  FakeNotifications& inbox() { return backend.state().area<FakeNotifications>(); }
  std::string notify(const std::string& userId, const std::string& title) {
    return inbox().notify(userId, {.entityId = "issue-1", .title = title, .body = "**Body** of " + title});
  }

  static NotificationsInboxService& poller() { return NotificationsInboxService::instance(); }
  // A tick of the running timer, without waiting for it.
  static void fire(QTimer& timer) {
    ASSERT_TRUE(timer.isActive());
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
  }
  // Waits until no refresh runs and nothing more is on its way.
  static void settle() {
    waitUntil([] { return !poller().isRefreshing(); });
    processEventsFor(std::chrono::milliseconds(30));
  }
  static QStringList storedSeen(const std::string& userId) {
    return LocalStorage::getStringList(QStringLiteral("os_notif_seen_") + QString::fromStdString(userId))
        .value_or(QStringList());
  }
  // The notification id in a posted notification's payload.
  static QString postedId(const QVariantMap& posted) {
    return decodeOsNotificationPayload(posted.value(QStringLiteral("payload")).toString())
        .value(QStringLiteral("id"));
  }

  FakeBackend backend;
  SessionHarness session{backend};
  RecordingBadge badge;
};

class SessionBackgroundTest : public SessionBackgroundBase {
 protected:
  RecordingHost host;
};

}  // namespace test
