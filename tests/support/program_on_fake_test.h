#pragma once

// The program itself (appMain, its own start-up) in a window of the test, against the fake back end:
// the fake service, the process wired to it as SessionHarness wires it (preferences in a file of the
// test's own, tokens in a secure store in memory), and a 1280 x 800 main window for the program,
// shown. The program speaks the language of the platform locale the test gives, as no choice of
// language is saved; the fake serves the demo data (`seed`) when the test asks for it. For the tests on
// a real (virtual) display that drive and photograph what the program shows, and the end-to-end runs
// (EndToEndTest).
//
//   class UnitsDisplayTest : public test::ProgramOnFakeTest {
//    protected:
//     UnitsDisplayTest() : ProgramOnFakeTest({.locale = QStringLiteral("ru-RU"), .demo = true}) {}
//   };
//   TEST_F(UnitsDisplayTest, ...) {
//     QWidget* page = openDemoWorkspaceRoute(QStringLiteral("/app/ws/units"));
//     ...
//   }
//
// A parameterised test derives from it and ::testing::WithParamInterface<…>, as EndToEndTest does.

#include <QMainWindow>
#include <QString>

#include <gtest/gtest.h>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "session_harness.h"

class QWidget;

namespace test {

// How the program of a ProgramOnFakeTest starts.
struct ProgramStart {
  // The platform's preferred locale: the program's language.
  QString locale = QStringLiteral("en-US");
  // The demo data in the fake service, as `scripts/run --demo` serves it.
  bool demo = false;
};

class ProgramOnFakeTest : public ::testing::Test {
 protected:
  explicit ProgramOnFakeTest(ProgramStart start = {});
  void SetUp() override;
  void TearDown() override;

  // Runs the program's start-up in `window` until its first screen is up.
  void startProgram();
  // Starts the program and signs `account` in through the service (not the sign-in screen).
  void startSignedIn(const DemoAccount& account);
  // Starts the program, signs `account` in and opens `route`. Returns the page the route shows, or
  // nullptr when it did not open in time (the failure is reported to the running test).
  QWidget* openDemoRouteAs(const DemoAccount& account, const QString& route);
  // Starts the program, signs the demo's member in, enters the demo workspace and opens `route` there.
  // Returns the page as above.
  QWidget* openDemoWorkspaceRoute(const QString& route);

  FakeBackend backend;
  SessionHarness session{backend};
  // The demo's accounts and workspace, when the fake serves the demo data.
  DemoSeed seed;
  QMainWindow* window = new QMainWindow();

 private:
  ProgramStart _start;
};

}  // namespace test
