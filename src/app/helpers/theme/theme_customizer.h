#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>

#include "helpers/services/localizations/language.h"
#include "helpers/theme/theme_mode.h"

// The user's UI choices: language, theme mode and the condensed left bar. One process-wide state;
// everything that follows the choice listens to it.
class ThemeCustomizer {
 public:
  using Listener = std::function<void(const ThemeCustomizer& oldState, const ThemeCustomizer& newState)>;
  using ListenerId = int;

  Language currentLanguage = Language::english();
  ThemeMode themeMode = ThemeMode::light;
  bool leftBarCondensed = false;

  // The current state, and a copy of the state before the last recorded change.
  static ThemeCustomizer& instance();
  static const ThemeCustomizer& oldInstance();

  // Records the old state, sets the mode and notifies (palettes, root view, saving, listeners).
  static void setTheme(ThemeMode mode);
  // Flips the condensed flag and notifies without recording the old state first.
  static void toggleLeftBarCondensed();
  // Records the old state, sets the language, then switches translations and message catalogs.
  // Does not notify: the language selectors call notify() when the change has completed.
  static QCoro::Task<> changeLanguage(const Language& language);
  // Calls every listener, in registration order, with (oldInstance, instance).
  static void notify();

  static ListenerId addListener(Listener listener);
  static void removeListener(ListenerId id);

  // Hook of the root view: repaints it and saves the theme; set once the root view exists.
  static void setRootUpdater(std::function<void(const ThemeCustomizer&)> updater);

  ThemeCustomizer clone() const { return *this; }

  // The saved form, {"theme":"dark"}.
  QString toJSON() const;
  // Makes a default state current; a non-blank saved text gives the theme mode of its "theme"
  // member (names match exactly; anything else gives light).
  static void fromJSON(const std::optional<QString>& saved);
  // Makes the saved state of the preference store current (fromJSON of "theme_customizer"). The
  // store must be open.
  static void restoreSaved();
  // Writes the state's JSON form to the preference store; completes with whether it was written.
  static QCoro::Task<bool> save(ThemeCustomizer customizer);

  // "ThemeCustomizer{theme: dark}"
  QString toString() const;

  static QString themeModeName(ThemeMode mode);

  // Test seam: default state, no listeners, no root updater.
  static void resetForTesting();

 private:
  static void _notify();
  static void _callListeners();
};
