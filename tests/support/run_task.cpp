#include "run_task.h"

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
}  // namespace test
