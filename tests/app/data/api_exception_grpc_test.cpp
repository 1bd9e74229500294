// Conversion of a failed gRPC call into ApiException, on errors built as the service sends them.
#include "data/api_exception_grpc.h"

#include "api/pb/google/rpc/error_details.pb.h"
#include "api/pb/grpc_error.h"
#include "core/config.h"
#include "fake_backend/fake_reply.h"
#include "helpers/theme/theme_customizer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using test::FakeReply;

// The cases turn on the language code: with ru current the Russian text is expected as the
// message, with en the English one.
const Language kRussian(QStringLiteral("ru"), QStringLiteral("Русский"), 1);
const Language kEnglish(QStringLiteral("en"), QStringLiteral("English"), 0);

// The error a call fails with when the service answers `reply`.
GrpcError errorOf(const FakeReply& reply) {
  // The trailers are copied as a range into the error's own container; the cases that put an HTTP
  // status in a trailer reach the conversion through here.
  GrpcError::Metadata trailers(reply.trailers().begin(), reply.trailers().end());
  return GrpcError(static_cast<int>(reply.code()), reply.statusMessage(), reply.encodedDetails(), trailers);
}

// Builds a failure that carries an ErrorInfo detail. Leaving `domain` out stands for the service's
// own domain; the case that passes another domain expects the whole detail to be ignored.
FakeReply serviceError(int code, std::map<std::string, std::string> metadata, grpc::StatusCode status,
                       std::string message = {}, std::string domain = {}) {
  // The numeric code travels as decimal text in `reason`, 20002 as "20002", and the conversion has
  // to read it back into a number. Cases with a reason that is no number therefore build their
  // reply directly instead of calling this helper.
  return FakeReply::status(status, std::move(message))
      .withErrorInfo(
          {.reason = std::to_string(code), .domain = std::move(domain), .metadata = std::move(metadata)});
}

// What a converted error must hold. An absent optional and an empty value mean different things
// here: when the service's detail was used, `texts` and `detail` are present even if empty and
// `clientKey` is absent; when the status rules applied, `texts` and `detail` are absent and
// `clientKey` is set. An `http` of 0 means that no HTTP status was found.
struct Expected {
  int http = 0;
  std::optional<int> code;
  std::optional<int> grpc;
  QString message;
  std::optional<QList<AppErrorText>> texts;
  std::optional<QString> detail;
  std::optional<QString> clientKey;
};

// Compares field by field so that a failure names the field that differs. The function returns
// void because the ASSERT macros need that; a failed ASSERT leaves this helper alone, so the
// caller's loop goes on with its next case.
void expectException(const ApiException& actual, const Expected& expected) {
  EXPECT_EQ(actual.http, expected.http);
  EXPECT_EQ(actual.code, expected.code);
  EXPECT_EQ(actual.grpc, expected.grpc);
  EXPECT_EQ(actual.message, expected.message);
  // Presence must agree before the list is dereferenced below.
  ASSERT_EQ(actual.texts.has_value(), expected.texts.has_value());
  if (expected.texts) {
    // Equal sizes keep the index in the loop within both lists. The order of the texts counts too:
    // English is expected before Russian.
    ASSERT_EQ(actual.texts->size(), expected.texts->size());
    for (qsizetype i = 0; i < expected.texts->size(); ++i) {
      EXPECT_EQ((*actual.texts)[i].locale, (*expected.texts)[i].locale);
      EXPECT_EQ((*actual.texts)[i].text, (*expected.texts)[i].text);
    }
  }
  EXPECT_EQ(actual.detail, expected.detail);
  EXPECT_EQ(actual.clientKey, expected.clientKey);
}

// The current language lives in a process-wide singleton that the first test changes. Resetting it
// in TearDown, which runs after a failed assertion as well, keeps the change from leaking into
// later tests.
class ApiExceptionGrpcTest : public ::testing::Test {
 protected:
  void TearDown() override { ThemeCustomizer::resetForTesting(); }
};

