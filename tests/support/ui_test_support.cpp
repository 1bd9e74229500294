#include "ui_test_support.h"

#include <QTest>
#include <QWidget>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/widgets/app_modal_dialog.h"

namespace test {

void resetAppearance() {
  static bool initialised = false;
  ThemeCustomizer::resetForTesting();
  if (!initialised) {
    AppStyle::init();
    initialised = true;
  }
  // The shell's wiring: palettes and look follow the mode before any listener runs.
  ThemeCustomizer::setRootUpdater([](const ThemeCustomizer&) {
    AdminTheme::setTheme();
    AppStyle::changeMyTheme();
  });
  AdminTheme::setTheme();
  AppStyle::changeMyTheme();
}

void switchTheme(ThemeMode mode) {
  ThemeCustomizer::setTheme(mode);
}

void showWindow(QWidget* window, QSize size) {
  window->resize(size);
  window->show();
  if (!QTest::qWaitForWindowExposed(window))
    qWarning("window %s was not exposed", qPrintable(window->objectName()));
}

void click(QWidget* widget, QPoint at) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

AppModalDialog* shownDialog(QWidget* window) {
  return shownDialog(window, QString());
}

AppModalDialog* shownDialog(QWidget* window, const QString& name) {
  const QList<AppModalDialog*> dialogs =
      name.isNull() ? window->findChildren<AppModalDialog*>() : window->findChildren<AppModalDialog*>(name);
  for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it) {
    if ((*it)->isVisible()) return *it;
  }
  return nullptr;
}

}  // namespace test
