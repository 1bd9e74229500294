#include "helpers/theme/theme_customizer.h"

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"

#include "data/api_exception.h"
#include "helpers/services/localizations/qt_translations.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/storage/json_decoder.h"
#include "helpers/services/storage/local_storage.h"
#include "utils/russian_org_validators.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <coroutine>
#include <deque>

namespace {
// A first-come, first-served turn for asynchronous steps that must not overlap.
class SerialQueue {
 public:
  struct Turn {
    SerialQueue& queue;
    bool await_ready() {
      if (queue._busy) return false;
      queue._busy = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { queue._waiters.push_back(waiter); }
    void await_resume() {}
  };

  // Hands the turn on when the holder's scope ends, also by an exception.
  class Releaser {
   public:
    explicit Releaser(SerialQueue& queue) : _queue(queue) {}
    ~Releaser() { _queue.release(); }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

   private:
    SerialQueue& _queue;
  };

  Turn acquire() { return Turn{*this}; }

  void release() {
    if (_waiters.empty()) {
      _busy = false;
      return;
    }
    // The turn passes straight to the next waiter, which resumes from the event loop rather than
    // inside the frame of the one that is finishing.
    const std::coroutine_handle<> next = _waiters.front();
    _waiters.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
  }

 private:
  bool _busy = false;
  std::deque<std::coroutine_handle<>> _waiters;
};

SerialQueue& languageLoads() {
  static SerialQueue queue;
  return queue;
}

struct State {
  ThemeCustomizer current;
  ThemeCustomizer old;
  std::map<ThemeCustomizer::ListenerId, ThemeCustomizer::Listener>
      listeners;  // ids grow: map order is registration order
  ThemeCustomizer::ListenerId nextId = 1;
  std::function<void(const ThemeCustomizer&)> rootUpdater;
};

State& state() {
  // The service's error texts follow the UI language held here.
  static State s = [] {
    setAppErrorLanguageSource([] { return ThemeCustomizer::instance().currentLanguage.code(); });
    // So do the error texts of the organisation fields.
    RussianOrgValidators::setTextSource([](const QString& key) { return Translator::translate(key); });
    return State{};
  }();
  return s;
}
}  // namespace

ThemeCustomizer& ThemeCustomizer::instance() {
  return state().current;
}
const ThemeCustomizer& ThemeCustomizer::oldInstance() {
  return state().old;
}

void ThemeCustomizer::setTheme(ThemeMode mode) {
  state().old = state().current.clone();
  state().current.themeMode = mode;
  _notify();
}

void ThemeCustomizer::toggleLeftBarCondensed() {
  state().current.leftBarCondensed = !state().current.leftBarCondensed;
  _notify();
}

QCoro::Task<> ThemeCustomizer::changeLanguage(const Language& languageRef) {
  const Language language = languageRef;  // the caller's object may be gone after the first suspension
  state().old = state().current.clone();
  state().current.currentLanguage = language;

  // Loads run one at a time, in call order: after quick switches both the translations and the catalogs
  // end in the language chosen last, never in a slower earlier one.
  co_await languageLoads().acquire();
  const SerialQueue::Releaser releaser(languageLoads());
  co_await Translator::changeLanguage(language);
  co_await AppMessageCatalog::instance().changeLanguage(language);
  // Qt's own texts last: installing them makes every widget take the new language at once.
  QtTranslations::apply(language);
}

void ThemeCustomizer::notify() {
  _callListeners();
}

ThemeCustomizer::ListenerId ThemeCustomizer::addListener(Listener listener) {
  const ListenerId id = state().nextId++;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void ThemeCustomizer::removeListener(ListenerId id) {
  state().listeners.erase(id);
}

void ThemeCustomizer::setRootUpdater(std::function<void(const ThemeCustomizer&)> updater) {
  state().rootUpdater = std::move(updater);
}

void ThemeCustomizer::_notify() {
  // 1. palettes of the layout parts, 2. the toolkit theme and the kit's widgets, 3. the root view (which
  // also saves the choice), 4. everyone else.
  AdminTheme::setTheme(state().current.themeMode);
  AppStyle::changeMyTheme(state().current.themeMode);
  if (state().rootUpdater) state().rootUpdater(state().current);
  _callListeners();
}

void ThemeCustomizer::_callListeners() {
  // A listener may close its owner and so remove listeners while we iterate: call a snapshot, and skip
  // the ones removed meanwhile.
  std::vector<ListenerId> ids;
  ids.reserve(state().listeners.size());
  for (const auto& [id, _] : state().listeners) ids.push_back(id);
  for (ListenerId id : ids) {
    auto it = state().listeners.find(id);
    if (it == state().listeners.end()) continue;
    Listener listener = it->second;  // a copy: the listener may remove itself
    listener(state().old, state().current);
  }
}

QString ThemeCustomizer::themeModeName(ThemeMode mode) {
  return mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QString ThemeCustomizer::toJSON() const {
  nlohmann::ordered_json json{{"theme", themeModeName(themeMode).toStdString()}};
  return QString::fromStdString(json.dump());
}

void ThemeCustomizer::fromJSON(const std::optional<QString>& saved) {
  ThemeCustomizer fresh;
  // Text that is not a JSON object (never written by the client itself) decodes to nothing: light.
  if (saved && !saved->trimmed().isEmpty()) {
    fresh.themeMode =
        JSONDecoder(*saved).getEnum(QStringLiteral("theme"), {ThemeMode::light, ThemeMode::dark},
                                    &ThemeCustomizer::themeModeName, ThemeMode::light);
  }
  state().current = fresh;
}

void ThemeCustomizer::restoreSaved() {
  fromJSON(LocalStorage::getCustomizer());
}

QCoro::Task<bool> ThemeCustomizer::save(ThemeCustomizer customizer) {
  co_return co_await LocalStorage::setCustomizer(customizer.toJSON());
}

QString ThemeCustomizer::toString() const {
  return QStringLiteral("ThemeCustomizer{theme: %1}").arg(themeModeName(themeMode));
}

void ThemeCustomizer::resetForTesting() {
  state() = State{};
}
