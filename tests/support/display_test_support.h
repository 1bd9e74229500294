#pragma once

// What the tests of the program on a real (virtual) display share: entering the demo workspace as its
// member does, and photographs of the window for $ZENMOR_SCREENSHOT_DIR.

#include <QMainWindow>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "session_harness.h"

class QWidget;

namespace test {

// Starts the program in `window`, signs the demo's member in, enters the demo workspace and opens `route`
// there. Returns the page the route shows, or nullptr when it did not open in time (the failure is
// reported to the running test).
QWidget* openDemoWorkspaceRoute(const DemoSeed& seed, QMainWindow* window, const QString& route);

// Starts the program in `window` and signs `account` in.
void startSignedIn(const DemoAccount& account, QMainWindow* window);

// Starts the program in `window`, signs `account` in and opens `route`. Returns the page as above.
QWidget* openDemoRouteAs(const DemoAccount& account, QMainWindow* window, const QString& route);

// Opens another route in the running program. Returns the page as above.
QWidget* openRouteOnScreen(const QString& route);

// Saves the window as `name` in $ZENMOR_SCREENSHOT_DIR (nothing when it is not set), with the dialogs
// open over it drawn where they stand: they are windows of their own, and a display without a
// compositor would show black behind them.
void saveWindowShot(QWidget* window, const QString& name);

// The display tests' fixture: the fake service with the demo data, the process wired to it, and a
// 1280 x 800 main window for the program, shown. The program speaks the language of `locale`, the
// platform's preferred one: English unless a test asks for another.
class DemoWindowTest : public ::testing::Test {
 protected:
  explicit DemoWindowTest(QString locale = QStringLiteral("en-US")) : _locale(std::move(locale)) {}
  void SetUp() override;
  void TearDown() override { delete window; }

  FakeBackend backend;
  SessionHarness session{backend};
  DemoSeed seed;
  QMainWindow* window = new QMainWindow();

 private:
  QString _locale;
};

}  // namespace test
