/*
 * Runs the real program against the fake back end for one test at a time: the window is set up and
 * shown first, then the program starts in it, an account may sign in through the service, and a
 * route is opened. Each helper builds on the one before it, so a test calls just the furthest one
 * it needs. The demo helpers read the seed that the set-up fills.
 */
#include "program_on_fake_test.h"

#include <utility>

#include "core/app_paths.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/run_task.h"

namespace test {

ProgramOnFakeTest::ProgramOnFakeTest(ProgramStart start) : _start(std::move(start)) {}

void ProgramOnFakeTest::SetUp() {
  ASSERT_TRUE(session.dir.isValid());
  AppPaths::setPreferredLocalesForTesting({_start.locale});
  // Without the demo flag the seed keeps its default values, so openDemoWorkspaceRoute needs a
  // fixture started with demo set.
  if (_start.demo) seed = seedDemo(backend);
  window->resize(1280, 800);
  window->show();
}

void ProgramOnFakeTest::TearDown() {
  // The calls in flight come back while the screens that wait for them still stand; the session's
  // harness then forgets the process's state.
  settleServiceCalls();
  // Deleted here rather than left to the fixture's end, so that the program's widgets go while the
  // session and the back end, which are members, still exist.
  delete window;
  window = nullptr;
}

void ProgramOnFakeTest::startProgram() {
  runTask(appMain({QStringLiteral("zenmor")}, window));
}

void ProgramOnFakeTest::startSignedIn(const DemoAccount& account) {
  startProgram();
  const auto signInError = runTask(AuthService::instance().loginUser(
      {{QStringLiteral("email"), QString::fromStdString(account.email)},
       {QStringLiteral("password"), QString::fromStdString(account.password)}}));
  // A refused sign-in is reported but does not stop the test: the callers still go on to open
  // their route.
  EXPECT_EQ(signInError, std::nullopt);
}

QWidget* ProgramOnFakeTest::openDemoRouteAs(const DemoAccount& account, const QString& route) {
  startSignedIn(account);
  return openRouteOnScreen(route);
}

QWidget* ProgramOnFakeTest::openDemoWorkspaceRoute(const QString& route) {
  startSignedIn(seed.member);
  runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                      QString::fromStdString(seed.workspaceName)));
  return openRouteOnScreen(route);
}

}  // namespace test
