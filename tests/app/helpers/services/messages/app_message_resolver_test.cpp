/*
 * Checks how a failure or an event key becomes what the user sees: a status, a text and a key. The
 * fixture loads a small English catalog, and the tests pass exceptions with the calling screen's
 * fallback key to the resolver, which takes its texts from that catalog. Service errors,
 * client-side failures and events follow different rules, and resolving an error also writes an
 * entry to the support log, which a recorder collects. The catalog must be loaded before
 * resolving, or the built-in text takes the place of its texts.
 */
#include "helpers/services/messages/app_message_resolver.h"

#include "api/pb/grpc_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/api_exception.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/platform_call_exception.h"
#include "support/message_test_support.h"

using msgtest::AssetDir;
using msgtest::UiEntry;
using msgtest::UiLogRecorder;

namespace {

// Stands for the key a screen passes along with its failure. The fixture gives it a text, so a
// result of "Load tree failed" shows that the screen's fallback was used.
const QString kScreenKey = "ws_stock.load_tree.failed";

class AppMessageResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.write("assets/errors/common_err.json", R"({
      "common.unknown_error": {"en": "Unknown"},
      "common.timeout": {"en": "Timeout"},
      "common.file_access_error": {"en": "File access"},
      "common.platform_error": {"en": "Platform"}
    })");
    assets.write("assets/errors/auth_err.json", R"({
      "auth.oauth.email_required": {"en": "E-mail required"},
      "auth.oauth.android_not_configured": {"en": "Not configured"}
    })");
    assets.write("assets/errors/documents_err.json", R"({
      "documents.picker.failed": {"en": "Picker"},
      "documents.file_read.failed": {"en": "File read failed"}
    })");
    assets.write("assets/errors/ws_stock_err.json",
                 R"({"ws_stock.load_tree.failed": {"en": "Load tree failed"}})");
    // These entries differ in visibility, status and language, so that each of those can decide
    // the outcome of an event on its own.
    assets.write("assets/event/test_event.json", R"({
      "ev.shown": {"en": "Saved", "view": true, "stat": "warning"},
      "ev.error": {"en": "Broken", "view": true, "stat": "error"},
      "ev.hidden": {"en": "Hidden", "view": false},
      "ev.no_view": {"en": "No view"},
      "ev.ru_only": {"ru": "Сохранено", "view": true}
    })");
    msgtest::loadCatalog(Language::english());
  }
  void TearDown() override { AppMessageCatalog::instance().resetForTesting(); }

  // Takes the failure as an exception pointer, which can carry any thrown type, even an int, or
  // nothing at all.
  static ResolvedAppMessage resolve(std::exception_ptr error, const QString& fallbackKey) {
    return AppMessageResolver::instance().resolveError(std::move(error), fallbackKey);
  }

  AssetDir assets;
  UiLogRecorder uiLog;
};

// An empty code stands for a failure that came without a service code. This decides which rules
// apply: with a code the key becomes "server." and the number, without one it is the client key or
// else the screen's key.
ApiException apiError(std::optional<int> code, int http, QString message,
                      std::optional<QString> clientKey = std::nullopt) {
  ApiException e(http, std::move(message));
  e.code = code;
  e.clientKey = std::move(clientKey);
  return e;
}

