#pragma once

// Helpers of the widget tests: the application's look as start-up makes it, theme switches as the
// theme customizer's notification performs them, and windows of a given size.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <chrono>

#include <gtest/gtest.h>

#include "helpers/theme/theme_customizer.h"

class AppModalDialog;
class MyText;
class QWidget;

namespace test {

// Loads the shipped fonts and fills the text styles once, then starts every test light, with no
// theme listeners.
void resetAppearance();

// Switches the theme the way the running application does: the customizer's state, then the palettes
// and the application's look, then the listeners.
void switchTheme(ThemeMode mode);

// Shows a top-level window of the given size and waits until it is exposed.
void showWindow(QWidget* window, QSize size);

// Runs the event loop until the program has gone quiet for `idle`: no event delivered, no answer of the
// service on its way to the interface thread, no one-time timer of a widget due within `limit` (a table
// settling after a resize, a search's delay); at most `limit`. What the program does later than that
// (a timer of seconds) is what a fixed wait of `limit` would not have seen either.
void runUntilIdle(std::chrono::milliseconds limit,
                  std::chrono::milliseconds idle = std::chrono::milliseconds(60));

// A left click at a point of a widget (its centre by default), as press and release.
void click(QWidget* widget, QPoint at = QPoint(-1, -1));

// The modal dialog shown over a window: the newest one still visible. A dialog that has just closed is
// hidden at once but stays a child until its deferred deletion runs, so the first child found may be it.
AppModalDialog* shownDialog(QWidget* window);
// The same among the dialogs of that object name.
AppModalDialog* shownDialog(QWidget* window, const QString& name);

// The contrast of two colours as the accessibility guidelines measure it: 1 (the same) to 21 (black on
// white); alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b);

// Whether the label draws its whole text, uncut, on one line, at least `room` pixels inside `within`
// (a button, a row) on the left and on the right, as laid out now.
::testing::AssertionResult showsWholeText(const MyText* label, const QWidget* within, int room);

}  // namespace test
