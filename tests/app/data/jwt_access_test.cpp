/*
 * Checks the instant a token's exp claim gives and whether that instant counts as past. The
 * fixture puts its own time behind Clock, so tokens are built relative to a moment that stands
 * still until a test moves it. The cases go from readable claims to unusable ones, then to tokens
 * over the length bound, and end with a moving clock. A missing expiry does not settle the answer
 * by itself: a short token without one is not expired, while a token over the bound gives none and
 * is expired.
 */
#include "data/jwt_access.h"

#include <gtest/gtest.h>

#include <iostream>

#include "core/clock.h"
#include "support/jwt.h"
#include "support/thread_cpu.h"

namespace {

class JwtAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads the member at every call, so a test that assigns to now moves the clock
    // without installing it again.
    Clock::setForTesting([this] { return now; });
  }
  // The installed lambda holds a pointer to this fixture, so it has to be replaced before the
  // fixture is destroyed.
  void TearDown() override { Clock::setForTesting({}); }

  QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
};

// A token counts as expired once five seconds or fewer remain: with now at 1800000000, an exp of
// 1800000005 is expired and 1800000006 is not. Fractions are dropped first, so 1800000006 less a
// tenth becomes 1800000005 and is expired. Dropping goes towards zero: -1.7 gives -1000 ms, where
// rounding down would give -2000.
TEST_F(JwtAccessTest, ExpiryIsReadFromTheExpClaim) {
  const qint64 nowSecs = now.toSecsSinceEpoch();
  struct Case {
    const char* name;
    QString token;
    std::optional<qint64> expiryMsecs;
    bool expired;
  } cases[] = {
      {"10 s ahead", test::jwtWithExp(nowSecs + 10), (nowSecs + 10) * 1000, false},
      {"6 s ahead", test::jwtWithExp(nowSecs + 6), (nowSecs + 6) * 1000, false},
      {"exactly 5 s ahead", test::jwtWithExp(nowSecs + 5), (nowSecs + 5) * 1000, true},
      {"1 s ahead", test::jwtWithExp(nowSecs + 1), (nowSecs + 1) * 1000, true},
      {"in the past", test::jwtWithExp(nowSecs - 3600), (nowSecs - 3600) * 1000, true},
      {"60 s ahead", test::jwtWithExp(nowSecs + 60), (nowSecs + 60) * 1000, false},
      {"fraction truncated to 5 s ahead",
       test::jwtWithPayload(QStringLiteral(R"({"exp":%1.9})").arg(nowSecs + 5)), (nowSecs + 5) * 1000, true},
      {"negative fraction truncated towards zero", test::jwtWithPayload(QStringLiteral(R"({"exp":-1.7})")),
       -1000, true},
      {"two parts are enough", test::jwtWithExp(nowSecs + 10).section(u'.', 0, 1), (nowSecs + 10) * 1000,
       false},
      {"padded payload", test::jwtWithExp(nowSecs + 10, /*padded=*/true), (nowSecs + 10) * 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<QDateTime> expiry = JwtAccess::expiryUtc(c.token);
    ASSERT_EQ(expiry.has_value(), c.expiryMsecs.has_value());
    if (expiry) {
      EXPECT_EQ(expiry->toMSecsSinceEpoch(), *c.expiryMsecs);
      // Checked apart from the milliseconds, because those are the same whatever zone the
      // QDateTime carries.
      EXPECT_EQ(expiry->timeSpec(), Qt::UTC);
    }
    EXPECT_EQ(JwtAccess::isExpired(c.token), c.expired);
  }
}

// Several payloads carry an exp of 1, long past, so reading them by mistake would show as expired.
// The large numbers fail at different points: 18446744073709551615 does not fit a signed 64-bit
// integer, while 9223372036854775807 does but overflows once multiplied by 1000 for milliseconds.
TEST_F(JwtAccessTest, TokensWithoutAReadableExpiryAreNotExpired) {
  struct Case {
    const char* name;
    QString token;
  } cases[] = {
      {"empty", QString()},
      {"one part", QStringLiteral("eyJleHAiOjF9")},
      {"no exp", test::jwtWithPayload(QStringLiteral(R"({"sub":"u1"})"))},
      {"exp as text", test::jwtWithPayload(QStringLiteral(R"({"exp":"1"})"))},
      {"exp null", test::jwtWithPayload(QStringLiteral(R"({"exp":null})"))},
      {"exp true", test::jwtWithPayload(QStringLiteral(R"({"exp":true})"))},
      {"payload an array", test::jwtWithPayload(QStringLiteral("[1]"))},
      {"payload a number", test::jwtWithPayload(QStringLiteral("1"))},
      {"payload not JSON", test::jwtWithPayload(QStringLiteral("exp=1"))},
      {"payload not base64url", QStringLiteral("eyJhbGciOiJIUzI1NiJ9.!!!.sig")},
      {"payload of invalid UTF-8", test::jwtWithPayloadBytes(QByteArray("{\"exp\":1,\"n\":\"\xff\"}"))},
      {"payload with an impossible length", QStringLiteral("h.eyJleHAiOjF9x.sig")},
      {"exp beyond any date", test::jwtWithPayload(QStringLiteral(R"({"exp":1e300})"))},
      {"exp beyond 64 bits", test::jwtWithPayload(QStringLiteral(R"({"exp":18446744073709551615})"))},
      {"exp far beyond the date range",
       test::jwtWithPayload(QStringLiteral(R"({"exp":9223372036854775807})"))},
      {"not latin", QStringLiteral("h.эксп.sig")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JwtAccess::expiryUtc(c.token), std::nullopt);
    EXPECT_FALSE(JwtAccess::isExpired(c.token));
  }
}

// A token longer than any the service gives is not read at all: nothing of it is parsed, however it
// nests, and it is renewed before it is sent, as a token past its expiry is.
TEST_F(JwtAccessTest, ATokenLongerThanTheBoundIsRenewedWithoutBeingRead) {
  // With an hour left, this token can be expired only because of its length.
  const QString fresh = test::jwtWithExp(now.toSecsSinceEpoch() + 3600);
  // The padding goes after the last part, so the payload with its exp stays as it was. The length
  // asked for must not be below that of the fresh token.
  const auto ofLength = [&](qsizetype chars) { return fresh + QString(chars - fresh.size(), u'A'); };
  struct Case {
    const char* name;
    QString token;
    bool read;
  } cases[] = {
      {"a fresh token of the bound's length", ofLength(JwtAccess::maxTokenChars), true},
      {"a fresh token one character longer", ofLength(JwtAccess::maxTokenChars + 1), false},
      {"13 MB of nested arrays", test::jwtOfNesting(13'000'000, "[", "]"), false},
      {"8 MB of nested objects", test::jwtOfNesting(8'000'000, R"({"exp":1,"a":)", "}", "1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CPU time of this thread is measured, so a busy machine does not fail the test. The big
    // tokens were built with the table and are not counted; both calls together must stay under
    // 100 ms.
    const qint64 start = test::threadCpuMs();
    const std::optional<QDateTime> expiry = JwtAccess::expiryUtc(c.token);
    const bool expired = JwtAccess::isExpired(c.token);
    std::cout << "  " << c.name << ": " << test::threadCpuMs() - start << " ms" << std::endl;
    EXPECT_LT(test::threadCpuMs() - start, 100);
    EXPECT_EQ(expiry.has_value(), c.read);
    EXPECT_EQ(expired, !c.read);
  }
}

TEST_F(JwtAccessTest, TheComparisonUsesTheClockInUtc) {
  // The clock gives local time; the expiry compares instants, whatever the zone of "now".
  const QString token = test::jwtWithExp(now.toSecsSinceEpoch() + 30);
  // Shifts the wall time by ten hours but keeps the instant, so 30 seconds still remain. A
  // comparison of wall times would call the token expired here.
  now = now.toOffsetFromUtc(10 * 3600);
  EXPECT_FALSE(JwtAccess::isExpired(token));
  // Leaves 30 - 25 = 5 seconds, the largest remainder that already counts as expired.
  now = now.addSecs(25);
  EXPECT_TRUE(JwtAccess::isExpired(token));
}

}  // namespace
