#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The outcome of one awaited task, kept instead of thrown, so that a coroutine can decide what to do
// about a failure outside of any catch block (where it could not co_await). It also keeps `co_return`
// out of try blocks: GCC 12 destroys some locals twice in coroutines that return from inside one.
template <typename T>
struct Attempt {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  std::optional<Stored> value;
  std::exception_ptr error;

  bool failed() const { return static_cast<bool>(error); }
  // The value, or the failure rethrown.
  T take() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
  }
};

template <typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
  Attempt<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome.value.emplace();
    } else {
      outcome.value.emplace(co_await std::move(task));
    }
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

// The same for an operation yet to be started: a failure while starting it counts as its failure too.
template <typename T, typename... Args>
QCoro::Task<Attempt<T>> attempt(std::function<QCoro::Task<T>(Args...)> start, Args... args) {
  Attempt<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await start(std::move(args)...);
      outcome.value.emplace();
    } else {
      outcome.value.emplace(co_await start(std::move(args)...));
    }
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

// The message of a failure: what() of a standard exception, else "unknown error".
inline QString exceptionText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("unknown error");
}

// A finished task answering false: the answer of a callback that has nothing to do.
inline QCoro::Task<bool> falseTask() {
  co_return false;
}

// The task awaited, its answer dropped.
inline QCoro::Task<> discard(QCoro::Task<bool> task) {
  co_await std::move(task);
}
