#pragma once

// What the tests of the program on a real (virtual) display share beside their fixture
// (ProgramOnFakeTest): a route opened in the running program, and photographs of the window for
// $ZENMOR_SCREENSHOT_DIR.

#include <QString>

class QWidget;

namespace test {

// Opens a route in the running program. Returns the page the route shows, or nullptr when it did not
// open in time (the failure is reported to the running test).
QWidget* openRouteOnScreen(const QString& route);

// Saves the window as `name` in $ZENMOR_SCREENSHOT_DIR (nothing when it is not set), with the dialogs
// and menus open over it drawn where they stand: they are windows of their own, and a display without
// a compositor would show black behind them.
void saveWindowShot(QWidget* window, const QString& name);

}  // namespace test
