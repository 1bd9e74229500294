// The profile modal against the fake service, as a signed-in user uses it: the rights held, setting a
// password, the picture picked as the avatar, the avatar when the session has ended, a refused name,
// deleting the own account and the verification of the e-mail address; and what of it reaches the
// support log.

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

#include "api/pb/auth.pb.h"
#include "api/pb/user.pb.h"
#include "controller/apps/users/profile_controller.h"
#include "core/app_paths.h"
#include "core/launch_in.h"
#include "core/support_log_writer.h"
#include "fake_backend/fake_profile.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/end_to_end_support.h"
#include "support/file_dialogs_double.h"
#include "support/hostile_answers.h"
#include "support/hostile_pictures.h"
#include "support/outside_field_text.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "view/apps/users/profile_screen.h"
#include "widgets/zenmor_text_field.h"

using namespace std::chrono_literals;

namespace {

class ProfileScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(logDir.isValid());
    AppPaths::setSupportDirectoryForTesting(logDir.path());
    test::SignInPagesTest::SetUp();
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
    AuthService::instance().setSessionExpiredDialogForTesting([this]() -> QCoro::Task<> {
      ++expiredDialogs;
      co_return;
    });
  }
  void TearDown() override {
    AuthService::instance().setSessionExpiredDialogForTesting({});
    UiMessageLog::setSinkForTesting({});
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    for (QDialog* dialog : window.findChildren<QDialog*>()) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
    AppPaths::resetForTesting();
  }

  // Signs the account in with a fresh pair (it may have no password) on an "/app" page.
  void signIn(const std::string& userId) {
    const test::FakeTokenPair pair = backend.state().signIn(userId);
    ASSERT_EQ(test::runTask(AuthService::instance().loginWithTokens(
                  QString::fromStdString(pair.accessToken), QString::fromStdString(pair.refreshToken))),
              std::nullopt);
    open(QStringLiteral("/app/tools/talvex-converter"));
    test::processEventsFor(50ms);
  }
  // Opens the profile and waits for its first load.
  void openProfile() {
    backend.clearCalls();
    launchIn(&window, ProfileScreen::showModal(&window), QStringLiteral("profile test"));
    ASSERT_TRUE(test::waitUntil([this] { return (profile = dialog(QStringLiteral("profileDialog"))); }));
    controller = profile->findChild<ProfileController*>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(test::waitUntil([this] { return !controller->isLoading; }));
    test::processEventsFor(50ms);
  }
  QDialog* dialog(const QString& name) const {
    for (QDialog* found : window.findChildren<QDialog*>(name))
      if (found->isVisible()) return found;
    return nullptr;
  }
  template <typename T>
  static T* in(QWidget* parent, const QString& name) {
    return parent ? parent->findChild<T*>(name) : nullptr;
  }
  QString lastSnackbar() const { return snackbars.isEmpty() ? QString() : snackbars.back(); }
  // Every support log entry written so far.
  QString supportLog() {
    QFutureWatcher<void> watcher;
    watcher.setFuture(appendSupportLogLine(QStringLiteral("end of test")));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.isFinished(); }));
    QString text;
    for (const SupportLogFile& file : readSupportLogFiles()) text += QString::fromUtf8(file.bytes);
    return text;
  }

  QTemporaryDir logDir;
  QStringList snackbars;
  int expiredDialogs = 0;
  QDialog* profile = nullptr;
  QPointer<ProfileController> controller;
};

