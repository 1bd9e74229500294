#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <vector>

namespace test {

// Holds coroutines at `wait()` until the test opens the gate, so that a test can line up callers
// while an operation is in flight. Once open, `wait()` passes straight through.
class TaskGate {
 public:
  QCoro::Task<> wait() { co_await Awaiter{this}; }

  // Resumes every waiting coroutine, in the order they arrived.
  void open() {
    _open = true;
    std::vector<std::coroutine_handle<>> waiting;
    waiting.swap(_waiting);
    for (auto handle : waiting) handle.resume();
  }

  bool isOpen() const { return _open; }
  int waitingCount() const { return static_cast<int>(_waiting.size()); }

 private:
  struct Awaiter {
    TaskGate* gate;
    bool await_ready() const noexcept { return gate->_open; }
    void await_suspend(std::coroutine_handle<> handle) { gate->_waiting.push_back(handle); }
    void await_resume() const noexcept {}
  };

  bool _open = false;
  std::vector<std::coroutine_handle<>> _waiting;
};

}  // namespace test
