#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

#include "helpers/theme/theme_customizer.h"

// Thrown into a controller's work when it resumes after the controller was closed; the work's root
// (MyController::launch) swallows it, so the rest of the work never runs.
struct ControllerClosed : std::exception {
  const char* what() const noexcept override { return "controller closed"; }
};

// The base of every screen controller. It holds the screen's state, repaints named parts of the
// screen by update id, repaints everything and calls onThemeChanged() when the theme or the language
// changes, and owns its asynchronous work: work that resumes after the controller closed stops there.
class MyController : public QObject {
  Q_OBJECT
 public:
  explicit MyController(QObject* parent = nullptr);
  ~MyController() override;

  // A part of the view that rebuilds itself on update(): with an id, on updates naming it and on full
  // updates; without one (an empty id), on every update. The subscription ends with the part.
  void subscribe(QObject* part, const QString& id, std::function<void()> rebuild);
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
  template <typename T>
  QCoro::Task<T> guard(QCoro::Task<T> step) {
    QPointer<MyController> self(this);
    if constexpr (std::is_void_v<T>) {
      co_await std::move(step);
      if (!self || self->_closed) throw ControllerClosed();
    } else {
      T value = co_await std::move(step);
      if (!self || self->_closed) throw ControllerClosed();
      co_return value;
    }
  }

  // Throws ControllerClosed when the controller is closed (for checks after other awaits).
  void ensureOpen() const;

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
