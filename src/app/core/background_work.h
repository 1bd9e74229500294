#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/task_attempt.h"

// Runs a pure function on the thread pool and resumes the awaiting coroutine on its own thread with
// the function's value, or rethrows its failure there. The function must not touch widgets or any
// object of the UI thread: it gets what it needs by value.
template <typename F, typename T = std::invoke_result_t<F>>
QCoro::Task<T> runInBackground(F work) {
  static_assert(!std::is_void_v<T>, "runInBackground needs a value");
  auto job = [work = std::move(work)]() mutable {
    Attempt<T> outcome;
    try {
      outcome.value.emplace(work());
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  };
  QFuture<Attempt<T>> future = QtConcurrent::run(std::move(job));
  Attempt<T> outcome = co_await future;
  if (outcome.error) std::rethrow_exception(outcome.error);
  T value = std::move(*outcome.value);
  co_return value;
}
