#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/task_attempt.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/repaint_source.h"

// Thrown into a controller's work when it resumes after the controller was closed; the work's root
// (MyController::launch) swallows it, so the rest of the work never runs.
struct ControllerClosed : std::exception {
  const char* what() const noexcept override { return "controller closed"; }
};

// The base of every screen controller. It holds the screen's state, repaints named parts of the
// screen by update id, repaints everything and calls onThemeChanged() when the theme or the language
// changes, and owns its asynchronous work: work that resumes after the controller closed stops there.
class MyController : public QObject, public RepaintSource {
  Q_OBJECT
 public:
  explicit MyController(QObject* parent = nullptr);
  ~MyController() override;

  // A part of the view that rebuilds itself on update(): with an id, on updates naming it and on full
  // updates; without one (an empty id), on every update. The subscription ends with the part.
  void subscribe(QObject* part, const QString& id, std::function<void()> rebuild) override;
  // Repaints the parts with these ids; every part when no id is given.
  void update(const QStringList& ids = {});

  // Derived texts or colours follow the new theme or language here.
  virtual void onThemeChanged() {}

  // The route closed: the theme listener goes, parts stop repainting, and pending work stops at its
  // next resumption. Idempotent; also done on destruction.
  void close();
  bool isClosed() const { return _closed; }

  // Starts work owned by this controller. Its failures are logged and never leave it; work that
  // meets a closed controller (see guard) ends quietly.
  void launch(QCoro::Task<> work);

  // Awaits a step of the controller's work and, once it is done, throws ControllerClosed when the
  // controller was closed or deleted meanwhile. Await every step through it.
  // A step that failed after the controller closed ends the work the same way: its failure must not
  // reach handlers of a screen that is gone.
  template <typename T>
  QCoro::Task<T> guard(QCoro::Task<T> step) {
    QPointer<MyController> self(this);
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
      try {
        co_await std::move(step);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!self || self->_closed) throw ControllerClosed();
      if (failure) std::rethrow_exception(failure);
    } else {
      std::optional<T> value;
      try {
        value.emplace(co_await std::move(step));
      } catch (...) {
        failure = std::current_exception();
      }
      if (!self || self->_closed) throw ControllerClosed();
      if (failure) std::rethrow_exception(failure);
      co_return std::move(*value);
    }
  }

  // Awaits a step through guard() and keeps what it threw instead of throwing it. A closed
  // controller still ends the work.
  template <typename T>
  QCoro::Task<Attempt<T>> settle(QCoro::Task<T> step) {
    auto guarded = attempt(guard(std::move(step)));
    Attempt<T> outcome = co_await std::move(guarded);
    if (outcome.failed()) rethrowIfClosed(outcome.error);
    co_return outcome;
  }
  // The same with the step's value dropped: only whether and what it threw.
  template <typename T>
  QCoro::Task<Attempt<void>> failureOf(QCoro::Task<T> step) {
    auto settling = settle(std::move(step));
    const Attempt<T> outcome = co_await std::move(settling);
    Attempt<void> failure;
    failure.error = outcome.error;
    if (!failure.failed()) failure.value.emplace();
    co_return failure;
  }

  // Keeps a flag of the screen set while work runs: sets it and repaints the part `id` now, and
  // clears it and repaints the part again when the scope ends, however the work ends, unless the
  // controller has gone by then.
  class BusyScope {
   public:
    BusyScope(MyController* controller, bool& flag, QString id);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    QPointer<MyController> _controller;
    bool& _flag;
    QString _id;
  };
  [[nodiscard]] BusyScope busyWhile(bool& flag, QString id) { return BusyScope(this, flag, std::move(id)); }

  // Throws ControllerClosed when the controller is closed (for checks after other awaits).
  void ensureOpen() const;
  // Rethrows `error` when it is ControllerClosed; any other failure is left to the caller.
  static void rethrowIfClosed(const std::exception_ptr& error);

 signals:
  void closed();

 private:
  struct Part {
    QPointer<QObject> owner;
    QString id;
    std::function<void()> rebuild;
  };

  void onThemeCustomizer(const ThemeCustomizer& oldState, const ThemeCustomizer& newState);

  std::vector<Part> _parts;
  ThemeCustomizer::ListenerId _listener = 0;
  bool _closed = false;
};
