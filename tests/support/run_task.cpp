#include "run_task.h"

#include "api/pb/grpc_unary_call.h"

namespace test {
namespace detail {
bool spinUntil(const bool& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!done) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}
}  // namespace detail

void processEventsFor(std::chrono::milliseconds duration) {
  QDeadlineTimer deadline(duration);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
}

void settleServiceCalls(std::chrono::milliseconds timeout) {
  waitUntil([] { return GrpcPendingCall::callsInFlight() == 0; }, timeout);
}
}  // namespace test