TEST_F(ProfileScreenTest, TheRightsListNamesTheRolesHeldInTheServicesOrder) {
  struct Case {
    const char* name;
    int64_t acl;
    QStringList lines;  // empty: the empty text
  };
  const Case cases[] = {
      {"root and user", (int64_t{1} << 1) | (int64_t{1} << 3), {}},
      {"nothing", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = backend.state().addAccount({.email = std::string("Anna.") + c.name + "@Example.ru",
                                                       .password = "Secret-1",
                                                       .name = "Анна",
                                                       .acl = c.acl});
    signIn(id);
    openProfile();
    EXPECT_EQ(in<DataLabel>(profile, QStringLiteral("profileEmail"))->text(),
              QString::fromStdString(std::string("anna.") + c.name + "@example.ru").toLower());
    EXPECT_EQ(in<QLineEdit>(profile, QStringLiteral("profileNameField"))->text(), QStringLiteral("Анна"));
    QStringList lines;
    for (const ProfileAclItem& item : controller->aclItems) lines << item.name;
    auto* empty = in<MyText>(profile, QStringLiteral("profileRightsEmpty"));
    if (c.acl == 0) {
      EXPECT_TRUE(lines.isEmpty());
      EXPECT_TRUE(empty->isVisible());
      EXPECT_EQ(empty->displayText(), tr_(QStringLiteral("profile_access_rights_empty")));
    } else {
      ASSERT_EQ(lines.size(), 2);
      EXPECT_FALSE(empty->isVisible());
      QStringList shown;
      for (DataLabel* label : profile->findChildren<DataLabel*>(QStringLiteral("profileRightName")))
        shown << label->text();
      EXPECT_EQ(shown, lines);
      // The root role comes before the user role, as the service lists them.
      EXPECT_EQ(lines, (QStringList{AclPermissionLocalizer::resolveRoleName({QStringLiteral("root"), 1}),
                                    AclPermissionLocalizer::resolveRoleName({QStringLiteral("user"), 3})}));
    }
    profile->reject();
    test::processEventsFor(50ms);
  }
}

// A role is a bit of the 64-bit rights: a service that lists twenty thousand roles (a role of one bit
// listed again and again) built a name and a description for each held one, and the profile opened in
// seconds. Each bit the user holds is listed once, by its first role, in the service's order.
TEST_F(ProfileScreenTest, ThousandsOfListedRolesShowEachHeldRightOnce) {
  backend.setResponseMutator(rpc::kInfoGetAclInfo,
                             [](google::protobuf::Message& answer, const test::FakeCall&) {
                               test::makeHostile(answer, test::HostileShape::manyRows);
                             });
  const std::string id = backend.state().addAccount({.email = "anna@example.ru",
                                                     .password = "Secret-1",
                                                     .name = "Анна",
                                                     .acl = (int64_t{1} << 1) | (int64_t{1} << 3)});
  signIn(id);
  const qint64 started = test::threadCpuMs();
  openProfile();
  (void)profile->grab();
  const qint64 opened = test::threadCpuMs() - started;
  std::cout << "  the profile with 20,000 listed roles: " << opened << " ms" << std::endl;
  EXPECT_LT(opened, test::kHostileBoundMs / 5);
  QStringList shown;
  for (const ProfileAclItem& item : controller->aclItems) shown << item.name;
  EXPECT_EQ(shown, (QStringList{AclPermissionLocalizer::resolveRoleName({QStringLiteral("root"), 1}),
                                AclPermissionLocalizer::resolveRoleName({QStringLiteral("user"), 3})}));
  profile->reject();
  test::processEventsFor(50ms);
}

// The address is the service's text, one value: one of 200,000 characters without a break is shown as
// the start a value's label holds instead of being laid out whole on every refresh.
TEST_F(ProfileScreenTest, AnAddressOfAnyLengthIsShownAsTheStartALabelHolds) {
  const std::string address = std::string(200'000, 'a') + "@example.ru";
  const std::string id =
      backend.state().addAccount({.email = address, .password = "Secret-1", .name = "Анна", .acl = 8});
  signIn(id);
  openProfile();
  auto* email = in<DataLabel>(profile, QStringLiteral("profileEmail"));
  ASSERT_NE(email, nullptr);
  const QString shown = email->text();
  EXPECT_LE(shown.size(), kShownValueBound.length + kShownValueBound.length / kUnbrokenRunPiece + 1);
  QString plain = shown;
  plain.remove(QChar(0x200B));
  EXPECT_TRUE(plain.startsWith(QString(kShownValueBound.length - 1, u'a')));
  EXPECT_EQ(plain.size(), kShownValueBound.length);
  EXPECT_EQ(markedShownKind(email), ShownTextKind::value);
}

TEST_F(ProfileScreenTest, AUserWithoutAPasswordSetsOneAsTyped) {
  const std::string id =
      backend.state().addAccount({.email = "oauth@example.ru", .password = "", .name = "Пётр", .acl = 8});
  signIn(id);
  openProfile();
  auto* button = in<FormTextActionButton>(profile, QStringLiteral("profilePasswordButton"));
  EXPECT_EQ(static_cast<MyText*>(button->label())->displayText(),
            tr_(QStringLiteral("profile_set_password")));
  test::click(button);
  QDialog* passwords = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (passwords = dialog(QStringLiteral("profilePasswordDialog"))); }));
  EXPECT_EQ(passwords->findChildren<ZenmorTextField*>().size(), 2);
  auto* fresh = in<ZenmorTextField>(passwords, QStringLiteral("profileNewPassword"));
  auto* repeat = in<ZenmorTextField>(passwords, QStringLiteral("profileConfirmPassword"));
  auto* ok = in<FormPrimaryButton>(passwords, QStringLiteral("profilePasswordDialogOk"));
  // A mismatch keeps the dialog; one closed by mistake deletes itself with its fields, so after the
  // wait they are read only while this guard holds.
  const QPointer<QDialog> passwordsShown(passwords);

  // A mismatch: the message, nothing sent.
  QTest::keyClicks(fresh->lineEdit(), QStringLiteral(" x1 "));
  QTest::keyClicks(repeat->lineEdit(), QStringLiteral("x1"));
  test::click(ok);
  test::processEventsFor(50ms);
  EXPECT_TRUE(lastSnackbar().endsWith(tr_(QStringLiteral("profile_password_mismatch"))))
      << lastSnackbar().toStdString();
  EXPECT_EQ(backend.callCount(rpc::kUserChangePassword), 0);

  ASSERT_TRUE(passwordsShown);
  repeat->lineEdit()->clear();
  QTest::keyClicks(repeat->lineEdit(), QStringLiteral(" x1 "));
  test::click(ok);
  ASSERT_TRUE(test::waitUntil([&] { return !dialog(QStringLiteral("profilePasswordDialog")); }));
  const auto sent = backend.lastCall(rpc::kUserChangePassword)->requestAs<zenmor::ChangePasswordRequest>();
  EXPECT_EQ(sent.old_password(), "");
  EXPECT_EQ(sent.new_password(), " x1 ");
  EXPECT_EQ(sent.confirm_password(), " x1 ");
  test::processEventsFor(50ms);
  EXPECT_EQ(static_cast<MyText*>(button->label())->displayText(),
            tr_(QStringLiteral("profile_change_password")));
  EXPECT_FALSE(supportLog().contains(QStringLiteral(" x1 ")));
}

