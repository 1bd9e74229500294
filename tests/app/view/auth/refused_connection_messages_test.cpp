// What the sign-in page says when the connection cannot be trusted or the service's answer cannot be
// taken, against the fake back end presenting certificates of every refused shape: the user is told
// that the server's identity could not be verified (not to check a connection that works), in English
// and in Russian, with the handshake's own reason in the support log; an answer over the receive limit
// is told as the service's answer being too large, not as the user sending too much.

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "api/pb/auth.pb.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/certificate_authority.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_form_validator.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/shown_messages.h"
#include "support/ui_test_support.h"
#include "widgets/zenmor_text_field.h"

namespace {

using test::CertificateShape;

class RefusedConnectionMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    // The sign-in page's messages are shown as the program shows them: in a snackbar.
    MyFormValidator::setErrorPresenter(
        [](const QString& text) { AppTooltipNotifier::instance().showErrorText(text); });
  }
  void TearDown() override {
    MyFormValidator::setErrorPresenter({});
    for (AppSnackbar* snackbar : AppTooltipNotifier::instance().snackbars()) delete snackbar;
  }

  static Navigator& navigator() { return NavigationService::navigatorKey(); }

  // Signs in on the sign-in page of a session against `target` trusting `caPem`, as a user does, and
  // gives the message shown; `supportLog`, when given, receives the session's support log once it holds
  // the failed handshake. What stands under the two fields then goes to `underFields`.
  QString shownAfterSignIn(const std::string& target, const std::string& caPem, const Language& language,
                           QString* supportLog = nullptr, QString* underFields = nullptr) {
    test::SessionHarness session(QString::fromStdString(target), QByteArray::fromStdString(caPem));
    test::runTask(ThemeCustomizer::changeLanguage(language));
    QMainWindow window;
    window.setCentralWidget(navigator().view());
    test::showWindow(&window, QSize(1200, 900));
    navigator().offAllNamed(QStringLiteral("/auth/login"));
    QCoreApplication::processEvents();
    test::ShownMessages shown;
    type(QStringLiteral("emailField"), QStringLiteral("anna@example.ru"));
    type(QStringLiteral("passwordField"), QStringLiteral("secret-pass"));
    QTest::keyClick(field(QStringLiteral("passwordField"))->lineEdit(), Qt::Key_Return);
    test::waitUntil([&] { return !shown.texts().isEmpty(); }, std::chrono::seconds(20));
    QCoreApplication::processEvents();
    if (underFields)
      *underFields = field(QStringLiteral("emailField"))->errorText() +
                     field(QStringLiteral("passwordField"))->errorText();
    for (AppSnackbar* snackbar : AppTooltipNotifier::instance().snackbars()) delete snackbar;
    window.takeCentralWidget();
    if (supportLog)
      *supportLog = test::supportLogText(session.dir.filePath(QStringLiteral("support")),
                                         QStringLiteral("Ssl handshake failed"));
    return shown.last();
  }

  static ZenmorTextField* field(const QString& name) {
    QWidget* page = navigator().currentPage();
    return page ? page->findChild<ZenmorTextField*>(name) : nullptr;
  }
  static void type(const QString& name, const QString& text) {
    ZenmorTextField* target = field(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    target->lineEdit()->setFocus();
    QTest::keyClicks(target->lineEdit(), text);
  }

  static QString catalogText(const char* key) {
    return AppMessageCatalog::instance()
        .textByErrorKey(QString::fromLatin1(key))
        .value_or(QStringLiteral("?"));
  }
};

TEST_F(RefusedConnectionMessagesTest, ACertificateThatCannotBeVerifiedIsToldAsSuch) {
  const test::CertificateAuthority stranger("Stranger CA");
  struct Case {
    const char* name;
    CertificateShape shape;
    std::vector<std::string> names;
    bool trustAStranger;
  };
  const std::vector<std::string> ours = {"localhost", "127.0.0.1"};
  const Case cases[] = {
      {"issued by an authority not trusted", CertificateShape::valid, ours, true},
      {"issued for another host", CertificateShape::valid, {"service.example"}, false},
      {"expired", CertificateShape::expired, ours, false},
      {"not valid yet", CertificateShape::notYetValid, ours, false},
      {"self-signed", CertificateShape::selfSigned, ours, false},
      {"a forged signature", CertificateShape::forgedSignature, ours, false},
      {"issued by an authority of a weak key", CertificateShape::weakKey, ours, false},
      {"issued by an intermediate authority not presented", CertificateShape::noIntermediate, ours, false},
      {"for clients only", CertificateShape::clientOnly, ours, false},
      {"for signing certificates only", CertificateShape::signingOnly, ours, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeBackend backend({.certificateNames = c.names, .certificateShape = c.shape});
    const std::string ca = c.trustAStranger ? stranger.certificatePem() : backend.caCertificatePem();
    QString underFields;
    const QString shown = shownAfterSignIn(backend.target(), ca, Language::english(), nullptr, &underFields);
    EXPECT_EQ(shown, catalogText("common.server_not_verified"));
    // A connection that could not be trusted is no fault of the address: nothing stands under a field.
    EXPECT_EQ(underFields, QString());
    EXPECT_EQ(backend.callCount(), 0);
  }
  // In Russian as well; the handshake's own reason is in the support log.
  test::FakeBackend expired({.certificateShape = CertificateShape::expired});
  const Language russian = *Language::findFromCode(QStringLiteral("ru"));
  QString log;
  const QString shown = shownAfterSignIn(expired.target(), expired.caCertificatePem(), russian, &log);
  EXPECT_EQ(shown, catalogText("common.server_not_verified"));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Не удалось подтвердить подлинность сервера")))
      << shown.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("certificate verify failed"))) << log.right(2000).toStdString();
}

// An answer of the sign-in over the client's receive limit (64 MiB): the user sent a few bytes.
TEST_F(RefusedConnectionMessagesTest, AnAnswerOverTheReceiveLimitIsToldAsTheServicesAnswer) {
  test::FakeBackend backend;
  zenmor::TokenPairResponse huge;
  huge.set_access_token(std::string(65 * 1024 * 1024, 'x'));
  backend.queueReply(rpc::kAuthLogin, huge);
  QString underFields;
  const QString shown = shownAfterSignIn(backend.target(), backend.caCertificatePem(), Language::english(),
                                         nullptr, &underFields);
  EXPECT_EQ(shown, catalogText("common.answer_too_large"));
  EXPECT_EQ(underFields, QString());
  EXPECT_EQ(backend.callCount(rpc::kAuthLogin), 1);
}

}  // namespace
