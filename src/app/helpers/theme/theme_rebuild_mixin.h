#pragma once

#include <QPointer>
#include <QWidget>

#include "helpers/theme/theme_customizer.h"

// Mixed into a screen widget that repaints itself on every theme notification (also when only the
// condensed flag changed). The repaint runs after the current event, so a listener never changes the
// listener list while it is being called, and never after the widget is gone.
class ThemeRebuildMixin {
 public:
  ThemeRebuildMixin(const ThemeRebuildMixin&) = delete;
  ThemeRebuildMixin& operator=(const ThemeRebuildMixin&) = delete;

 protected:
  explicit ThemeRebuildMixin(QWidget* self);
  virtual ~ThemeRebuildMixin();

  // Repaints the screen with the current theme and language.
  virtual void onThemeRebuild() = 0;

  void onThemeCustomizerChanged(const ThemeCustomizer& oldState, const ThemeCustomizer& newState);

 private:
  QPointer<QWidget> _self;
  ThemeCustomizer::ListenerId _listener = 0;
};
