#include "helpers/theme/theme_rebuild_mixin.h"

#include <QTimer>

ThemeRebuildMixin::ThemeRebuildMixin(QWidget* self) : _self(self) {
  _listener =
      ThemeCustomizer::addListener([this](const ThemeCustomizer& oldState, const ThemeCustomizer& newState) {
        onThemeCustomizerChanged(oldState, newState);
      });
}

ThemeRebuildMixin::~ThemeRebuildMixin() {
  ThemeCustomizer::removeListener(_listener);
}

void ThemeRebuildMixin::onThemeCustomizerChanged(const ThemeCustomizer&, const ThemeCustomizer&) {
  if (!_self) return;
  // The timer's context is the widget itself: a widget destroyed meanwhile drops the call.
  QTimer::singleShot(0, _self.data(), [this] { onThemeRebuild(); });
}
