#pragma once

// The tests of a suite share one process: what one test leaves in it (a signed-in session, a service's
// timer, a replaced clock, file dialog or secure store, a language, an open window, a call still in
// flight) must not reach the next. The test main runs these after every test, once its fixture is gone.

#include <QStringList>

namespace test {

// What the test left open or running that it should have ended itself: the top-level windows still
// shown, the service calls still in flight, the work left to finish, the pictures still being decoded.
// Each is described in a line; the test fails with them. Waits a little first for what is ending anyway.
QStringList leftoversOfTest();

// The signed-in session and what lives with it, forgotten as a new process has none of it: the session
// check, the routes with their screens, the user, the workspace, the session's services, the roles'
// texts, the locator's objects with their cached tokens, the preference store and the theme. The paths,
// the secure store and the other test seams stay (SessionHarness::restart keeps them).
void forgetSession();

// Closes what is left over and puts every process-wide state back to what a new process starts with:
// the session and its services, the locator, the routes, the preference store, theme, texts and messages,
// the test seams (clock, secure store, file dialogs, URL opener, notification doubles, ...) and the
// paths.
void resetProcessState();

}  // namespace test