// Every text of the form typed key by key, so each is heap data the call road must keep alive until the
// request is written: the three passwords, then the name, and what the reopened profile shows.
TEST_F(ProfileScreenTest, TypedPasswordsAndNameReachTheServiceAsTypedAndTheProfileShowsTheNewName) {
  const std::string id = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "Secret-1", .name = "Анна", .acl = 8});
  signIn(id);
  openProfile();

  test::click(in<FormTextActionButton>(profile, QStringLiteral("profilePasswordButton")));
  QDialog* passwords = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (passwords = dialog(QStringLiteral("profilePasswordDialog"))); }));
  QTest::keyClicks(in<ZenmorTextField>(passwords, QStringLiteral("profileOldPassword"))->lineEdit(),
                   QStringLiteral("Secret-1"));
  QTest::keyClicks(in<ZenmorTextField>(passwords, QStringLiteral("profileNewPassword"))->lineEdit(),
                   QStringLiteral("Fresh pass 2"));
  QTest::keyClicks(in<ZenmorTextField>(passwords, QStringLiteral("profileConfirmPassword"))->lineEdit(),
                   QStringLiteral("Fresh pass 2"));
  test::click(in<FormPrimaryButton>(passwords, QStringLiteral("profilePasswordDialogOk")));
  ASSERT_TRUE(test::waitUntil([&] { return !dialog(QStringLiteral("profilePasswordDialog")); }));
  const auto change = backend.lastCall(rpc::kUserChangePassword);
  ASSERT_TRUE(change);
  const auto sentPasswords = change->requestAs<zenmor::ChangePasswordRequest>();
  EXPECT_EQ(sentPasswords.old_password(), "Secret-1");
  EXPECT_EQ(sentPasswords.new_password(), "Fresh pass 2");
  EXPECT_EQ(sentPasswords.confirm_password(), "Fresh pass 2");
  EXPECT_EQ(backend.state().account(id)->password, "Fresh pass 2");

  QLineEdit* name = in<QLineEdit>(profile, QStringLiteral("profileNameField"));
  name->selectAll();
  test::typeText(name, QStringLiteral(" Анна Петровна Ершова "));
  test::click(in<FormPrimaryButton>(profile, QStringLiteral("profileSaveButton")));
  ASSERT_TRUE(test::waitUntil([&] { return !dialog(QStringLiteral("profileDialog")); }));
  const auto update = backend.lastCall("/zenmor.UserService/UpdateName");
  ASSERT_TRUE(update);
  EXPECT_EQ(QString::fromStdString(update->requestAs<zenmor::UpdateNameRequest>().name()),
            QStringLiteral("Анна Петровна Ершова"));
  EXPECT_EQ(AuthService::instance().displayName().value_or(QString()),
            QStringLiteral("Анна Петровна Ершова"));
  test::processEventsFor(50ms);

  openProfile();
  EXPECT_EQ(in<QLineEdit>(profile, QStringLiteral("profileNameField"))->text(),
            QStringLiteral("Анна Петровна Ершова"));
  const QString log = supportLog();
  EXPECT_FALSE(log.contains(QStringLiteral("Secret-1")));
  EXPECT_FALSE(log.contains(QStringLiteral("Fresh pass 2")));
}

