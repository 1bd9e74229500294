#include "core/clock.h"
#include "core/config.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "support/run_task.h"

TEST(ClockTest, TestSeamReplacesAndRestoresTheClock) {
  const QDateTime fixed(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
  Clock::setForTesting([fixed] { return fixed; });
  EXPECT_EQ(Clock::now(), fixed);
  Clock::setForTesting({});
  EXPECT_LT(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(ConfigTest, NotificationVersionDropsTheBuildSuffix) {
  EXPECT_FALSE(config::appNotificationVersion().contains(u'+'));
  EXPECT_EQ(config::appNotificationPlatform(), QStringLiteral("macos"));
}

namespace {
QCoro::Task<int> throwsAfterAWhile() {
  co_await QCoro::sleepFor(std::chrono::milliseconds(5));
  throw std::runtime_error("boom");
}
}  // namespace

TEST(RunTaskTest, RethrowsWhatTheTaskThrew) {
  EXPECT_THROW(test::runTask(throwsAfterAWhile()), std::runtime_error);
}
