/*
 * Checks the text that the network debug log writes to disk: the timestamp format, then one entry
 * of each kind with its header, body and masked secrets. The store is a single shared instance, so
 * the second test steers it from outside by freezing the clock and pointing the support directory
 * at a temporary one. It then logs an entry and polls the hourly file until the expected bytes
 * have arrived.
 */
#include "core/network_debug_log_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "core/app_paths.h"
#include "core/clock.h"
#include "support/run_task.h"

using nlohmann::ordered_json;

namespace {

// The fraction has nine digits although QDateTime only keeps milliseconds, so 41 ms becomes
// .041000000. In the offset case, 01:30 on 1 March at +3 hours is 22:30 UTC on the day before, 28
// February, as 2026 is not a leap year.
TEST(NetworkDebugLogStoreTest, FormatsTimestampsInLocalTime) {
  struct Case {
    const char* name;
    QDateTime time;
    QString expected;
  } cases[] = {
      {"milliseconds become nine digits", QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7, 41)),
       QStringLiteral("13.12.2026 09:05:07.041000000")},
      {"midnight", QDateTime(QDate(2026, 1, 2), QTime(0, 0)),
       QStringLiteral("02.01.2026 00:00:00.000000000")},
      {"last millisecond of the year", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
       QStringLiteral("31.12.2026 23:59:59.999000000")},
      // The tests run with TZ=UTC: a time three hours ahead of UTC is written three hours earlier.
      {"other offset converted", QDateTime(QDate(2026, 3, 1), QTime(1, 30), Qt::OffsetFromUTC, 3 * 3600),
       QStringLiteral("28.02.2026 22:30:00.000000000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NetworkDebugLogStore::formatTimestamp(c.time), c.expected);
  }
}

TEST(NetworkDebugLogStoreTest, WritesEachKindOfEntry) {
  const QDateTime now(QDate(2026, 12, 13), QTime(9, 5, 7, 41));
  // The frozen time fixes both the stamp inside the entry and the file name read below: 13
  // December 2026, hour 9, gives support_20261213_09.log.
  Clock::setForTesting([now] { return now; });
  const QString label = QStringLiteral("/zenmor.AuthService/Login");
  const QString stamp = QStringLiteral("13.12.2026 09:05:07.041000000");

  struct Case {
    const char* name;
    std::function<void(NetworkDebugLogStore&)> log;
    QString expected;
  } cases[] = {
      {"request",
       [&](NetworkDebugLogStore& s) {
         // The one-letter password comes out as eight asterisks, so the mask does not reveal its
         // length, while the email stays readable.
         s.logRequest(label, label, ordered_json::parse(R"({"email":"ann@z.ru","password":"p"})"),
                      QStringLiteral("gRPC"));
       },
       QStringLiteral("REQ ") + stamp +
           "\ngRPC /zenmor.AuthService/Login /zenmor.AuthService/Login\n{\n  \"email\": \"ann@z.ru\",\n  "
           "\"password\": \"********\"\n}"},
      {"failed response with status",
       [&](NetworkDebugLogStore& s) {
         s.logResponse(label, label, ordered_json::parse(R"({"grpc_status":16})"), QStringLiteral("gRPC"),
                       QStringLiteral("16 UNAUTHENTICATED"), true);
       },
       QStringLiteral("RES ") + stamp +
           "\ngRPC /zenmor.AuthService/Login /zenmor.AuthService/Login [16 UNAUTHENTICATED]\n{\n  "
           "\"grpc_status\": 16\n}"},
      {"response of a protocol message",
       [&](NetworkDebugLogStore& s) {
         // Protobuf's usual JSON form would print these bytes as base64. The log gives only their
         // count, 3 for "abc", as a bare string without an enclosing object.
         google::protobuf::BytesValue avatar;
         avatar.set_value("abc");
         s.logResponse(label, label, avatar, QStringLiteral("gRPC"));
       },
       QStringLiteral("RES ") + stamp +
           "\ngRPC /zenmor.AuthService/Login /zenmor.AuthService/Login\n\"<bytes: 3>\""},
      {"response without body",
       [](NetworkDebugLogStore& s) {
         // With an empty body the entry ends after its header line; no null or empty braces are
         // written.
         s.logResponse(QStringLiteral("REFRESH_TOKEN_OK"), QStringLiteral("/auth/refresh"), {},
                       QStringLiteral("AUTH"));
       },
       QStringLiteral("RES ") + stamp + "\nAUTH REFRESH_TOKEN_OK /auth/refresh"},
      {"error with stack trace and status code",
       [](NetworkDebugLogStore& s) {
         // The token after "Bearer" is masked within free text too: its ten characters become ten
         // hash marks. The 401 goes into the header, and the stack trace follows the message.
         s.logError(std::runtime_error("refresh failed: Bearer abcdefghij"),
                    QStringLiteral("LOGOUT_FALLBACK"), QStringLiteral("/auth/logout"), QStringLiteral("AUTH"),
                    QStringLiteral("#0 logout()\n#1 main()"), 401);
       },
       QStringLiteral("ERR ") + stamp +
           "\nAUTH LOGOUT_FALLBACK /auth/logout [401]\nrefresh failed: Bearer ##########\n#0 logout()\n#1 "
           "main()"},
      {"snackbar",
       [](NetworkDebugLogStore& s) {
         // A message has no path, so the header keeps the space after "snackbar" with nothing
         // behind it.
         s.logUiMessage(QStringLiteral("snackbar"),
                        QStringLiteral("[ERROR] auth.login.failed: Wrong password"),
                        QStringLiteral("UI popup. Server body is in the preceding RES."));
       },
       QStringLiteral("MSG ") + stamp +
           "\nUI snackbar \n[ERROR] auth.login.failed: Wrong password\nUI popup. Server body is in the "
           "preceding RES."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case means the file holds just that case's entry, so the whole
    // content can be compared. It is deleted at the end of the iteration, hence the wait for the
    // write before then.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppPaths::setSupportDirectoryForTesting(dir.path());
    c.log(NetworkDebugLogStore::instance());

    // Every entry is closed by a blank line, which the expected texts above leave out.
    const QByteArray expected = (c.expected + QStringLiteral("\n\n")).toUtf8();
    QByteArray content;
    // The entry may reach the disk after the log call returns, and a file not yet there counts as
    // empty. Using >= also ends the wait on excess output, which the comparison then reports.
    test::waitUntil([&] {
      QFile file(dir.path() + QStringLiteral("/logs/support/support_20261213_09.log"));
      content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      return content.size() >= expected.size();
    });
    EXPECT_EQ(QString::fromUtf8(content), QString::fromUtf8(expected));
  }
  // Both overrides outlive the test, so later tests would otherwise see a frozen clock and a
  // deleted directory.
  Clock::setForTesting({});
  AppPaths::resetForTesting();
}

}  // namespace
