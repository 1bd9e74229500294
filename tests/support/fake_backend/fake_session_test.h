#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"

namespace test {

// A test against the fake back end with the client side wired as the application wires it. Support
// files (the support log among them) go to a directory of the test's own.
class FakeSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(supportDir.isValid());
    AppPaths::setSupportDirectoryForTesting(supportDir.path());
  }
  void TearDown() override { AppPaths::resetForTesting(); }

  QTemporaryDir supportDir;
  FakeBackend backend;
  AuthorizedClientHarness session{backend};
};

}  // namespace test
