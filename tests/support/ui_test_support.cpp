#include "ui_test_support.h"

#include <QTest>
#include <QWidget>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace test {

void resetAppearance() {
  static bool initialised = false;
  ThemeCustomizer::resetForTesting();
  if (!initialised) {
    AppStyle::init(ThemeCustomizer::instance().themeMode);
    initialised = true;
  }
  // The shell's wiring: palettes and look follow the mode before any listener runs.
  ThemeCustomizer::setRootUpdater([](const ThemeCustomizer& state) {
    AdminTheme::setTheme(state.themeMode);
    AppStyle::changeMyTheme(state.themeMode);
  });
  AdminTheme::setTheme(ThemeCustomizer::instance().themeMode);
  AppStyle::changeMyTheme(ThemeCustomizer::instance().themeMode);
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

namespace {
double relativeLuminance(const QColor& color) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

::testing::AssertionResult showsWholeText(const MyText* label, const QWidget* within, int room) {
  if (!label || !within) return ::testing::AssertionFailure() << "no label";
  const QString text = label->displayText();
  const qreal natural = QFontMetricsF(label->textStyle().font).horizontalAdvance(text);
  if (label->visibleLines() != QStringList{text})
    return ::testing::AssertionFailure()
           << "\"" << text.toStdString() << "\" is drawn as \""
           << label->visibleLines().join(QStringLiteral(" / ")).toStdString() << "\"";
  const QPoint at = label->mapTo(within, QPoint(0, 0));
  const Qt::Alignment align = label->options().textAlign;
  qreal left = at.x();
  if (align & Qt::AlignHCenter) left += (label->width() - natural) / 2;
  if (align & Qt::AlignRight) left += label->width() - natural;
  const qreal right = left + natural;
  // The label's own box cuts what lies beyond it.
  const qreal drawnRight = qMin(right, qreal(at.x() + label->width()));
  if (left < room || right > within->width() - room || drawnRight < right)
    return ::testing::AssertionFailure()
           << "\"" << text.toStdString() << "\" spans " << left << ".." << right << " (its box ends at "
           << at.x() + label->width() << ") in a widget " << within->width() << " wide, wanting " << room
           << " on each side";
  return ::testing::AssertionSuccess();
}

}  // namespace test
