#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

class Language;
class ThemeCustomizer;

// The one application-wide change notifier: a language change and a theme update go through it, and
// every notification rebuilds the root view.
class AppNotifier : public QObject {
  Q_OBJECT
 public:
  // The instance the root view created; null before the root view exists.
  static AppNotifier* instance();

  explicit AppNotifier(QObject* parent = nullptr);
  ~AppNotifier() override;

  // Loads the language's translations and messages, makes it the application's locale, saves it,
  // sends it to push registration, then notifies.
  QCoro::Task<> changeLanguage(Language language);
  // Recomputes the theme from the customizer's mode, notifies, and saves the customizer.
  void updateTheme(const ThemeCustomizer& customizer);

 signals:
  void changed();
};