// A name longer than a one-line field keeps (32,767 characters) showed cut, to edit, and an edit sent
// what was left of it: it shows read-only with the note that it is too long to edit here, and the
// profile saved untouched sends it whole.
TEST_F(ProfileScreenTest, AnOverlongNameShowsReadOnlyAndGoesBackWhole) {
  const QString name = test::overlongName();
  const std::string id = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "Secret-1", .name = name.toStdString(), .acl = 8});
  signIn(id);
  openProfile();
  EXPECT_TRUE(test::showsTooLongToEdit(in<QLineEdit>(profile, QStringLiteral("profileNameField"))));
  test::click(in<FormPrimaryButton>(profile, QStringLiteral("profileSaveButton")));
  ASSERT_TRUE(test::waitUntil([&] { return !dialog(QStringLiteral("profileDialog")); }));
  const auto update = backend.lastCall("/zenmor.UserService/UpdateName");
  ASSERT_TRUE(update);
  const std::string sent = update->requestAs<zenmor::UpdateNameRequest>().name();
  EXPECT_TRUE(sent == name.toStdString()) << QString::fromStdString(sent).size() << " characters sent";
}

TEST_F(ProfileScreenTest, AnEndedSessionDuringAnUploadIsHandedOverAndARefusedNameKeepsTheModal) {
  const std::string id = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "Secret-1", .name = "Анна", .acl = 8});
  signIn(id);
  openProfile();

  // The name: a refusal shows its message; the modal stays with the typed name.
  QLineEdit* name = in<QLineEdit>(profile, QStringLiteral("profileNameField"));
  name->selectAll();
  name->insert(QStringLiteral("Анна Петровна"));
  backend.queueReply("/zenmor.UserService/UpdateName",
                     test::FakeReply::serviceError(
                         {.code = 40099, .http = 400, .grpc = grpc::StatusCode::FAILED_PRECONDITION}));
  // The refused name must keep the modal: after the wait it is read only while this guard holds.
  const QPointer<QDialog> profileShown(profile);
  test::click(in<FormPrimaryButton>(profile, QStringLiteral("profileSaveButton")));
  ASSERT_TRUE(test::waitUntil([&] { return controller && !controller->isSaving && !snackbars.isEmpty(); }));
  test::processEventsFor(50ms);
  ASSERT_TRUE(profileShown);
  EXPECT_TRUE(lastSnackbar().startsWith(QStringLiteral("[ERROR]")));
  EXPECT_TRUE(lastSnackbar().endsWith(
      AppMessageCatalog::instance().textByErrorKey(QStringLiteral("user.update_name.failed")).value_or("?")))
      << lastSnackbar().toStdString();
  EXPECT_TRUE(profile->isVisible());
  EXPECT_EQ(name->text(), QStringLiteral("Анна Петровна"));

  // The avatar: refused as signed out (20003), also after the renewal: the session ends, no error.
  snackbars.clear();
  const test::FakeReply signedOut = test::FakeReply::serviceError(
      {.code = 20003, .http = 401, .grpc = grpc::StatusCode::UNAUTHENTICATED, .messageEn = "Invalid token"});
  backend.queueReply("/zenmor.UserService/UploadAvatar", signedOut);
  backend.queueReply("/zenmor.UserService/UploadAvatar", signedOut);
  EXPECT_FALSE(
      test::runTask(controller->uploadAvatar(QByteArray("\xFF\xD8\xFF jpeg"), QStringLiteral("me.jpg"))));
  EXPECT_EQ(expiredDialogs, 1);
  for (const QString& shown : snackbars)
    EXPECT_FALSE(shown.startsWith(QStringLiteral("[ERROR]"))) << shown.toStdString();
  EXPECT_TRUE(
      test::waitUntil([] { return NavigationService::navigatorKey().currentRoute() == u"/auth/login"; }));
}

