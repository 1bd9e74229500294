/*
 * Checks how an ApiException is turned into a log line and under which logging category the line
 * is written. The first test compares formatted lines directly. The second installs a Qt message
 * handler that gathers category and text into a shared list, logs through several channel names,
 * and puts the previous handler back before it looks at the list.
 */
#include "data/api_exception_log.h"

#include "data/api_exception.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Logged {
  QString category;
  QString message;
};

// A function with a static list, because the message handler is a plain function pointer and its
// lambda cannot capture a local one.
QList<Logged>& logged() {
  static QList<Logged> all;
  return all;
}

TEST(ApiExceptionLogTest, LineShowsTheGivenPartsAndNullForAbsentValues) {
  ApiException full(401, "Token expired");
  full.code = 20002;
  full.grpc = 16;
  full.clientKey = "auth.unauthorized";
  // `http` is not optional, so it prints as 0 where the absent code, grpc and clientKey print as
  // null.
  const ApiException bare(0, "");

  struct Case {
    const char* name;
    const ApiException& error;
    ApiExceptionLogOptions options;
    QString expected;
  } cases[] = {
      {"transport and method",
       full,
       {"gRPC", "/zenmor.UserService/GetMe", "AppError"},
       "gRPC /zenmor.UserService/GetMe code=20002 http=401 grpc=16 clientKey=auth.unauthorized message=Token "
       "expired"},
      {"method only",
       full,
       {std::nullopt, "/zenmor.UserService/GetMe", "AppError"},
       "/zenmor.UserService/GetMe code=20002 http=401 grpc=16 clientKey=auth.unauthorized message=Token "
       "expired"},
      {"nothing given", bare, {}, "code=null http=0 grpc=null clientKey=null message="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apiExceptionLogLine(c.error, c.options), c.expected);
  }
}

TEST(ApiExceptionLogTest, WritesUnderTheNamedChannel) {
  logged().clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
        logged().append({QString::fromUtf8(context.category), message});
      });
  const ApiException error(503, "down");
  logApiException(error);
  ApiExceptionLogOptions msg;
  msg.name = "AppMsg";
  logApiException(error, msg);
  ApiExceptionLogOptions other;
  other.name = "Transport";
  logApiException(error, other);
  logApiException(error, other);
  // Restored ahead of the assertions, so that a failing ASSERT cannot leave the handler installed
  // for later tests.
  qInstallMessageHandler(previous);

  QStringList categories;
  for (const Logged& l : logged()) categories.append(l.category);
  // The first call names no channel and must land in AppError; Transport is logged twice to show
  // that a repeated name keeps its category.
  EXPECT_EQ(categories, (QStringList{"AppError", "AppMsg", "Transport", "Transport"}));
  // first() on an empty list is undefined, so this check has to stop the test before it.
  ASSERT_FALSE(logged().isEmpty());
  EXPECT_EQ(logged().first().message, "code=null http=503 grpc=null clientKey=null message=down");
}

}  // namespace