TEST_F(AppMessageResolverTest, ServiceErrors) {
  const auto error = AppMessageStatus::error;
  const auto warn = AppMessageStatus::warn;
  // With a code, the service's own message is shown unless it is blank; white space alone counts
  // as blank. So code 30000 with "  " and a screen key that has no text ends at "Unknown", still
  // under "server.30000". Without a code the message is ignored: HTTP 500 with "Internal" shows
  // the screen's text. Text and key are chosen separately, which is why "auth.unauthorized" can
  // stand as the key beside "Load tree failed".
  struct Case {
    const char* name;
    ApiException exception;
    QString fallbackKey;
    ResolvedAppMessage expected;
  } cases[] = {
      {"warning code beats HTTP 500",
       apiError(11001, 500, "Busy"),
       kScreenKey,
       {warn, "Busy", "server.11001"}},
      {"HTTP 429 with a code warns",
       apiError(30000, 429, "Slow down"),
       kScreenKey,
       {warn, "Slow down", "server.30000"}},
      {"HTTP 402 with a code warns", apiError(30000, 402, "Pay"), kScreenKey, {warn, "Pay", "server.30000"}},
      {"other codes are errors", apiError(30000, 400, "Bad"), kScreenKey, {error, "Bad", "server.30000"}},
      {"no code: the client key's text",
       apiError(std::nullopt, 408, "", "common.timeout"),
       kScreenKey,
       {error, "Timeout", "common.timeout"}},
      {"no code, no client key: the screen's key",
       apiError(std::nullopt, 500, "Internal"),
       kScreenKey,
       {error, "Load tree failed", kScreenKey}},
      {"no code, empty client key: the screen's key",
       apiError(std::nullopt, 0, "", ""),
       kScreenKey,
       {error, "Load tree failed", kScreenKey}},
      {"no code and HTTP 429 is still an error",
       apiError(std::nullopt, 429, "Slow"),
       kScreenKey,
       {error, "Load tree failed", kScreenKey}},
      {"no code, client key without text: the screen's text under the client key",
       apiError(std::nullopt, 401, "", "auth.unauthorized"),
       kScreenKey,
       {error, "Load tree failed", "auth.unauthorized"}},
      {"no code, no texts at all: the unknown-error text",
       apiError(std::nullopt, 0, "", "x.y"),
       "a.b.failed",
       {error, "Unknown", "x.y"}},
      {"20013 without message: the e-mail text",
       apiError(20013, 400, ""),
       kScreenKey,
       {error, "E-mail required", "server.20013"}},
      {"20013 with a message: the message",
       apiError(20013, 400, "Give us your e-mail"),
       kScreenKey,
       {error, "Give us your e-mail", "server.20013"}},
      {"blank message: the screen's text",
       apiError(30000, 400, " \n\t "),
       kScreenKey,
       {error, "Load tree failed", "server.30000"}},
      {"blank message, screen key without text: the unknown-error text",
       apiError(30000, 400, "  "),
       "nope.failed",
       {error, "Unknown", "server.30000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares status, text and key together, so a right text under a wrong key still fails.
    EXPECT_EQ(resolve(std::make_exception_ptr(c.exception), c.fallbackKey), c.expected);
  }
}

TEST_F(AppMessageResolverTest, WarningCodes) {
  // HTTP 400 doesn't cause a warning by itself, so here the status can come only from the code.
  for (int code : {11000, 11001, 11002, 20007, 40000, 40001, 40002, 50000, 70000, 70001}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(resolve(std::make_exception_ptr(apiError(code, 400, "m")), kScreenKey).status,
              AppMessageStatus::warn);
  }
  // Mostly direct neighbours of the warning codes, which catches a list that was turned into too
  // wide a range: 11000 to 11002 warn, 10999 and 11003 don't.
  for (int code : {10999, 11003, 20006, 20008, 20013, 40003, 70002}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(resolve(std::make_exception_ptr(apiError(code, 400, "m")), kScreenKey).status,
              AppMessageStatus::error);
  }
}

TEST_F(AppMessageResolverTest, ClientSideFailures) {
  const QString unknown = "common.unknown_error";
  // The default key means that the caller had nothing specific to say, so a file or platform
  // failure replaces it with a key of its own. A screen's key is kept: "oauth_busy" gives
  // "common.platform_error" with the default key but the screen's key otherwise. The picker codes,
  // "not_configured" and the gRPC deadline are specific enough to override even a screen's key.
  struct Case {
    const char* name;
    std::exception_ptr error;
    QString fallbackKey;
    QString key;
    QString text;
  } cases[] = {
      {"file read, default key", std::make_exception_ptr(PlatformFileReadException("gone")), unknown,
       "common.file_access_error", "File access"},
      {"file read, screen key", std::make_exception_ptr(PlatformFileReadException("gone")),
       "documents.file_read.failed", "documents.file_read.failed", "File read failed"},
      {"file read, screen key without text", std::make_exception_ptr(PlatformFileReadException("gone")),
       "nope.failed", "nope.failed", "Unknown"},
      {"picker failed", std::make_exception_ptr(PlatformCallException("picker_failed")), unknown,
       "documents.picker.failed", "Picker"},
      {"picker already active", std::make_exception_ptr(PlatformCallException("already_active")), kScreenKey,
       "documents.picker.failed", "Picker"},
      {"not configured", std::make_exception_ptr(PlatformCallException("not_configured", "no client id")),
       kScreenKey, "auth.oauth.android_not_configured", "Not configured"},
      {"other platform code, default key", std::make_exception_ptr(PlatformCallException("oauth_busy")),
       unknown, "common.platform_error", "Platform"},
      {"other platform code, screen key", std::make_exception_ptr(PlatformCallException("oauth_busy")),
       kScreenKey, kScreenKey, "Load tree failed"},
      {"expired session", std::make_exception_ptr(SessionExpiredException()), kScreenKey, kScreenKey,
       "Load tree failed"},
      {"any exception, default key", std::make_exception_ptr(std::runtime_error("boom")), unknown, unknown,
       "Unknown"},
      {"any exception, key without text", std::make_exception_ptr(std::runtime_error("boom")), "nope.failed",
       "nope.failed", "Unknown"},
      {"a thrown int", std::make_exception_ptr(42), kScreenKey, kScreenKey, "Load tree failed"},
      {"no exception", nullptr, kScreenKey, kScreenKey, "Load tree failed"},
      {"raw gRPC deadline", std::make_exception_ptr(GrpcError(4, "deadline")), kScreenKey, "common.timeout",
       "Timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The status is fixed to error here, because none of these failures leads to a warning.
    EXPECT_EQ(resolve(c.error, c.fallbackKey), (ResolvedAppMessage{AppMessageStatus::error, c.text, c.key}));
  }
}

TEST_F(AppMessageResolverTest, WithoutCatalogTextsTheBuiltInTextIsShown) {
  // Drops the texts the fixture loaded, so lookups of the client key, the screen's key and the
  // unknown-error key all come back empty.
  AppMessageCatalog::instance().resetForTesting();
  // No translation is loaded here: the built-in text is English (the shipped texts: assets_test).
  const QString builtIn = "Something went wrong. Please try again later.";
  EXPECT_EQ(AppMessageResolver::builtInFallbackText(), builtIn);
  EXPECT_EQ(resolve(std::make_exception_ptr(apiError(30000, 400, "")), kScreenKey).text, builtIn);
  EXPECT_EQ(
      resolve(std::make_exception_ptr(apiError(std::nullopt, 408, "", "common.timeout")), kScreenKey).text,
      builtIn);
  EXPECT_EQ(resolve(std::make_exception_ptr(std::runtime_error("boom")), kScreenKey).text, builtIn);
}

TEST_F(AppMessageResolverTest, EveryResolutionLeavesATraceInTheSupportLog) {
  // Fills the optional fields as well, so the first entry shows them with values while the second
  // shows "null" for those that are absent.
  ApiException server = apiError(11001, 503, "Busy");
  server.grpc = 14;
  server.detail = "retry later";
  server.texts = QList<AppErrorText>{{"en", "Busy"}, {"ru", "Занято"}};
  resolve(std::make_exception_ptr(server), kScreenKey);
  resolve(std::make_exception_ptr(apiError(std::nullopt, 408, "", "common.timeout")), kScreenKey);
  resolve(std::make_exception_ptr(std::runtime_error("disk on fire")), kScreenKey);

  // A service code is marked [SERVER], the rest [CLIENT]. An exception that isn't an ApiException
  // has no codes to print and leaves its raw what() text instead. This is how "disk on fire"
  // reaches support although the user only sees "Load tree failed". The entries stand in the order
  // of the calls, and their spacing is part of the comparison.
  const QList<UiEntry> expected = {
      {"resolveError", "[SERVER] server.11001",
       "rule:      server.11001  [SERVER]\n"
       "display:   Busy\n"
       "code:      11001\n"
       "http:      503\n"
       "grpc:      14\n"
       "clientKey: null\n"
       "detail:    retry later\n"
       "messages:  [en: Busy, ru: Занято]\n"},
      {"resolveError", "[CLIENT] common.timeout",
       "rule:      common.timeout  [CLIENT]\n"
       "display:   Timeout\n"
       "code:      null\n"
       "http:      408\n"
       "grpc:      null\n"
       "clientKey: common.timeout\n"
       "detail:    null\n"
       "messages:  null\n"},
      {"resolveError", "[CLIENT] ws_stock.load_tree.failed",
       "rule:      ws_stock.load_tree.failed  [CLIENT]\n"
       "display:   Load tree failed\n"
       "raw:       disk on fire\n"},
  };
  EXPECT_EQ(uiLog.entries, expected);
}

TEST_F(AppMessageResolverTest, Events) {
  // An empty result tells the caller to show nothing. It comes from a hidden event, one without a
  // view flag and an unknown key alike. "common.timeout" has a text, but as an error, and the
  // event lookup doesn't find it.
  struct Case {
    const char* key;
    std::optional<ResolvedAppMessage> expected;
  } cases[] = {
      {"ev.shown", ResolvedAppMessage{AppMessageStatus::warn, "Saved", "ev.shown"}},
      {"ev.error", ResolvedAppMessage{AppMessageStatus::error, "Broken", "ev.error"}},
      {"ev.ru_only", ResolvedAppMessage{AppMessageStatus::info, "ev.ru_only", "ev.ru_only"}},
      {"ev.hidden", std::nullopt},
      {"ev.no_view", std::nullopt},
      {"ev.absent", std::nullopt},
      {"common.timeout", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(AppMessageResolver::instance().resolveEvent(c.key), c.expected);
  }
  // Unlike errors, resolving events writes no entry, whether the event is shown or not.
  EXPECT_TRUE(uiLog.entries.isEmpty());

  // The same key gave its own name in English; after loading Russian it gives the real text.
  msgtest::loadCatalog(msgtest::russian());
  EXPECT_EQ(AppMessageResolver::instance().resolveEvent("ev.ru_only"),
            (ResolvedAppMessage{AppMessageStatus::info, "Сохранено", "ev.ru_only"}));
}

}  // namespace