TEST_F(ApiExceptionGrpcTest, ConvertsTheServicesDetailAndFallsBackToClientKeys) {
  // Shared by the Russian, English and foreign-domain cases, so that their results differ through
  // the language or the domain and not through the metadata.
  const std::map<std::string, std::string> expired = {{"http", "401"},
                                                      {"grpc", "16"},
                                                      {"message_en", "Token expired"},
                                                      {"message_ru", "Срок действия токена истёк"}};
  const AppErrorText en{QStringLiteral("en"), QStringLiteral("Token expired")};
  const AppErrorText ru{QStringLiteral("ru"), QStringLiteral("Срок действия токена истёк")};
  const auto unauthenticated = grpc::StatusCode::UNAUTHENTICATED;
  const auto internal = grpc::StatusCode::INTERNAL;

  const struct Case {
    const char* name;
    Language language;
    FakeReply reply;
    // Values are listed in the order http, code, grpc, message, texts, detail, clientKey. The
    // detail's metadata goes before the call's status: "grpc" = "5" on an INTERNAL call gives 5,
    // while an empty "grpc" falls back to 13 and "http" = "four" to 0. A detail whose reason is no
    // number and which has no text is passed over entirely, so its "http" = "400" is not taken; an
    // English text is enough to have it used, with `code` left absent.
    Expected expected;
  } cases[] = {
      {"service's detail, Russian UI",
       kRussian,
       serviceError(20002, expired, unauthenticated, "token expired"),
       {401, 20002, 16, ru.text, QList<AppErrorText>{en, ru}, QString(), std::nullopt}},
      {"service's detail, English UI",
       kEnglish,
       serviceError(20002, expired, unauthenticated),
       {401, 20002, 16, en.text, QList<AppErrorText>{en, ru}, QString(), std::nullopt}},
      {"English text only, Russian UI",
       kRussian,
       serviceError(20002, {{"http", "401"}, {"message_en", "Token expired"}}, unauthenticated),
       {401, 20002, 16, en.text, QList<AppErrorText>{en}, QString(), std::nullopt}},
      {"metadata grpc overrides the call's status; detail kept",
       kRussian,
       serviceError(40001, {{"grpc", "5"}, {"detail", "row 3"}}, internal, "not found"),
       {0, 40001, 5, QStringLiteral("not found"), QList<AppErrorText>{}, QStringLiteral("row 3"),
        std::nullopt}},
      {"unparsable http and grpc",
       kRussian,
       serviceError(40001, {{"http", "four"}, {"grpc", ""}}, internal, "bad"),
       {0, 40001, 13, QStringLiteral("bad"), QList<AppErrorText>{}, QString(), std::nullopt}},
      {"reason not a number, no text: the status rules",
       kRussian,
       FakeReply::status(internal).withErrorInfo({.reason = "E_BAD", .metadata = {{"http", "400"}}}),
       {0, std::nullopt, 13, QStringLiteral("gRPC status 13 INTERNAL"), std::nullopt, std::nullopt,
        QStringLiteral("common.unknown_error")}},
      {"reason not a number with an English text",
       kRussian,
       FakeReply::status(internal).withErrorInfo({.reason = "E_BAD", .metadata = {{"message_en", "Bad"}}}),
       {0, std::nullopt, 13, QStringLiteral("Bad"),
        QList<AppErrorText>{{QStringLiteral("en"), QStringLiteral("Bad")}}, QString(), std::nullopt}},
      {"foreign domain ignored",
       kRussian,
       serviceError(20002, expired, unauthenticated, "token expired", "other.example"),
       {0, std::nullopt, 16, QStringLiteral("token expired"), std::nullopt, std::nullopt,
        QStringLiteral("common.unknown_error")}},
      {"status 16 without details",
       kRussian,
       FakeReply::status(unauthenticated, "token expired"),
       {0, std::nullopt, 16, QStringLiteral("token expired"), std::nullopt, std::nullopt,
        QStringLiteral("common.unknown_error")}},
      {"deadline exceeded",
       kRussian,
       FakeReply::deadlineExceeded(),
       {408, std::nullopt, 4, QStringLiteral("Deadline Exceeded"), std::nullopt, std::nullopt,
        QStringLiteral("common.timeout")}},
      {"unavailable without a message",
       kRussian,
       FakeReply::status(grpc::StatusCode::UNAVAILABLE),
       {503, std::nullopt, 14, QString(), std::nullopt, std::nullopt,
        QStringLiteral("common.network_error")}},
      {"a connection cut in the handshake is the network's",
       kRussian,
       FakeReply::status(grpc::StatusCode::UNAVAILABLE, "Ssl handshake failed: SSL_ERROR_SYSCALL"),
       {503, std::nullopt, 14, QStringLiteral("Ssl handshake failed: SSL_ERROR_SYSCALL"), std::nullopt,
        std::nullopt, QStringLiteral("common.network_error")}},
      {"resource exhausted",
       kRussian,
       FakeReply::status(grpc::StatusCode::RESOURCE_EXHAUSTED, "too big"),
       {413, std::nullopt, 8, QStringLiteral("too big"), std::nullopt, std::nullopt,
        QStringLiteral("common.payload_too_large")}},
      {"HTTP 413 in the :status trailer",
       kRussian,
       FakeReply::status(internal, "x").withTrailer(":status", "413"),
       {413, std::nullopt, 13, QStringLiteral("x"), std::nullopt, std::nullopt,
        QStringLiteral("common.payload_too_large")}},
      {"first numeric trailer wins",
       kRussian,
       FakeReply::status(internal, "x").withTrailer("status", "large").withTrailer("http-status", "413"),
       {413, std::nullopt, 13, QStringLiteral("x"), std::nullopt, std::nullopt,
        QStringLiteral("common.payload_too_large")}},
      {"HTTP 413 in the message",
       kRussian,
       FakeReply::status(internal, "HTTP connection completed with 413 instead of 200"),
       {413, std::nullopt, 13, QStringLiteral("HTTP connection completed with 413 instead of 200"),
        std::nullopt, std::nullopt, QStringLiteral("common.payload_too_large")}},
      {"HTTP 502 is no payload problem",
       kRussian,
       FakeReply::status(internal, "HTTP connection completed with 502 instead of 200"),
       {0, std::nullopt, 13, QStringLiteral("HTTP connection completed with 502 instead of 200"),
        std::nullopt, std::nullopt, QStringLiteral("common.unknown_error")}},
  };
  // Without a usable detail the status decides: 4 gives 408 and the timeout key, 14 gives 503 and
  // the network key, 8 gives 413 and the payload key. Status 13 becomes 413 when a trailer or the
  // message says so: a "status" trailer of "large" is skipped and the "http-status" of 413 after
  // it is taken, while 502 in the message leaves `http` at 0 with the unknown-error key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be set before the conversion, which picks the message by the current language. Each
    // case sets its own, so none depends on the case before it.
    ThemeCustomizer::instance().currentLanguage = c.language;
    expectException(apiExceptionFromGrpc(errorOf(c.reply)), c.expected);
  }
}

