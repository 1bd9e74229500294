/*
 * Checks that overlapping calls to one operation share a single run, its result and its failure,
 * and that nothing of a finished run is reused. Most tests start an operation that stops at a
 * gate, add callers while it is suspended, then open the gate and compare results with the number
 * of starts. The keyed variant is held to the same rule per key, with runs under different keys
 * independent of each other.
 */
#include "core/single_flight.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/run_task.h"
#include "support/task_gate.h"

namespace {

struct Counted {
  int starts = 0;
  test::TaskGate gate;

  QCoro::Task<int> work(int value) {
    // Counted before the first suspension. A QCoro task runs eagerly up to its first wait, so the
    // count has already risen when the call returns.
    ++starts;
    co_await gate.wait();
    co_return value;
  }
  QCoro::Task<int> failing() {
    ++starts;
    co_await gate.wait();
    throw std::runtime_error("refused");
  }
};

TEST(SingleFlightTest, CallersWhileRunningShareOneRunAndItsResult) {
  Counted c;
  SingleFlight<int> flight;
  auto first = flight.run([&] { return c.work(1); });
  auto second = flight.run([&] { return c.work(2); });
  // The values 1, 2 and 3 tell the runs apart: all callers must get 1, because the second and
  // third start functions are never called.
  auto third = flight.run([&] { return c.work(3); });
  EXPECT_TRUE(flight.isRunning());
  EXPECT_EQ(c.starts, 1);

  c.gate.open();
  EXPECT_FALSE(flight.isRunning());
  EXPECT_EQ(test::runTask(std::move(first)), 1);
  EXPECT_EQ(test::runTask(std::move(second)), 1);
  EXPECT_EQ(test::runTask(std::move(third)), 1);

  // The next call after the end starts a new run.
  EXPECT_EQ(test::runTask(flight.run([&] { return c.work(4); })), 4);
  EXPECT_EQ(c.starts, 2);
}

TEST(SingleFlightTest, EveryCallerReceivesTheFailure) {
  Counted c;
  SingleFlight<int> flight;
  auto first = flight.run([&] { return c.failing(); });
  // join() takes no start function; it only attaches to the run in progress and gets the same
  // exception as the caller that started it.
  auto joined = flight.join();
  c.gate.open();
  EXPECT_THROW(test::runTask(std::move(first)), std::runtime_error);
  EXPECT_THROW(test::runTask(std::move(joined)), std::runtime_error);
  EXPECT_EQ(c.starts, 1);
  EXPECT_FALSE(flight.isRunning());
  // With nothing running, join() throws from the call itself, before there is a task to wait for.
  EXPECT_THROW(flight.join(), std::logic_error);
}

TEST(SingleFlightTest, AnOperationThatFinishesAtOnceIsNotRemembered) {
  SingleFlight<void> flight;
  int runs = 0;
  auto start = [&]() -> QCoro::Task<> {
    ++runs;
    co_return;
  };
  test::runTask(flight.run(start));
  EXPECT_FALSE(flight.isRunning());
  test::runTask(flight.run(start));
  EXPECT_EQ(runs, 2);
}

TEST(SingleFlightTest, AWaiterThatNeedsAnotherRunStartsANewOne) {
  // A waiter resumed by the end of a run must not join that finished run again.
  Counted c;
  SingleFlight<int> flight;
  // Starts as true so that the final check passes only if the coroutine really went past its first
  // wait and saw the flight idle.
  bool runningWhenResumed = true;
  auto chained = [&]() -> QCoro::Task<int> {
    const int firstValue = co_await flight.run([&] { return c.work(10); });
    runningWhenResumed = flight.isRunning();
    // Joining the finished run would give 10 again, a sum of 20 and one start, instead of 10 + 20
    // = 30 and two starts.
    const int secondValue = co_await flight.run([&] { return c.work(20); });
    co_return firstValue + secondValue;
  };
  auto task = chained();
  c.gate.open();
  EXPECT_EQ(test::runTask(std::move(task)), 30);
  EXPECT_FALSE(runningWhenResumed);
  EXPECT_EQ(c.starts, 2);
}

TEST(SingleFlightTest, StartFunctionCapturesStayAliveWhileTheRunIsSuspended) {
  test::TaskGate gate;
  SingleFlight<QString> flight;
  // The outer lambda returns while the operation is suspended, so its local text and the temporary
  // start function are gone by then. A coroutine lambda reads captures from its closure object,
  // not from its own frame, so the flight must keep that closure alive until the run ends.
  auto task = [&] {
    QString text = QStringLiteral("captured text");
    return flight.run([text, &gate]() -> QCoro::Task<QString> {
      co_await gate.wait();
      co_return text;
    });
  }();
  gate.open();
  EXPECT_EQ(test::runTask(std::move(task)), QStringLiteral("captured text"));
}

TEST(KeyedSingleFlightTest, OneRunPerKeyAndKeysRunSideBySide) {
  Counted a, b;
  KeyedSingleFlight<QString, int> flights;
  auto a1 = flights.run(QStringLiteral("a"), [&] { return a.work(1); });
  auto a2 = flights.run(QStringLiteral("a"), [&] { return a.work(2); });
  auto b1 = flights.run(QStringLiteral("b"), [&] { return b.failing(); });
  EXPECT_EQ(a.starts, 1);
  EXPECT_EQ(b.starts, 1);
  EXPECT_EQ(flights.runningCount(), 2);

  b.gate.open();
  EXPECT_THROW(test::runTask(std::move(b1)), std::runtime_error);
  EXPECT_FALSE(flights.isRunning(QStringLiteral("b")));
  EXPECT_TRUE(flights.isRunning(QStringLiteral("a")));

  a.gate.open();
  EXPECT_EQ(test::runTask(std::move(a1)), 1);
  EXPECT_EQ(test::runTask(std::move(a2)), 1);
  EXPECT_EQ(flights.runningCount(), 0);
}

TEST(KeyedSingleFlightTest, ARunMayOutliveItsOwner) {
  Counted c;
  std::optional<QCoro::Task<int>> task;
  {
    KeyedSingleFlight<QString, int> flights;
    // The flights object is destroyed at the end of this block with the run still suspended. The
    // counter lives outside the block because the operation still uses its gate afterwards.
    task.emplace(flights.run(QStringLiteral("k"), [&] { return c.work(7); }));
  }
  c.gate.open();
  EXPECT_EQ(test::runTask(std::move(*task)), 7);
}

}  // namespace
