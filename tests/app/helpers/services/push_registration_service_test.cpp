// Desktop push registration against the fake back end: the installation's endpoint and what is
// registered with it, unregistration at logout, a failed registration, and the language switch.

#include <QRegularExpression>
#include <QSettings>

#include "helpers/services/localizations/language.h"
#include "helpers/theme/theme_customizer.h"
#include "support/session_background_fixture.h"

namespace {

// Drives sign-in, logout and language changes through the session services and checks the push
// requests that reach the fake back end. The tests wait for the register call and then settle, so
// that the work following the reply is over before they read any state. The endpoint of the first
// registration is the reference value: local storage, the unregister request and the next user's
// registration are all compared with it.
class PushRegistrationServiceTest : public test::SessionBackgroundTest {
 protected:
  // Needs a recorded registration, because the result of lastCall is dereferenced unchecked.
  zenmor::RegisterPushDeviceRequest lastRegistration() {
    return backend.lastCall(test::kRegisterPushPath)->requestAs<zenmor::RegisterPushDeviceRequest>();
  }
  void signOut() {
    test::runTask(AuthService::instance().logout());
    settle();
  }
};

}  // namespace

TEST_F(PushRegistrationServiceTest, EveryUserOfTheInstallationRegistersTheSameEndpoint) {
  addUser("anna@example.ru");
  addUser("bob@example.ru");
  signIn("anna@example.ru");
  // ASSERT, not EXPECT: without a recorded call lastRegistration() would have nothing to read.
  ASSERT_TRUE(backend.waitForCalls(test::kRegisterPushPath, 1));
  settle();
  const zenmor::RegisterPushDeviceRequest first = lastRegistration();
  EXPECT_TRUE(QRegularExpression(u"^desktop:macos:[0-9a-f]{16}$"_qs)
                  .match(QString::fromStdString(first.endpoint()))
                  .hasMatch())
      << first.endpoint();
  EXPECT_EQ(first.platform(), "macos");
  EXPECT_EQ(first.user_agent(), "mac");
  EXPECT_EQ(first.version(), "1.8.0");
  EXPECT_EQ(first.language(), "en");
  EXPECT_EQ(first.p256dh(), "");
  EXPECT_EQ(first.auth(), "");
  EXPECT_EQ(LocalStorage::getDesktopPushInstallId(), QString::fromStdString(first.endpoint()));

  signOut();
  ASSERT_EQ(backend.callCount(test::kUnregisterPushPath), 1);
  EXPECT_EQ(backend.lastCall(test::kUnregisterPushPath)
                ->requestAs<zenmor::UnregisterPushDeviceRequest>()
                .endpoint(),
            first.endpoint());

  signIn("bob@example.ru");
  // The count is cumulative: one call from the first user and one from the second make 2.
  ASSERT_TRUE(backend.waitForCalls(test::kRegisterPushPath, 2));
  EXPECT_EQ(lastRegistration().endpoint(), first.endpoint());
  settle();
}

TEST_F(PushRegistrationServiceTest, AStoredEndpointIsUsedTrimmedAndAnEmptyOneIsReplaced) {
  struct Case {
    const char* name;
    QString stored;
    QString expected;  // empty: a new endpoint
  };
  const Case cases[] = {
      {"surrounding spaces", u"  desktop:macos:0123456789abcdef \n"_qs, u"desktop:macos:0123456789abcdef"_qs},
      {"blank", u"   "_qs, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the raw setting, so the padding reaches the code under test unchanged.
    LocalStorage::handle()->setValue(u"desktop_push_install_id"_qs, c.stored);
    const QString endpoint = test::runTask(PushRegistrationService::desktopInstallEndpoint());
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(endpoint, c.expected);
    } else {
      EXPECT_TRUE(QRegularExpression(u"^desktop:macos:[0-9a-f]{16}$"_qs).match(endpoint).hasMatch());
      // The new endpoint must also be stored, or the next read would produce yet another one.
      EXPECT_EQ(LocalStorage::getDesktopPushInstallId(), endpoint);
    }
  }
}

TEST_F(PushRegistrationServiceTest, AFailedRegistrationLeavesNothingToUnregister) {
  addUser("anna@example.ru");
  // Queued before the sign-in, so that the registration it triggers meets the failure. The failed
  // call still counts as a call.
  backend.queueReply(test::kRegisterPushPath, test::FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  signIn("anna@example.ru");
  ASSERT_TRUE(backend.waitForCalls(test::kRegisterPushPath, 1));
  settle();
  EXPECT_EQ(PushRegistrationService::instance().registeredEndpoint(), std::nullopt);
  signOut();
  EXPECT_EQ(backend.callCount(test::kUnregisterPushPath), 0);
  EXPECT_EQ(backend.callCount(test::kLogoutPath), 1);
}

TEST_F(PushRegistrationServiceTest, ALanguageSwitchRegistersAgainOnlyWhileSignedIn) {
  addUser("anna@example.ru");
  signIn("anna@example.ru");
  ASSERT_TRUE(backend.waitForCalls(test::kRegisterPushPath, 1));
  settle();

  const Language russian = *Language::findFromCode(u"ru"_qs);
  test::runTask(ThemeCustomizer::changeLanguage(russian));
  test::runTask(refreshPushRegistrationLanguage());
  // The refresh is awaited, so no wait is needed: one call from sign-in plus one from the refresh.
  ASSERT_EQ(backend.callCount(test::kRegisterPushPath), 2);
  EXPECT_EQ(lastRegistration().language(), "ru");

  signOut();
  test::runTask(refreshPushRegistrationLanguage());
  EXPECT_EQ(backend.callCount(test::kRegisterPushPath), 2);
  // Puts English back, since the first test expects a registration in "en".
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}