const std::string kUploadAvatar = "/zenmor.UserService/UploadAvatar";

QByteArray encodedPicture(QSize size, const QColor& colour, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A picture picked as the avatar is decoded as every outside picture is, off the interface thread and
// within the same bounds: one past them (a progressive JPEG of 10,000 scans) or in no raster format (an
// SVG of 20,000 stroked paths, one that would draw a local picture it names) is refused with its reason
// while the window goes on answering, and nothing goes up; an ordinary photo goes up as a JPEG.
TEST_F(ProfileScreenTest, APickedPictureIsRefusedWithItsReasonWhileTheWindowAnswers) {
  const std::string id = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "Secret-1", .name = "Анна", .acl = 8});
  // A local picture a stranger's SVG names by its path: a colour no other case has.
  QTemporaryDir local;
  ASSERT_TRUE(local.isValid());
  const QString scan = local.filePath(QStringLiteral("passport.png"));
  {
    QFile file(scan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedPicture({256, 256}, QColor(0xC0, 0x10, 0xE0), "PNG"));
  }
  struct Case {
    const char* name;
    QString picked;
    QByteArray bytes;
    const char* shownKey;  // nothing: uploaded
  };
  const Case cases[] = {
      {"a progressive JPEG of 8000 x 5000 with 10,000 scans", QStringLiteral("scans.jpg"),
       test::progressiveJpeg({8000, 5000}, 10000), "common.picture_too_large"},
      {"an SVG of 20,000 stroked paths", QStringLiteral("paths.svg"), test::svgOfStrokedPaths(20000),
       "common.picture_format_refused"},
      {"an SVG naming a local picture", QStringLiteral("stranger.svg"), test::svgNamingPicture(scan),
       "common.picture_format_refused"},
      {"an SVG renamed as a PNG", QStringLiteral("stranger.png"), test::svgNamingPicture(scan),
       "common.picture_format_refused"},
      {"a photo of 4000 x 3000", QStringLiteral("photo.jpg"),
       encodedPicture({4000, 3000}, QColor(0x20, 0x60, 0x30), "JPEG"), nullptr},
  };
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  signIn(id);
  openProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    snackbars.clear();
    backend.clearCalls();
    dialogs->picked = {std::make_shared<test::BytesPickedFile>(c.picked, c.bytes)};
    const qint64 start = test::threadCpuMs();
    test::click(in<FormOutlinedButton>(profile, QStringLiteral("profileAvatarUpload")));
    const bool uploaded = c.shownKey == nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
          return uploaded ? backend.callCount(kUploadAvatar) > 0 && !controller->isAvatarBusy
                          : !snackbars.isEmpty();
        },
        60s));
    const qint64 ms = test::threadCpuMs() - start;
    std::cout << "  " << c.name << ": " << ms << " ms of the interface thread" << std::endl;
    EXPECT_LT(ms, 1000);
    if (uploaded) {
      const auto upload = backend.lastCall(kUploadAvatar)->requestAs<zenmor::UploadAvatarRequest>();
      QImage sent;
      ASSERT_TRUE(sent.loadFromData(QByteArray::fromStdString(upload.data()), "JPEG"));
      EXPECT_EQ(sent.size(), QSize(1024, 768));
      EXPECT_EQ(upload.filename(), "photo.jpg");
      continue;
    }
    EXPECT_EQ(backend.callCount(kUploadAvatar), 0);
    EXPECT_TRUE(lastSnackbar().startsWith(QStringLiteral("[ERROR]"))) << lastSnackbar().toStdString();
    EXPECT_TRUE(lastSnackbar().endsWith(
        AppMessageCatalog::instance().textByErrorKey(QString::fromLatin1(c.shownKey)).value_or("?")))
        << lastSnackbar().toStdString();
  }
  // The picker offers the raster formats only.
  ASSERT_FALSE(dialogs->openRequests.isEmpty());
  const QString filter = dialogs->openRequests.last().nameFilter;
  EXPECT_TRUE(filter.contains(QStringLiteral("*.png"))) << filter.toStdString();
  EXPECT_TRUE(filter.contains(QStringLiteral("*.jpg"))) << filter.toStdString();
  EXPECT_FALSE(filter.contains(QStringLiteral("svg"))) << filter.toStdString();
}