// gRPC refuses a message over a limit with the same words on either side: "Received message larger than
// max (N vs. M)". The client's own refusal of an answer is told as the answer being too large, the
// service's refusal of the request (N bytes: what was sent) as too much sent; without the request's size,
// a limit that is the client's own tells it.
TEST_F(ApiExceptionGrpcTest, AMessageOverTheLimitIsTheAnswerUnlessItIsWhatWasSent) {
  // Reproduces gRPC's wording with both numbers in it, since the conversion has to read them from
  // the message. For 5 MiB against 4 MiB the text ends in "(5242880 vs. 4194304)".
  const auto overTheLimit = [](qint64 received, qint64 limit) {
    return errorOf(FakeReply::status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                     "Received message larger than max (" + std::to_string(received) +
                                         " vs. " + std::to_string(limit) + ")"));
  };
  // Taken from the shared constant and not written as a number, so the case with an unknown
  // request size goes on naming the client's own limit if that limit changes.
  constexpr qint64 kOurs = kMaxReceivedAnswerBytes;
  const struct {
    const char* name;
    GrpcError error;
    // Decides whose refusal it is. A request of 40 bytes cannot be the 73400320 bytes refused, so
    // the answer was too large; a request of exactly 73400320 bytes is the refused message itself.
    // When the size is absent the limit is compared instead: the client's own points to the
    // answer, 4 MiB to the request. Without the two numbers in the message the payload key stands,
    // even though a size is given.
    std::optional<qint64> sentBytes;
    QString key;
  } cases[] = {
      {"an answer of 70 MiB to a request of 40 bytes", overTheLimit(70 << 20, kOurs), 40,
       QStringLiteral("common.answer_too_large")},
      {"the request of 70 MiB refused by the service", overTheLimit(70 << 20, kOurs), 70 << 20,
       QStringLiteral("common.payload_too_large")},
      {"the request's size unknown, the client's limit", overTheLimit(70 << 20, kOurs), std::nullopt,
       QStringLiteral("common.answer_too_large")},
      {"the request's size unknown, another limit", overTheLimit(5 << 20, 4 << 20), std::nullopt,
       QStringLiteral("common.payload_too_large")},
      {"no such words", errorOf(FakeReply::status(grpc::StatusCode::RESOURCE_EXHAUSTED, "quota")), 40,
       QStringLiteral("common.payload_too_large")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apiExceptionFromGrpc(c.error, c.sentBytes).clientKey, c.key);
  }
}

