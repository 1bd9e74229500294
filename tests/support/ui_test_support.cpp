/*
 * Puts the application's look into a known state, drives widgets as a user would, waits for the
 * program to settle and measures what is drawn. resetAppearance installs the updater through which
 * a later switchTheme reaches the palettes and the look, so it has to run first. The wait in
 * runUntilIdle combines three signs of activity: events delivered, service calls in flight and
 * widget timers about to fire.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "api/pb/grpc_unary_call.h"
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
  // Applied directly as well, so the look left by the previous test is replaced even when no theme
  // change is notified.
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

namespace {

// Counts the events the application delivers, but those of one object (the wait's own wake-up timer).
class EventCounter : public QObject {
 public:
  // Installed on the application object, the filter sees events on their way to any object of the
  // main thread. The destructor uses the application again, so a counter must not outlive it.
  explicit EventCounter(const QObject* own) : _own(own) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  EventCounter(const EventCounter&) = delete;
  EventCounter& operator=(const EventCounter&) = delete;
  int count() const { return _count; }

 protected:
  bool eventFilter(QObject* watched, QEvent*) override {
    if (watched != _own) ++_count;
    // False passes the event on to its receiver, so counting does not change what the program
    // does.
    return false;
  }

 private:
  const QObject* _own;
  int _count = 0;
};

// Whether a widget's one-time timer is due within `within`.
bool timerDueWithin(std::chrono::milliseconds within) {
  // Repeating timers are left out, since one that keeps restarting would never let the wait end
  // early. The wake timer of runUntilIdle has no parent widget, so it is not found here either.
  for (QWidget* top : QApplication::topLevelWidgets())
    for (const QTimer* timer : top->findChildren<QTimer*>())
      if (timer->isActive() && timer->isSingleShot() && timer->remainingTime() <= within.count()) return true;
  return false;
}

}  // namespace

void runUntilIdle(std::chrono::milliseconds limit, std::chrono::milliseconds idle) {
  QTimer wake;
  wake.setSingleShot(true);
  const EventCounter events(&wake);
  const QDeadlineTimer deadline(limit);
  QElapsedTimer quiet;
  quiet.start();
  int seen = events.count();
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // WaitForMoreEvents blocks until something arrives; this timer ends the block after about 5
    // ms, so the deadline and the quiet period are checked even when nothing else happens.
    wake.start(5);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The timer horizon shrinks with the deadline. With a limit of 1000 ms and 400 ms gone, a
    // timer due in 500 ms restarts the quiet period, while one due in 700 ms is ignored because it
    // could not fire in time.
    if (events.count() != seen || GrpcPendingCall::callsInFlight() > 0 ||
        timerDueWithin(std::chrono::milliseconds(deadline.remainingTime()))) {
      seen = events.count();
      quiet.restart();
    } else if (quiet.elapsed() >= idle.count()) {
      return;
    }
  }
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
  // Children are listed in the order they were added or last raised, so walking from the end meets
  // the newest dialog first.
  for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it) {
    if ((*it)->isVisible()) return *it;
  }
  return nullptr;
}

namespace {
double relativeLuminance(const QColor& color) {
  // Undoes the sRGB curve of a channel in 0..1, so that the weighted sum is linear in light: 0.5
  // becomes about 0.214. The weights add up to 1, which gives white 1 and black 0.
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. Black on white
  // gives (1 + 0.05) / (0 + 0.05) = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

::testing::AssertionResult showsWholeText(const MyText* label, const QWidget* within, int room) {
  if (!label || !within) return ::testing::AssertionFailure() << "no label";
  const QString text = label->displayText();
  const qreal natural = QFontMetricsF(label->textStyle().font).horizontalAdvance(text);
  // Comparing with a list of exactly one line rejects both an ellipsis and a wrapped text.
  if (label->visibleLines() != QStringList{text})
    return ::testing::AssertionFailure()
           << "\"" << text.toStdString() << "\" is drawn as \""
           << label->visibleLines().join(QStringLiteral(" / ")).toStdString() << "\"";
  // mapTo needs `within` to be an ancestor of the label.
  const QPoint at = label->mapTo(within, QPoint(0, 0));
  const Qt::Alignment align = label->options().textAlign;
  qreal left = at.x();
  // The free width is split by alignment. A centred text 60 wide in a label 100 wide at x = 20
  // spans 40..100; in a widget 120 wide that passes with a room of 16 (limit 104) and fails with
  // 24 (limit 96).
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
