#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/task_attempt.h"

namespace launch_detail {
// Writes the one report of a failed root task: "<what> failed: <reason>".
void reportFailure(const QString& what, const std::exception_ptr& failure) noexcept;

template <typename T, typename F>
QCoro::Task<> root(QPointer<QObject> context, bool hadContext, QCoro::Task<T> task, QString what,
                   F followUp) {
  auto running = attempt(std::move(task));
  Attempt<T> outcome = co_await std::move(running);
  if (outcome.failed()) {
    reportFailure(what, outcome.error);
    co_return;
  }
  // The context may have gone while the task ran: its follow-up is dropped.
  if (hadContext && !context) co_return;
  try {
    if constexpr (std::is_void_v<T>) {
      followUp();
    } else {
      followUp(std::move(*outcome.value));
    }
  } catch (...) {
    reportFailure(what, std::current_exception());
  }
}
}  // namespace launch_detail

// Starts work that nobody awaits (a click, a timer tick, a hook) outside a screen controller; inside
// one, MyController::launch owns the work. The task runs to its end even when `context` goes meanwhile
// (a sign-out or a save must finish), but what follows it, `followUp` (given the task's result), runs
// only while `context` is alive. A failure of the task or of the follow-up is reported once, as
// "<what> failed: …", and never leaves the root; the follow-up does not run after a failure.
//
//   launchIn(this, loadVersions(), "about program", [this](AboutInfo info) { show(info); });
//
// The task is made before the call (as an argument): name it first when it comes from a lambda, since
// GCC 12 destroys a lambda temporary inside a coroutine call twice.
template <typename T, typename F>
void launchIn(QObject* context, QCoro::Task<T> task, QString what, F followUp) {
  launch_detail::root<T, F>(QPointer<QObject>(context), context != nullptr, std::move(task), std::move(what),
                            std::move(followUp));
}

// The same without a follow-up: the task's result, if any, is not used.
template <typename T>
void launchIn(QObject* context, QCoro::Task<T> task, QString what) {
  if constexpr (std::is_void_v<T>) {
    launchIn(context, std::move(task), std::move(what), [] {});
  } else {
    launchIn(context, std::move(task), std::move(what), [](T) {});
  }
}
