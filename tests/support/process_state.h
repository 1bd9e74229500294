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

// Closes what is left over and puts every process-wide state back to what a new process starts with:
// the session and its services, the locator, the routes, the preference store, theme, texts and messages,
// the test seams (clock, secure store, file dialogs, URL opener, notification doubles, ...) and the
// paths.
void resetProcessState();

}  // namespace test
