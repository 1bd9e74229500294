/*
 * Implements the shared life of screen controllers: parts subscribe rebuild callbacks, update()
 * runs the matching ones, and a theme listener triggers a full update. Closing is final: it sets
 * one flag that update(), the theme handler and guarded work check. Launched work runs under a
 * root coroutine that absorbs its exceptions.
 */
#include "controller/my_controller.h"

#include "core/dev_log.h"

namespace {
QCoro::Task<> ownedRoot(QCoro::Task<> work, QPointer<MyController> owner) {
  try {
    co_await std::move(work);
  } catch (const ControllerClosed&) {
    // The screen closed while this ran: nothing more to do.
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "unhandled failure in"
                          << (owner ? owner->metaObject()->className() : "a closed screen") << ":"
                          << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "unhandled failure in"
                          << (owner ? owner->metaObject()->className() : "a closed screen");
  }
}
}  // namespace

MyController::MyController(QObject* parent) : QObject(parent) {
  _listener =
      ThemeCustomizer::addListener([this](const ThemeCustomizer& oldState, const ThemeCustomizer& newState) {
        onThemeCustomizer(oldState, newState);
      });
}

MyController::~MyController() {
  close();
}

void MyController::onThemeCustomizer(const ThemeCustomizer& oldState, const ThemeCustomizer& newState) {
  if (_closed) return;
  // Other theme settings may change without a repaint; only the mode and the language count here.
  if (oldState.themeMode == newState.themeMode &&
      oldState.currentLanguage.languageName() == newState.currentLanguage.languageName()) {
    return;
  }
  update();
  onThemeChanged();
}

void MyController::subscribe(QObject* part, const QString& id, std::function<void()> rebuild) {
  if (!part || !rebuild) return;
  _parts.push_back({part, id, std::move(rebuild)});
}

void MyController::update(const QStringList& ids) {
  if (_closed) return;
  // Drop the parts that are gone, then rebuild from a snapshot: a rebuild may subscribe new parts.
  std::erase_if(_parts, [](const Part& p) { return !p.owner; });
  std::vector<Part> targets;
  for (const Part& part : _parts) {
    // With parts "a", "b" and one without an id, update({"a"}) rebuilds "a" and the one without an
    // id.
    if (ids.isEmpty() || part.id.isEmpty() || ids.contains(part.id)) targets.push_back(part);
  }
  for (const Part& part : targets) {
    // A rebuild can close the controller or delete a later part, so both are checked before each
    // call.
    if (_closed) return;
    if (part.owner) part.rebuild();
  }
}

void MyController::close() {
  if (_closed) return;
  // Set before the signal, so a slot that calls close() or update() returns at once.
  _closed = true;
  ThemeCustomizer::removeListener(_listener);
  _parts.clear();
  emit closed();
}

void MyController::ensureOpen() const {
  if (_closed) throw ControllerClosed();
}

MyController::BusyScope::BusyScope(MyController* controller, bool& flag, QString id)
    : _controller(controller), _flag(flag), _id(std::move(id)) {
  _flag = true;
  _controller->update({_id});
}

MyController::BusyScope::~BusyScope() {
  // The flag is the controller's own: it is gone with it.
  if (!_controller) return;
  _flag = false;
  _controller->update({_id});
}

void MyController::launch(QCoro::Task<> work) {
  // A QCoro task starts at once and runs on after its Task object is dropped, so nothing has to
  // hold the root.
  ownedRoot(std::move(work), this);
}

void MyController::rethrowIfClosed(const std::exception_ptr& error) {
  try {
    // Rethrowing reveals the stored type; `error` must not be null, which settle() ensures by
    // checking failed() first.
    std::rethrow_exception(error);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
  }
}
