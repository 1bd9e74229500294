#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/launch_in.h"
#include "support/task_gate.h"

namespace {

QStringList& messages() {
  static QStringList list;
  return list;
}

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
  messages().append(message);
}

QCoro::Task<int> answerAfter(test::TaskGate& gate, bool fail) {
  co_await gate.wait();
  if (fail) throw std::runtime_error("refused");
  co_return 42;
}

// A root task's follow-up runs only while its context lives, and a failure is reported once and never
// reaches the follow-up.
TEST(LaunchInTest, TheFollowUpNeedsItsContextAndAFailureIsReportedOnce) {
  struct Case {
    const char* name;
    bool withContext;
    bool contextGoes;
    bool fail;
    int expectedResult;  // 0: the follow-up did not run
    int expectedReports;
  } cases[] = {
      {"context alive", true, false, false, 42, 0},
      {"context gone meanwhile", true, true, false, 0, 0},
      {"no context at all", false, false, false, 42, 0},
      {"failure", true, false, true, 0, 1},
      {"failure after the context went", true, true, true, 0, 1},
  };
  const QtMessageHandler previous = qInstallMessageHandler(record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages().clear();
    test::TaskGate gate;
    auto context = std::make_unique<QObject>();
    int result = 0;
    launchIn(c.withContext ? context.get() : nullptr, answerAfter(gate, c.fail), QStringLiteral("loading"),
             [&result](int value) { result = value; });
    EXPECT_EQ(result, 0);  // nothing before the task ends
    if (c.contextGoes) context.reset();
    gate.open();
    EXPECT_EQ(result, c.expectedResult);
    EXPECT_EQ(messages().size(), c.expectedReports);
    if (c.expectedReports) {
      EXPECT_EQ(messages().first(), QStringLiteral("loading failed: refused"));
    }
  }
  qInstallMessageHandler(previous);
}

}  // namespace