TEST_F(ApiExceptionGrpcTest, FindsTheFirstDetailOfTheServicesDomain) {
  // This detail has a reason but no domain, so it must be passed over although it is an ErrorInfo
  // and comes first.
  google::rpc::ErrorInfo other;
  other.set_reason("1");
  const FakeReply reply = FakeReply::status(grpc::StatusCode::INTERNAL)
                              .withDetail(other)
                              .withErrorInfo({.reason = "2", .domain = "other.example"})
                              .withErrorInfo({.reason = "3"})
                              .withErrorInfo({.reason = "4"});
  const GrpcError error = errorOf(reply);
  // The search has to step over "1", which has no domain, and "2", which has a foreign one, and
  // stop at "3"; "4" would match too and shows that the first match wins.
  const auto found = findZenmorErrorInfo(error.details());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->reason(), "3");
  // The reply was built without naming a domain for "3", so this also pins that the fake fills in
  // the configured one.
  EXPECT_EQ(found->domain(), config::errorDomain().toStdString());
  // An error may carry no details at all, and the search must then find nothing instead of
  // dereferencing null.
  EXPECT_FALSE(findZenmorErrorInfo(nullptr));
}

TEST_F(ApiExceptionGrpcTest, LogPayloadCarriesTheStatusAndTheServicesDetail) {
  // The metadata is given with message_en first, but std::map sorts its keys, so http comes first
  // in the expected output.
  const GrpcError withInfo = errorOf(serviceError(20002, {{"message_en", "Token expired"}, {"http", "401"}},
                                                  grpc::StatusCode::UNAUTHENTICATED));
  // Both sides are compared as dumped text, which makes the order of keys part of the check;
  // ordered_json keeps the order in which they are written here. An empty status message must
  // appear as null, and there must be no "details" key beside "error_info".
  EXPECT_EQ(rawGrpcErrorLogPayload(withInfo).dump(),
            nlohmann::ordered_json({{"grpc_status", 16},
                                    {"grpc_code_name", "UNAUTHENTICATED"},
                                    {"message", nullptr},
                                    {"error_info",
                                     {{"domain", config::errorDomain().toStdString()},
                                      {"reason", "20002"},
                                      {"metadata", {{"http", "401"}, {"message_en", "Token expired"}}}}}})
                .dump());

  // A detail of another domain must not be presented as the service's own, yet it must not vanish
  // from the log either: it is counted under "details".
  const GrpcError foreign = errorOf(FakeReply::status(grpc::StatusCode::NOT_FOUND, "gone")
                                        .withErrorInfo({.reason = "7", .domain = "other.example"}));
  const auto payload = rawGrpcErrorLogPayload(foreign);
  EXPECT_EQ(payload["grpc_code_name"], "NOT_FOUND");
  EXPECT_EQ(payload["message"], "gone");
  EXPECT_FALSE(payload.contains("error_info"));
  ASSERT_EQ(payload["details"].size(), 1u);

  // Built without details or trailers, so the payload shrinks to the three status fields and
  // neither "error_info" nor "details" appears.
  const auto bare = rawGrpcErrorLogPayload(GrpcError(14, "down"));
  EXPECT_EQ(bare.dump(), R"({"grpc_status":14,"grpc_code_name":"UNAVAILABLE","message":"down"})");
}

}  // namespace
