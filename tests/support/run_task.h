#pragma once

// Runs a QCoro task to completion on the event loop and hands back its result or rethrows what it
// threw. QCoro's own waitFor never returns when the task throws; use this instead.
// Keep assertions outside coroutines: a failed ASSERT_* inside one returns from the coroutine only.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace test {

struct TaskTimeout : std::runtime_error {
  TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace detail {
// Handles the events that are there, then sleeps until the next one comes or `ms` have passed. (Qt's
// processEvents with a time limit drops WaitForMoreEvents and spins: a test waiting that way kept the
// interface thread busy, which its own CPU figures then counted and which a busy machine missed.)
void waitForEvents(int ms);

template <typename T>
struct Outcome {
  bool done = false;
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      out->value = true;
    } else {
      out->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
}

// Spins the event loop until `done` or the deadline.
bool spinUntil(const bool& done, std::chrono::milliseconds timeout);
}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  // The outcome is shared with the driver: a task that outlives a timeout still has somewhere to write.
  auto out = std::make_shared<detail::Outcome<T>>();
  auto driver = detail::drive(std::move(task), out);
  if (!detail::spinUntil(out->done, timeout)) throw TaskTimeout();
  if (out->error) std::rethrow_exception(out->error);
  if constexpr (!std::is_void_v<T>) return std::move(*out->value);
}

// Processes events for a while (timers, queued calls) without waiting for anything in particular.
void processEventsFor(std::chrono::milliseconds duration);

// Lets every service call in flight come back and its waiting work run, before a test takes the
// program's services down: work resumed afterwards would find its objects gone.
void settleServiceCalls(std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The clock of a "not yet" check on a delayed action, such as a search sent some time after the last
// key. Started just before the last input, it tells whether the delay can still be running: a machine
// that stalled past the delay has really waited that long, and then the check says nothing.
class DelayWindow {
 public:
  explicit DelayWindow(std::chrono::milliseconds delay) : _delay(delay) { _since.start(); }
  void restart() { _since.restart(); }
  bool open() const { return _since.elapsed() < _delay.count(); }

 private:
  std::chrono::milliseconds _delay;
  QElapsedTimer _since;
};

// Runs the event loop until the predicate holds or the timeout passes; returns the predicate.
template <typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QDeadlineTimer deadline(timeout);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    detail::waitForEvents(10);
  }
  return true;
}

}  // namespace test
