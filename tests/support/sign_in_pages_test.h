#pragma once

// Pages of the sign-in routes on screen, as the program shows them: the navigator's view in a shown
// window with the application's look, and the session wired as start-up wires it against the fake
// back end. A snackbar left by a test goes with it.

#include <QMainWindow>
#include <QString>

#include <gtest/gtest.h>

#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "support/session_harness.h"

namespace test {

class SignInPagesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static Navigator& navigator();
  // Replaces the whole stack with `route` and lets the page build.
  static void open(const QString& route);

  // A widget of the current page by object name.
  template <typename T>
  static T* find(const QString& name) {
    QWidget* page = navigator().currentPage();
    return page ? page->findChild<T*>(name) : nullptr;
  }

  // The texts of the snackbar on screen, one per line.
  static QString snackbarText();

  FakeBackend backend;
  SessionHarness session{backend};
  QMainWindow window;
};

}  // namespace test
