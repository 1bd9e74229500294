/*
 * Turns the event loop for tests that wait: the waits are short sleeps which an event ends early,
 * and the condition or deadline is looked at again between them.
 */
#include "run_task.h"

#include <QTimer>

#include <algorithm>

#include "api/pb/grpc_unary_call.h"

namespace test {
namespace detail {
void waitForEvents(int ms) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The timer's own event ends the blocking call below when nothing else arrives, so the wait
  // cannot hang.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool spinUntil(const bool& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!done) {
    if (deadline.hasExpired()) return false;
    waitForEvents(10);
  }
  return true;
}
}  // namespace detail

void processEventsFor(std::chrono::milliseconds duration) {
  QDeadlineTimer deadline(duration);
  while (!deadline.hasExpired()) {
    // Sleeps at most 5 ms, and less near the end: with 3 ms left it asks for 3.
    detail::waitForEvents(int(std::clamp<qint64>(deadline.remainingTime(), 0, 5)));
  }
}

void settleServiceCalls(std::chrono::milliseconds timeout) {
  waitUntil([] { return GrpcPendingCall::callsInFlight() == 0; }, timeout);
}
}  // namespace test
