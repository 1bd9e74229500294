#pragma once

#include <QHash>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Shared results for work that must run once however many callers need it at the same moment
// (token renewal, session expiry, one download per avatar). The first caller starts the operation;
// every caller that arrives while it runs joins it, and all of them receive the same result or the
// same exception. Everything runs on the UI thread's event loop, so there are no locks.
//
// The start function is called once, at once, and is kept alive until its task has finished, so a
// coroutine lambda may capture what it needs by value.

namespace single_flight_detail {

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The outcome of one operation, awaited by any number of coroutines.
template <typename T>
class Flight {
 public:
  bool finished() const { return _finished; }

  void finish(std::optional<Stored<T>> value, std::exception_ptr error) {
    _value = std::move(value);
    _error = std::move(error);
    _finished = true;
    // Whoever tracks the running operation forgets it before the waiters go on, so that a waiter
    // which needs another run starts a new one instead of joining this finished one.
    if (_onFinished) std::exchange(_onFinished, nullptr)();
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(_waiters);
    for (auto handle : waiters) handle.resume();
  }

  void setOnFinished(std::function<void()> callback) { _onFinished = std::move(callback); }

  struct Awaiter {
    std::shared_ptr<Flight> flight;
    bool await_ready() const noexcept { return flight->_finished; }
    void await_suspend(std::coroutine_handle<> handle) { flight->_waiters.push_back(handle); }
    T await_resume() const {
      if (flight->_error) std::rethrow_exception(flight->_error);
      if constexpr (!std::is_void_v<T>) return *flight->_value;
    }
  };

 private:
  bool _finished = false;
  std::optional<Stored<T>> _value;
  std::exception_ptr _error;
  std::vector<std::coroutine_handle<>> _waiters;
  std::function<void()> _onFinished;
};

// The root task of a flight: it catches everything, so nothing escapes an unawaited task.
template <typename T, typename Start>
QCoro::Task<> drive(std::shared_ptr<Flight<T>> flight, Start start) {
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await start();
      value.emplace();
    } else {
      value.emplace(co_await start());
    }
  } catch (...) {
    error = std::current_exception();
  }
  flight->finish(std::move(value), std::move(error));
}

template <typename T>
QCoro::Task<T> awaitFlight(std::shared_ptr<Flight<T>> flight) {
  // A named awaiter: GCC 12 frees a braced temporary of a co_await expression twice.
  typename Flight<T>::Awaiter awaiter{std::move(flight)};
  co_return co_await awaiter;
}

template <typename T, typename Start>
std::shared_ptr<Flight<T>> launch(Start&& start, std::function<void()> onFinished) {
  auto flight = std::make_shared<Flight<T>>();
  flight->setOnFinished(std::move(onFinished));
  drive<T>(flight, std::forward<Start>(start));
  return flight;
}

}  // namespace single_flight_detail

// One operation at a time. `run` starts it unless one is running, and every caller gets its outcome.
template <typename T>
class SingleFlight {
 public:
  bool isRunning() const { return _running && !_running->finished(); }

  // Joins the running operation, or starts one with `start` (a callable returning QCoro::Task<T>).
  template <typename Start>
  QCoro::Task<T> run(Start&& start) {
    if (!isRunning()) {
      _running = single_flight_detail::launch<T>(std::forward<Start>(start), nullptr);
      // A task that finished without suspending is already done: nothing stays remembered.
      if (_running->finished()) return single_flight_detail::awaitFlight<T>(std::exchange(_running, nullptr));
    }
    return single_flight_detail::awaitFlight<T>(_running);
  }

  // Waits for the running operation; throws std::logic_error when none runs.
  QCoro::Task<T> join() {
    if (!isRunning()) throw std::logic_error("SingleFlight::join without a running operation");
    return single_flight_detail::awaitFlight<T>(_running);
  }

 private:
  std::shared_ptr<single_flight_detail::Flight<T>> _running;
};

// One operation per key at a time; operations of different keys run side by side.
template <typename Key, typename T>
class KeyedSingleFlight {
 public:
  bool isRunning(const Key& key) const { return _running->contains(key); }
  qsizetype runningCount() const { return _running->size(); }

  template <typename Start>
  QCoro::Task<T> run(const Key& key, Start&& start) {
    if (auto it = _running->constFind(key); it != _running->constEnd()) {
      return single_flight_detail::awaitFlight<T>(*it);
    }
    // The map outlives neither this object nor the flight: a flight that ends after its owner is
    // gone finds nothing to forget.
    std::weak_ptr<Map> map = _running;
    auto flight = std::make_shared<std::weak_ptr<single_flight_detail::Flight<T>>>();
    auto started = single_flight_detail::launch<T>(std::forward<Start>(start), [map, key, flight] {
      auto running = map.lock();
      if (!running) return;
      auto it = running->find(key);
      if (it != running->end() && it->get() == flight->lock().get()) running->erase(it);
    });
    if (!started->finished()) {
      *flight = started;
      _running->insert(key, started);
    }
    return single_flight_detail::awaitFlight<T>(std::move(started));
  }

 private:
  using Map = QHash<Key, std::shared_ptr<single_flight_detail::Flight<T>>>;
  std::shared_ptr<Map> _running = std::make_shared<Map>();
};
