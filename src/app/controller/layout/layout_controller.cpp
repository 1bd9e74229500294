#include "controller/layout/layout_controller.h"

#include <QPointer>

#include "helpers/theme/theme_customizer.h"

namespace {
QPointer<LayoutController>& current() {
  static QPointer<LayoutController> controller;
  return controller;
}
}  // namespace

LayoutController::LayoutController(QObject* parent) : QObject(parent) {
  if (!current()) current() = this;
  _listener =
      ThemeCustomizer::addListener([self = QPointer<LayoutController>(this)](const auto&, const auto&) {
        if (self) emit self->themeChanged();
      });
}

LayoutController::~LayoutController() {
  ThemeCustomizer::removeListener(_listener);
}

LayoutController* LayoutController::registered() {
  return current();
}
