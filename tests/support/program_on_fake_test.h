#pragma once

// The program's own start-up (appMain) in a window of the test, its calls going to the fake back end,
// its preferences in a file of the test's own and its tokens in memory. For tests on a real (virtual)
// display that photograph what the program shows.

#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "fake_backend/fake_backend.h"

namespace test {

class ProgramOnFakeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The preferred locale the program starts with.
  virtual QString locale() const { return QStringLiteral("en-US"); }

  QTemporaryDir dir;
  FakeBackend backend;
  QMainWindow* window = new QMainWindow();
};

}  // namespace test