TEST_F(ProfileScreenTest, DeletingTheOwnAccountBlocksItSignsOutAndLeavesOnlyTheSignInPage) {
  const std::string id = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "Secret-1", .name = "Анна", .acl = 8});
  signIn(id);
  openProfile();
  backend.clearCalls();
  test::click(in<FormTextActionButton>(profile, QStringLiteral("profileDeleteButton")));
  QDialog* confirm = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (confirm = dialog(QStringLiteral("reactiveDeleteConfirmDialog"))); }));
  test::click(confirm->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(
      test::waitUntil([] { return NavigationService::navigatorKey().currentRoute() == u"/auth/login"; }));
  test::processEventsFor(100ms);
  QStringList order;
  for (const test::FakeCall& call : backend.calls())
    if (call.path == "/zenmor.UserService/BlockSelf" || call.path == "/zenmor.AuthService/Logout")
      order << QString::fromStdString(call.path);
  EXPECT_EQ(order, (QStringList{"/zenmor.UserService/BlockSelf", "/zenmor.AuthService/Logout"}));
  EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList{QStringLiteral("/auth/login")});
  EXPECT_FALSE(dialog(QStringLiteral("profileDialog")));
  EXPECT_FALSE(AuthService::instance().isSignedIn());
  EXPECT_TRUE(backend.state().account(id)->blocked);
  EXPECT_TRUE(
      test::waitUntil([&] { return lastSnackbar().contains(QStringLiteral("profile.user.blocked")); }));
}

TEST_F(ProfileScreenTest, VerifyingTheAddressMailsACodeInTheUiLanguageAndReloadsTheProfile) {
  const std::string id = backend.state().addAccount(
      {.email = "Anna@Example.ru", .password = "Secret-1", .name = "Анна", .acl = 8, .emailVerified = false});
  signIn(id);
  openProfile();
  EXPECT_FALSE(in<QWidget>(profile, QStringLiteral("profileEmailVerified"))->isVisible());
  test::click(in<FormTextActionButton>(profile, QStringLiteral("profileVerifyButton")));
  QDialog* codeDialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (codeDialog = dialog(QStringLiteral("profileCodeDialog"))); }));
  const auto resend = backend.lastCall("/zenmor.AuthService/ResendVerificationEmail");
  ASSERT_TRUE(resend);
  EXPECT_EQ(resend->requestAs<zenmor::ResendVerificationEmailRequest>().email(), "anna@example.ru");
  EXPECT_EQ(resend->requestAs<zenmor::ResendVerificationEmailRequest>().language(), "en");
  EXPECT_TRUE(resend->hasDeadlineOf(45));

  auto* code = in<QLineEdit>(codeDialog, QStringLiteral("profileCodeField"));
  QTest::keyClicks(code, QStringLiteral("12a3456789"));
  EXPECT_EQ(code->text(), QStringLiteral("123456"));  // digits only, at most six
  backend.clearCalls();
  test::click(in<FormPrimaryButton>(codeDialog, QStringLiteral("profileCodeDialogOk")));
  ASSERT_TRUE(test::waitUntil([&] { return !dialog(QStringLiteral("profileCodeDialog")); }));
  ASSERT_TRUE(test::waitUntil([&] { return !controller->isLoading && controller->emailVerified; }));
  test::processEventsFor(50ms);
  const auto verify = backend.lastCall("/zenmor.AuthService/VerifyEmail");
  ASSERT_TRUE(verify);
  EXPECT_EQ(verify->requestAs<zenmor::VerifyEmailRequest>().email(), "anna@example.ru");
  EXPECT_EQ(verify->requestAs<zenmor::VerifyEmailRequest>().code(), "123456");
  QStringList order;
  for (const test::FakeCall& call : backend.calls())
    if (call.path == "/zenmor.AuthService/VerifyEmail" || call.path == rpc::kUserGetCurrentUser)
      order << QString::fromStdString(call.path).section(u'/', 2);
  EXPECT_EQ(order, (QStringList{"VerifyEmail", "GetCurrentUser"}));
  EXPECT_TRUE(in<QWidget>(profile, QStringLiteral("profileEmailVerified"))->isVisible());
  EXPECT_FALSE(in<QWidget>(profile, QStringLiteral("profileVerifyButton"))->isVisible());

  const QString log = supportLog();
  EXPECT_TRUE(log.contains(QStringLiteral("VerifyEmail")));
  EXPECT_FALSE(log.contains(QStringLiteral("123456")));
  EXPECT_FALSE(log.contains(QStringLiteral("Secret-1")));
}

}  // namespace
