#include "helpers/theme/theme_customizer.h"

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"

#include <nlohmann/json.hpp>

namespace {
struct State {
  ThemeCustomizer current;
  ThemeCustomizer old;
  std::map<ThemeCustomizer::ListenerId, ThemeCustomizer::Listener> listeners;  // ids grow: map order is registration order
  ThemeCustomizer::ListenerId nextId = 1;
  std::function<void(const ThemeCustomizer&)> rootUpdater;
};

State& state() {
  static State s;
  return s;
}
}  // namespace

ThemeCustomizer& ThemeCustomizer::instance() { return state().current; }
const ThemeCustomizer& ThemeCustomizer::oldInstance() { return state().old; }

void ThemeCustomizer::setTheme(ThemeMode mode) {
  state().old = state().current.clone();
  state().current.themeMode = mode;
  _notify();
}

void ThemeCustomizer::toggleLeftBarCondensed() {
  state().current.leftBarCondensed = !state().current.leftBarCondensed;
  _notify();
}

QCoro::Task<> ThemeCustomizer::changeLanguage(const Language& language) {
  state().old = state().current.clone();
  state().current.currentLanguage = language;
  co_await Translator::changeLanguage(language);
  co_await AppMessageCatalog::instance().changeLanguage(language);
}

void ThemeCustomizer::notify() { _callListeners(); }

ThemeCustomizer::ListenerId ThemeCustomizer::addListener(Listener listener) {
  const ListenerId id = state().nextId++;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void ThemeCustomizer::removeListener(ListenerId id) { state().listeners.erase(id); }

void ThemeCustomizer::setRootUpdater(std::function<void(const ThemeCustomizer&)> updater) {
  state().rootUpdater = std::move(updater);
}

void ThemeCustomizer::_notify() {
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
  if (saved && !saved->trimmed().isEmpty()) {
    const auto json = nlohmann::json::parse(saved->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (json.is_object()) {
      const auto it = json.find("theme");
      if (it != json.end() && it->is_string() && it->get<std::string>() == "dark") {
        fresh.themeMode = ThemeMode::dark;
      }
    }
  }
  state().current = fresh;
}

QString ThemeCustomizer::toString() const {
  return QStringLiteral("ThemeCustomizer{theme: %1}").arg(themeModeName(themeMode));
}

void ThemeCustomizer::resetForTesting() { state() = State{}; }
