// The user's and the administrators' workspace list screens on their routes against the fake back end:
// creating from the floating button, the top-up through the payment page with its wait dialog, and the
// administrators' billing block, direct top-up and ownership transfer.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>

#include "api/pb/billing.pb.h"
#include "api/pb/workspaces.pb.h"
#include "core/app_paths.h"
#include "core/config.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_billing.h"
#include "fake_backend/fake_reply.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_workspace_admin.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/url_service.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "support/hostile_answers.h"
#include "support/outside_field_text.h"
#include "support/preferences_fixture.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/shown_messages.h"
#include "support/sign_in_pages_test.h"
#include "support/text_fit.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "support/workspace_table_clicks.h"
#include "view/apps/admin/workspace_list_screen.h"
#include "view/apps/workspace/workspace_list_screen.h"

using namespace std::chrono_literals;

namespace {

class WorkspaceListScreensTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(supportDir.isValid());
    AppPaths::setSupportDirectoryForTesting(supportDir.path());
    test::SignInPagesTest::SetUp();
    anna = backend.state().addAccount(
        {.email = "anna@example.com", .password = "Secret-1", .name = "Анна", .acl = int64_t{1} << 3});
    olga = backend.state().addAccount(
        {.email = "olga@example.com", .password = "Secret-1", .name = "Ольга", .acl = int64_t{1} << 2});
    boris =
        backend.state().addAccount({.email = "boris@example.com", .password = "Secret-1", .name = "Борис"});
    own = backend.state().addWorkspace({.name = "Склад Анны", .memberIds = {anna}});
    foreign = backend.state().addWorkspace({.name = "Склад Бориса", .memberIds = {boris}});
    backend.state().area<test::FakeBilling>().book(own, "100.00", "Пополнение");
    UrlService::setOpenerForTesting([this](const QUrl& url, UrlService::LaunchMode mode) {
      opened.append(url.toString(QUrl::FullyEncoded));
      modes.append(mode);
      return openerAnswer;
    });
  }
  void TearDown() override {
    UrlService::setOpenerForTesting({});
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
    AppPaths::resetForTesting();
  }

  void signIn(const char* email) {
    test::runTask(AuthService::instance().loginUser(
        {{QStringLiteral("email"), QString::fromLatin1(email)}, {QStringLiteral("password"), "Secret-1"}}));
  }
  template <typename Screen>
  Screen* openList(const QString& route, int rows) {
    open(route);
    auto* screen = qobject_cast<Screen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    if (!screen) return nullptr;
    EXPECT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() >= rows; }));
    test::processEventsFor(50ms);
    return screen;
  }
  // Opens the create dialog as a user does: the round button, then its "Create a workspace" entry.
  AppModalDialog* openCreateDialog(WorkspaceListScreen* screen) {
    test::click(screen->fab()->mainButton());
    if (!test::waitUntil([&] { return screen->fab()->createEntry()->isVisible(); })) return nullptr;
    test::click(
        screen->fab()->createEntry()->findChild<QToolButton*>(QStringLiteral("workspace_fab_create:button")));
    return waitForDialog(QStringLiteral("workspaceCreateDialog"));
  }
  // Signs Anna in and opens the create dialog over her list.
  AppModalDialog* openAnnasCreateDialog() {
    signIn("anna@example.com");
    auto* screen = openList<WorkspaceListScreen>(QStringLiteral("/app/workspace/list"), 1);
    return screen ? openCreateDialog(screen) : nullptr;
  }
  AppModalDialog* waitForDialog(const QString& name) {
    AppModalDialog* found = nullptr;
    test::waitUntil([&] {
      found = test::shownDialog(&window);
      return found && found->objectName() == name;
    });
    return found && found->objectName() == name ? found : nullptr;
  }
  // Signs Anna in, opens her list and, through her row's edit dialog, the top-up dialog for her
  // workspace, typing the amount. The edit dialog and the top-up dialog are kept.
  void openTopUp(const QString& amount) {
    signIn("anna@example.com");
    auto* screen = openList<WorkspaceListScreen>(QStringLiteral("/app/workspace/list"), 1);
    ASSERT_NE(screen, nullptr);
    userScreen = screen;
    // The owner's row: enter, edit, block, delete.
    ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Анны"), 1));
    edit = waitForDialog(QStringLiteral("wsAdminEditDialog"));
    ASSERT_NE(edit, nullptr);
    test::click(edit->findChild<FormTextActionButton*>(QStringLiteral("wsTopUpSingleButton")));
    topUp = waitForDialog(QStringLiteral("yooKassaTopUpDialog"));
    ASSERT_NE(topUp, nullptr);
    typeInto(topUp->findChild<QLineEdit*>(QStringLiteral("topUpAmountField")), amount);
  }

  // Types key by key, any script (QTest's own typing knows only ASCII).
  static void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &release);
    }
  }

  QTemporaryDir supportDir;
  std::string anna, olga, boris, own, foreign;
  QStringList opened;
  QList<UrlService::LaunchMode> modes;
  bool openerAnswer = true;
  WorkspaceListScreen* userScreen = nullptr;
  AppModalDialog* edit = nullptr;
  AppModalDialog* topUp = nullptr;
};

TEST_F(WorkspaceListScreensTest, TheFloatingButtonCreatesAWorkspaceAndTheListFetchesItsFirstPageAgain) {
  signIn("anna@example.com");
  auto* screen = openList<WorkspaceListScreen>(QStringLiteral("/app/workspace/list"), 1);
  ASSERT_NE(screen, nullptr);
  // Nothing checked: the selection line reads 0 and its refresh button is off.
  EXPECT_EQ(screen->selectionText(), QStringLiteral("Selected - 0"));
  EXPECT_FALSE(screen->selectionRefresh()->isEnabled());
  EXPECT_TRUE(screen->headerRefresh()->isEnabled());

  AppModalDialog* create = openCreateDialog(screen);
  ASSERT_NE(create, nullptr);
  typeInto(create->findChild<QLineEdit*>(QStringLiteral("workspaceCreateName")),
           QStringLiteral("Новый склад"));
  backend.clearCalls();
  test::click(create->findChild<FormPrimaryButton*>(QStringLiteral("workspaceCreateSave")));
  ASSERT_TRUE(test::waitUntil([&] {
    return backend.callCount(rpc::kWorkspaceCreateAndConnect) == 1 &&
           backend.callCount(rpc::kWorkspaceListPaginated) >= 1;
  }));
  test::processEventsFor(200ms);
  EXPECT_EQ(
      backend.lastCall(rpc::kWorkspaceCreateAndConnect)->requestAs<zenmor::CreateWorkspaceRequest>().name(),
      "Новый склад");
  EXPECT_EQ(backend.lastCall(rpc::kWorkspaceListPaginated)->requestAs<zenmor::ListWorkspacesRequest>().page(),
            1);
  EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/app/workspace/list"));
  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 2; }));
}

// A name pasted into the new workspace's field past what a field keeps was cut at 32,767 characters
// without a word, and that was created. The paste is refused whole with a message saying why, nothing is
// created from it; a name up to the bound goes in whole and is created as pasted.
TEST_F(WorkspaceListScreensTest, ANamePastedPastTheFieldsBoundIsRefusedWithAWordAndNothingCutIsSaved) {
  QPointer<AppModalDialog> create = openAnnasCreateDialog();
  ASSERT_NE(create, nullptr);
  auto* name = create->findChild<QLineEdit*>(QStringLiteral("workspaceCreateName"));
  auto* save = create->findChild<FormPrimaryButton*>(QStringLiteral("workspaceCreateSave"));
  ASSERT_TRUE(name && save);
  const auto paste = [name](const QString& text) {
    QApplication::clipboard()->setText(text);
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
  };
  test::ShownMessages shown;
  backend.clearCalls();

  paste(test::overlongName());
  EXPECT_EQ(name->text(), QString()) << name->text().size() << " characters went in";
  EXPECT_EQ(shown.last(), tr_(QStringLiteral("outside_text_field_full"),
                              {{QStringLiteral("max"), QString::number(kMaxEditableLineLength)}}));
  test::click(save);
  test::processEventsFor(100ms);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceCreateAndConnect), 0);

  const QString longest = test::overlongName().left(kMaxEditableLineLength - 1) + u'Я';
  paste(longest);
  EXPECT_EQ(name->text(), longest);
  test::click(save);
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kWorkspaceCreateAndConnect) == 1; }));
  EXPECT_TRUE(
      backend.lastCall(rpc::kWorkspaceCreateAndConnect)->requestAs<zenmor::CreateWorkspaceRequest>().name() ==
      longest.toStdString());
  ASSERT_TRUE(test::waitUntil([&] { return !create || !create->isVisible(); }));
}

// A service that takes its time: from the press of Save to the new workspace's row something on screen
// says the work goes on. Save turns round while the workspace is made, Cancel waits, and once the
// dialog has gone the list shows its loading sign until the page with the new row is in.
TEST_F(WorkspaceListScreensTest, ASlowServiceShowsABusySignFromSaveToTheNewRow) {
  signIn("anna@example.com");
  auto* screen = openList<WorkspaceListScreen>(QStringLiteral("/app/workspace/list"), 1);
  ASSERT_NE(screen, nullptr);
  QPointer<AppModalDialog> create = openCreateDialog(screen);
  ASSERT_NE(create, nullptr);
  typeInto(create->findChild<QLineEdit*>(QStringLiteral("workspaceCreateName")),
           QStringLiteral("Новый склад"));
  auto* save = create->findChild<FormPrimaryButton*>(QStringLiteral("workspaceCreateSave"));
  auto* cancel = create->findChild<FormOutlinedButton*>();
  ASSERT_TRUE(save && cancel);
  const auto tableSpinning = [&] {
    for (BusySpinner* spinner : screen->table()->findChildren<BusySpinner*>())
      if (spinner->isVisible()) return true;
    return false;
  };
  test::FakeGate creating = backend.gate(rpc::kWorkspaceCreateAndConnect);
  test::FakeGate listing = backend.gate(rpc::kWorkspaceListPaginated);

  test::click(save);
  ASSERT_TRUE(creating.waitForHeld(1));
  test::processEventsFor(300ms);
  ASSERT_TRUE(create);
  EXPECT_TRUE(save->isLoading());
  EXPECT_TRUE(save->spinner()->isVisible());
  EXPECT_FALSE(cancel->isEnabled());

  creating.release();
  ASSERT_TRUE(test::waitUntil([&] { return !create || !create->isVisible(); }));
  ASSERT_TRUE(listing.waitForHeld(1));
  test::processEventsFor(300ms);
  EXPECT_TRUE(tableSpinning()) << "the list gives no sign that the new workspace is on its way";

  listing.release();
  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 2; }));
  EXPECT_TRUE(test::waitUntil([&] { return !tableSpinning(); }));
}

// A form keeps what was typed until it is accepted: an empty name is marked at its field and sends
// nothing; a refusal of the service leaves the dialog open with its texts, its message clear of the
// dialog's buttons; the next save creates the workspace and closes the dialog.
TEST_F(WorkspaceListScreensTest, TheCreateDialogStaysOpenWithItsTextsUntilTheWorkspaceIsCreated) {
  QPointer<AppModalDialog> create = openAnnasCreateDialog();
  ASSERT_NE(create, nullptr);
  auto* name = create->findChild<QLineEdit*>(QStringLiteral("workspaceCreateName"));
  auto* description = create->findChild<QPlainTextEdit*>(QStringLiteral("workspaceCreateDescription"));
  auto* error = create->findChild<QLabel*>(QStringLiteral("workspaceCreateNameError"));
  auto* save = create->findChild<FormPrimaryButton*>(QStringLiteral("workspaceCreateSave"));
  ASSERT_TRUE(name && description && error && save);
  EXPECT_FALSE(error->isVisible());
  description->setPlainText(QStringLiteral("Склад у вокзала"));
  typeInto(name, QStringLiteral("   "));
  backend.clearCalls();

  // 1. Blanks only: the field says why, nothing is sent, the description stays.
  test::click(save);
  test::processEventsFor(100ms);
  ASSERT_TRUE(create);
  EXPECT_TRUE(create->isVisible());
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), tr_(QStringLiteral("workspace_name_required")));
  EXPECT_TRUE(name->styleSheet().contains(formDestructiveColor().name())) << name->styleSheet().toStdString();
  EXPECT_EQ(description->toPlainText(), QStringLiteral("Склад у вокзала"));
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceCreateAndConnect), 0);
  // Typing clears the mark.
  typeInto(name, QStringLiteral("Новый склад"));
  EXPECT_FALSE(error->isVisible());

  // 2. The service refuses: the dialog and its texts stay; the message does not lie on its buttons.
  backend.queueReply(rpc::kWorkspaceCreateAndConnect,
                     test::FakeReply::serviceError({.code = 50000,
                                                    .http = 500,
                                                    .grpc = grpc::StatusCode::INTERNAL,
                                                    .messageEn = "The service is busy",
                                                    .messageRu = "Сервис занят"}));
  // The message is older than this clock: one gone after it ran its display time has expired.
  QElapsedTimer sinceRefused;
  sinceRefused.start();
  test::click(save);
  ASSERT_TRUE(test::waitUntil([&] { return AppTooltipNotifier::instance().currentSnackbar() != nullptr; }));
  ASSERT_TRUE(test::waitUntil([&] { return save->isEnabled(); }));
  ASSERT_TRUE(create);
  EXPECT_TRUE(create->isVisible());
  EXPECT_EQ(name->text(), QStringLiteral("Новый склад"));
  EXPECT_EQ(description->toPlainText(), QStringLiteral("Склад у вокзала"));
  // The message deletes itself once its time is up, which a loaded machine may reach within the waits
  // below: it is read after them only while this guard holds.
  const QPointer<AppSnackbar> message = AppTooltipNotifier::instance().currentSnackbar();
  ASSERT_TRUE(message);
  ASSERT_EQ(message->window(), create.data());
  for (auto* button : create->findChildren<QAbstractButton*>()) {
    // The message's own close control lies on it.
    if (!button->isVisibleTo(create) || message->isAncestorOf(button)) continue;
    const QRect at(button->mapTo(create, QPoint(0, 0)), button->size());
    EXPECT_FALSE(message->geometry().intersects(at)) << button->objectName().toStdString();
  }
  // In a narrow window the form fills it and its buttons stand at the bottom: the message moves up.
  window.resize(420, 520);
  ASSERT_TRUE(test::waitUntil([&] { return create->height() <= 520; }));
  test::processEventsFor(50ms);
  const QRect saveAt(save->mapTo(create, QPoint(0, 0)), save->size());
  if (message) {
    EXPECT_FALSE(message->geometry().intersects(saveAt));
  } else {
    EXPECT_GE(sinceRefused.elapsed(), AppSnackbar::kDisplayMsec) << "the message went before its time";
  }
  window.resize(1200, 900);
  delete message.data();

  // 3. Accepted: one workspace with both texts, the dialog closes.
  test::click(save);
  ASSERT_TRUE(test::waitUntil([&] { return !create || !create->isVisible(); }));
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceCreateAndConnect), 2);
  const auto sent =
      backend.lastCall(rpc::kWorkspaceCreateAndConnect)->requestAs<zenmor::CreateWorkspaceRequest>();
  EXPECT_EQ(sent.name(), "Новый склад");
  EXPECT_EQ(sent.description(), "Склад у вокзала");
}

// The create dialog's Save stands in the primary colour: its text is drawn light on it, in both themes.
TEST_F(WorkspaceListScreensTest, TheCreateDialogsSaveIsLightTextOnThePrimaryColour) {
  signIn("anna@example.com");
  auto* screen = openList<WorkspaceListScreen>(QStringLiteral("/app/workspace/list"), 1);
  ASSERT_NE(screen, nullptr);
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
    test::switchTheme(mode);
    test::processEventsFor(50ms);
    AppModalDialog* create = openCreateDialog(screen);
    ASSERT_NE(create, nullptr);
    auto* save = create->findChild<FormPrimaryButton*>(QStringLiteral("workspaceCreateSave"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return save->label()->height() > 0; }));
    // The pixel of the label that stands out most from the button's fill is the text's own colour.
    const QColor fill = save->currentBackground();
    // The label as drawn, over the button's fill.
    QImage shot(save->label()->size(), QImage::Format_ARGB32);
    shot.fill(fill);
    save->label()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    QColor text = fill;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (test::contrastRatio(shot.pixelColor(x, y), fill) > test::contrastRatio(text, fill))
          text = shot.pixelColor(x, y);
    EXPECT_GT(text.lightnessF(), fill.lightnessF())
        << text.name().toStdString() << " on " << fill.name().toStdString();
    EXPECT_GE(test::contrastRatio(text, fill), 3.0)
        << text.name().toStdString() << " on " << fill.name().toStdString();
    create->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !test::shownDialog(&window); }));
  }
  test::switchTheme(ThemeMode::light);
}

TEST_F(WorkspaceListScreensTest, ATopUpOpensThePaymentPageAndTheWaitDialogShowsTheCreditedBalance) {
  backend.state().area<test::FakeBilling>().setNextConfirmationToken("a+b/c=d&e");
  ASSERT_NO_FATAL_FAILURE(openTopUp(QStringLiteral("250.50")));
  WorkspaceListScreen* screen = userScreen;
  EXPECT_NE(edit->findChild<QWidget*>(QStringLiteral("wsTransferOwnerButton")), nullptr)
      << "the owner may transfer";
  test::click(topUp->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());

  AppModalDialog* wait = waitForDialog(QStringLiteral("browserPaymentWaitDialog"));
  ASSERT_NE(wait, nullptr);
  // The dialog must stay through the polls; one that closed by mistake deletes itself with its label,
  // so across the waits both are read only while this guard holds.
  const QPointer<AppModalDialog> waitShown(wait);
  const auto& payment =
      backend.lastCall(rpc::kBillingCreateYooKassaPayment)->requestAs<zenmor::CreateYooKassaPaymentRequest>();
  EXPECT_EQ(payment.amount(), "250.50");
  EXPECT_EQ(payment.payer_type(), "individual");
  const QString origin = config::serviceOrigin();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0],
            QStringLiteral("https://") + QUrl(origin).host() +
                QStringLiteral("/pay/?token=a%2Bb%2Fc%3Dd%26e&return=") +
                QString::fromLatin1(QUrl::toPercentEncoding(origin + QStringLiteral("/pay/return.html"))));
  EXPECT_EQ(modes[0], UrlService::LaunchMode::ExternalApplication);
  auto* balance = wait->findChild<QLabel*>(QStringLiteral("paymentWaitBalance"));
  EXPECT_EQ(balance->text(), QStringLiteral("100.00"));

  // A poll after the first frame, then every 3 s; the credited payment shows in dialog and row.
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kBillingCheckYooKassaPayment) == 1; }, 1s));
  const std::string paymentId = backend.lastCall(rpc::kBillingCheckYooKassaPayment)
                                    ->requestAs<zenmor::CheckYooKassaPaymentRequest>()
                                    .payment_id();
  backend.state().area<test::FakeBilling>().setPaymentStatus(paymentId, "succeeded");
  // Later polls come from a 3 s timer of the dialog; the next one brings the credit, however late.
  bool pollsEvery3s = false;
  ASSERT_TRUE(waitShown);
  for (QTimer* timer : wait->findChildren<QTimer*>())
    pollsEvery3s =
        pollsEvery3s || (timer->isActive() && timer->interval() == BrowserPaymentWaitDialog::kPollIntervalMs);
  EXPECT_TRUE(pollsEvery3s);
  EXPECT_EQ(BrowserPaymentWaitDialog::kPollIntervalMs, 3000);
  ASSERT_TRUE(test::waitUntil([&] { return waitShown && balance->text() == u"350.50"; }, 20s));
  EXPECT_TRUE(wait->isVisible()) << "the wait dialog never closes by itself";
  for (const WorkspaceDetail& detail : screen->controller()->visibleWorkspaces())
    if (detail.workspace.name == u"Склад Анны") {
      EXPECT_EQ(detail.balance->amount, QStringLiteral("350.50"));
    }

  test::click(wait->findChild<FormPrimaryButton*>(QStringLiteral("paymentWaitOk")));
  // The payment is made: the top-up dialog closes, the edit dialog stays.
  ASSERT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) == edit; }));

  // Neither the confirmation token nor the invitation codes reach the support log.
  const QString log = test::supportLogText(supportDir.path(), QString::fromStdString(paymentId));
  EXPECT_TRUE(log.contains(QStringLiteral("CreateYooKassaPayment")));
  EXPECT_FALSE(log.contains(QStringLiteral("a+b/c=d&e")));
  EXPECT_FALSE(log.contains(QStringLiteral("a%2Bb%2Fc")));
}

// A payment's check that answers the balance as 256 KB of one-letter lines held the wait dialog 3.0-4.6 s
// in the sanitized tree, its label laying out every line: the dialog shows the balance within the bound,
// held to the lines a value shows.
TEST_F(WorkspaceListScreensTest, ABalanceOfManyLinesFromThePaymentsCheckShowsInTime) {
  QString lines;
  while (lines.size() < 256 * 1024) lines += QStringLiteral("7\n");
  backend.setResponseMutator(
      rpc::kBillingCheckYooKassaPayment,
      [amount = lines.toStdString()](google::protobuf::Message& answer, const test::FakeCall&) {
        auto& check = static_cast<zenmor::CheckYooKassaPaymentResponse&>(answer);
        check.set_status("succeeded");
        check.set_balance_updated(true);
        check.mutable_balance()->set_amount(amount);
      });
  ASSERT_NO_FATAL_FAILURE(openTopUp(QStringLiteral("250.50")));
  const qint64 started = test::threadCpuMs();
  test::click(topUp->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  const QPointer<AppModalDialog> wait = waitForDialog(QStringLiteral("browserPaymentWaitDialog"));
  ASSERT_NE(wait, nullptr);
  auto* balance = wait->findChild<QLabel*>(QStringLiteral("paymentWaitBalance"));
  ASSERT_TRUE(test::waitUntil([&] { return wait && balance->text().startsWith(u'7'); }, 5s));
  (void)wait->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the wait dialog with a balance of many lines: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kOutsideFieldBoundMs);
  EXPECT_LE(balance->text().count(u'\n'), kShownValueBound.lines);
  EXPECT_LE(balance->text().size(), kShownValueBound.length);
  test::click(wait->findChild<FormPrimaryButton*>(QStringLiteral("paymentWaitOk")));
}

TEST_F(WorkspaceListScreensTest, ABrowserThatDoesNotOpenShowsTheInfoTextAndNoWaitDialog) {
  openerAnswer = false;
  ASSERT_NO_FATAL_FAILURE(openTopUp(QStringLiteral("10")));
  test::click(topUp->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* top = test::shownDialog(&window);
    return top && top != topUp && top != edit;
  }));
  AppModalDialog* info = test::shownDialog(&window);
  QStringList texts;
  for (QWidget* child : info->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(child)) texts << label->text();
    if (auto* text = qobject_cast<MyText*>(child)) texts << text->displayText();
  }
  EXPECT_TRUE(
      texts.join(u'\n').contains(QStringLiteral("Could not open the browser for the YooKassa payment.")))
      << texts.join(u'\n').toStdString();
  EXPECT_NE(info->objectName(), QStringLiteral("browserPaymentWaitDialog"));
  info->reject();
  ASSERT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) == topUp; }));
  test::processEventsFor(100ms);
  EXPECT_TRUE(topUp->isVisible()) << "the top-up dialog keeps its input";
  EXPECT_EQ(backend.callCount(rpc::kBillingCheckYooKassaPayment), 0);
}

TEST_F(WorkspaceListScreensTest, AnAdministratorBlocksBillingWithAReasonTopsUpAndTransfersAnyWorkspace) {
  signIn("olga@example.com");
  auto* screen = openList<AdminWorkspaceListScreen>(QStringLiteral("/app/admin/workspace_list"), 2);
  ASSERT_NE(screen, nullptr);
  const std::string deactivate = "/zenmor.WorkspaceService/DeActivate";

  // Billing block (edit, billing block, block, delete): a refusal keeps the reason.
  backend.queueReply(deactivate, test::FakeReply::serviceError({.code = 50000,
                                                                .http = 500,
                                                                .grpc = grpc::StatusCode::INTERNAL,
                                                                .messageEn = "",
                                                                .messageRu = ""}));
  ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Бориса"), 1));
  // The dialog deletes itself once it closes: held weakly, so the wait below never reads a deleted one.
  QPointer<AppModalDialog> reason = waitForDialog(QStringLiteral("workspaceUnblockDialog"));
  ASSERT_NE(reason, nullptr);
  auto* field = reason->findChild<QLineEdit*>(QStringLiteral("singleField"));
  typeInto(field, QStringLiteral("Долг за март"));
  auto* submit = reason->findChild<FormPrimaryButton*>(QStringLiteral("singleFieldSubmit"));
  test::click(submit);
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(deactivate) == 1; }));
  // The button takes a press again once the refusal has come back.
  ASSERT_TRUE(test::waitUntil([&] { return reason && !submit->isLoading(); }));
  EXPECT_TRUE(reason->isVisible());
  EXPECT_EQ(field->text(), QStringLiteral("Долг за март"));
  test::click(submit);
  ASSERT_TRUE(test::waitUntil(
      [&] { return backend.callCount(deactivate) == 2 && (!reason || !reason->isVisible()); }));
  EXPECT_EQ(backend.lastCall(deactivate)->requestAs<zenmor::DeActivateWorkspaceRequest>().workspace_id(),
            foreign);
  test::processEventsFor(200ms);

  // The edit dialog of a workspace Olga does not own: direct top-up and the transfer.
  ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Анны"), 0));
  AppModalDialog* edit = waitForDialog(QStringLiteral("wsAdminEditDialog"));
  ASSERT_NE(edit, nullptr);
  // The edit dialog must outlive the top-up's answer; one closed by mistake deletes itself, so after the
  // waits it is read only while this guard holds.
  const QPointer<AppModalDialog> editShown(edit);
  test::click(edit->findChild<QWidget*>(QStringLiteral("wsTopUpButton")));
  AppModalDialog* balanceDialog = waitForDialog(QStringLiteral("wsBalanceEditDialog"));
  ASSERT_NE(balanceDialog, nullptr);
  typeInto(balanceDialog->findChild<QLineEdit*>(QStringLiteral("wsBalanceAmountField")),
           QStringLiteral("25"));
  test::click(balanceDialog->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  ASSERT_TRUE(test::waitUntil([&] { return editShown && test::shownDialog(&window) == edit; }));
  EXPECT_EQ(backend.lastCall("/zenmor.BillingService/TopUp")->requestAs<zenmor::TopUpRequest>().amount(),
            "25");
  ASSERT_TRUE(test::waitUntil([&] {
    return editShown && edit->findChild<QLabel*>(QStringLiteral("wsBalanceText"))->text() == u"125.00";
  }));
  ASSERT_TRUE(editShown);

  test::click(edit->findChild<QWidget*>(QStringLiteral("wsTransferOwnerButton")));
  AppModalDialog* transfer = waitForDialog(QStringLiteral("wsTransferOwnerDialog"));
  ASSERT_NE(transfer, nullptr);
  typeInto(transfer->findChild<QLineEdit*>(QStringLiteral("wsNewOwnerEmailField")),
           QStringLiteral(" boris@example.com "));
  test::click(transfer->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton());
  ASSERT_TRUE(test::waitUntil([&] { return editShown && test::shownDialog(&window) == edit; }));
  const auto& moved = backend.lastCall("/zenmor.WorkspaceService/TransferOwnership")
                          ->requestAs<zenmor::TransferOwnershipRequest>();
  EXPECT_EQ(moved.workspace_id(), own);
  EXPECT_EQ(moved.new_owner_email(), "boris@example.com");
  EXPECT_TRUE(test::waitUntil([&] {
    return editShown &&
           edit->findChild<QLabel*>(QStringLiteral("wsOwnerEmail"))->text() == u"boris@example.com";
  }));
  ASSERT_TRUE(editShown);
  edit->reject();
  test::processEventsFor(50ms);
}

// Another administrator's description goes back as it came when the dialog is saved without touching
// it. One of a megabyte without a break took a minute to open word-wrapped: it opens within the bound,
// read-only, saying that it is too long to edit here. A short one is edited as ever; the field's own
// reading of a CR LF (LF) and a no-break space (a space) does not reach the service.
// An administrator's balance change the service refuses (an amount with more digits than its money
// columns hold, once credited as 99999999999999999999999, or more places) books nothing, and the refusal
// stands under the amount field until the amount is edited; an amount it holds goes through.
TEST_F(WorkspaceListScreensTest, ABalanceChangeTheServiceRefusesStandsAtTheAmountField) {
  signIn("olga@example.com");
  auto* screen = openList<AdminWorkspaceListScreen>(QStringLiteral("/app/admin/workspace_list"), 2);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Анны"), 0));
  AppModalDialog* editor = waitForDialog(QStringLiteral("wsAdminEditDialog"));
  ASSERT_NE(editor, nullptr);
  const QPointer<AppModalDialog> editShown(editor);
  const struct {
    const char* button;
    const char* rpc;
    QString amount;
    bool refused;
  } cases[] = {
      {"wsTopUpButton", "/zenmor.BillingService/TopUp", QStringLiteral("99999999999999999999999"), true},
      {"wsTopUpButton", "/zenmor.BillingService/TopUp", QStringLiteral("10000000000000000"), true},
      {"wsTopUpButton", "/zenmor.BillingService/TopUp", QStringLiteral("0.001"), true},
      {"wsTopDownButton", "/zenmor.BillingService/TopDown", QStringLiteral("99999999999999999"), true},
      {"wsTopUpButton", "/zenmor.BillingService/TopUp", QStringLiteral("25"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount.toStdString());
    ASSERT_TRUE(editShown);
    const int before = backend.callCount(c.rpc);
    test::click(editor->findChild<QWidget*>(QString::fromLatin1(c.button)));
    const QPointer<AppModalDialog> balance = waitForDialog(QStringLiteral("wsBalanceEditDialog"));
    ASSERT_NE(balance, nullptr);
    auto* amount = balance->findChild<QLineEdit*>(QStringLiteral("wsBalanceAmountField"));
    auto* error = balance->findChild<QLabel*>(QStringLiteral("wsBalanceAmountError"));
    typeInto(amount, c.amount);
    auto* save = balance->findChild<stock_dialogs::SaveCancelButtons*>()->saveButton();
    test::click(save);
    ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(c.rpc) == before + 1; }));
    if (!c.refused) {
      ASSERT_TRUE(test::waitUntil([&] { return !balance || !balance->isVisible(); }));
      continue;
    }
    ASSERT_TRUE(test::waitUntil([&] { return balance && !save->isLoading() && error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("Invalid amount"));
    EXPECT_EQ(amount->text(), c.amount) << "the dialog keeps the amount";
    typeInto(amount, QStringLiteral("1"));
    EXPECT_FALSE(error->isVisible()) << "an edit clears the refusal";
    balance->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !balance || !balance->isVisible(); }));
  }
  ASSERT_TRUE(test::waitUntil([&] {
    return editShown && editor->findChild<QLabel*>(QStringLiteral("wsBalanceText"))->text() == u"125.00";
  })) << "only the last change was booked";
}

TEST_F(WorkspaceListScreensTest, AnOutsideDescriptionOpensTheEditDialogInTimeAndGoesBackAsItCame) {
  const struct {
    const char* name;
    QString description;
    bool tooLong;
  } cases[] = {
      {"a megabyte without a break", test::outsideFieldText(), true},
      {"CR LF and a no-break space", QStringLiteral("Склад у реки\r\nворота\u00A0№2"), false},
  };
  signIn("olga@example.com");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend.state().locked(
        [&](test::FakeModel& model) { model.workspaces.at(own).description = c.description.toStdString(); });
    auto* screen = openList<AdminWorkspaceListScreen>(QStringLiteral("/app/admin/workspace_list"), 2);
    ASSERT_NE(screen, nullptr);
    backend.clearCalls();
    const qint64 started = test::threadCpuMs();
    ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Анны"), 0));
    const QPointer<AppModalDialog> edit = waitForDialog(QStringLiteral("wsAdminEditDialog"));
    ASSERT_NE(edit, nullptr);
    auto* field = edit->findChild<QPlainTextEdit*>(QStringLiteral("wsEditDescriptionField"));
    ASSERT_NE(field, nullptr);
    (void)edit->grab();
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  the edit dialog with " << c.name << ": " << ms << " ms" << std::endl;
    EXPECT_LT(ms, test::kOutsideFieldBoundMs);
    if (c.tooLong) {
      EXPECT_TRUE(test::showsTooLongToEdit(field, c.description));
    } else {
      EXPECT_FALSE(field->isReadOnly());
      EXPECT_EQ(field->toPlainText(), QStringLiteral("Склад у реки\nворота №2"));
    }

    test::click(edit->findChild<QWidget*>(QStringLiteral("dialogSaveButton")));
    ASSERT_TRUE(backend.waitForCalls("/zenmor.WorkspaceService/Update", 1));
    const auto sent =
        backend.lastCall("/zenmor.WorkspaceService/Update")->requestAs<zenmor::UpdateWorkspaceRequest>();
    EXPECT_TRUE(sent.description() == c.description.toStdString())
        << sent.description().size() << " bytes sent of " << c.description.toStdString().size();
    ASSERT_TRUE(test::waitUntil([&] { return !edit || !edit->isVisible(); }));
    test::processEventsFor(50ms);
  }
}

// Another administrator's name of the workspace, a megabyte without a break, held the edit dialog for
// seconds in its one-line field, and a subscription status the client does not know, as long, as
// much in its pill, and the service's price of the plan in its read-only field: the dialog opens within
// the bound, the name read-only with the note that it is too long to edit here, the price as far as its
// field shows, and the name goes back as it came.
TEST_F(WorkspaceListScreensTest, AnOutsideNameOpensTheEditDialogInTimeAndGoesBackAsItCame) {
  const QString name = test::outsideFieldText();
  signIn("olga@example.com");
  backend.state().locked([&](test::FakeModel& model) { model.workspaces.at(own).name = name.toStdString(); });
  backend.setResponseMutator(
      "/zenmor.WorkspaceService/ListPaginatedRoot",
      [status = name.toStdString()](google::protobuf::Message& answer, const test::FakeCall&) {
        auto& page = static_cast<zenmor::ListWorkspacesDetailResponse&>(answer);
        for (auto& workspace : *page.mutable_workspaces()) {
          workspace.mutable_subscription()->set_status(status);
          workspace.mutable_plan()->set_price(status);
        }
      });
  auto* screen = openList<AdminWorkspaceListScreen>(QStringLiteral("/app/admin/workspace_list"), 2);
  ASSERT_NE(screen, nullptr);
  backend.clearCalls();
  const qint64 started = test::threadCpuMs();
  ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), name, 0));
  const QPointer<AppModalDialog> edit = waitForDialog(QStringLiteral("wsAdminEditDialog"));
  ASSERT_NE(edit, nullptr);
  auto* field = edit->findChild<QLineEdit*>(QStringLiteral("wsEditNameField"));
  ASSERT_NE(field, nullptr);
  (void)edit->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the edit dialog with a megabyte name and price: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kOutsideFieldBoundMs);
  EXPECT_TRUE(test::showsTooLongToEdit(field));
  auto* price = edit->findChild<QLineEdit*>(QStringLiteral("wsPlanPrice"));
  ASSERT_NE(price, nullptr);
  QString shownPrice = price->text();
  if (shownPrice.endsWith(kShownCutMark)) shownPrice.chop(1);
  EXPECT_TRUE(name.startsWith(shownPrice)) << "the price's start";
  EXPECT_LE(price->text().size(), lineLimitedText(name, 1).size()) << "the price was laid out whole";

  test::click(edit->findChild<QWidget*>(QStringLiteral("dialogSaveButton")));
  ASSERT_TRUE(backend.waitForCalls("/zenmor.WorkspaceService/Update", 1));
  const auto sent =
      backend.lastCall("/zenmor.WorkspaceService/Update")->requestAs<zenmor::UpdateWorkspaceRequest>();
  EXPECT_TRUE(sent.name() == name.toStdString())
      << sent.name().size() << " bytes sent of " << name.toStdString().size();
  ASSERT_TRUE(test::waitUntil([&] { return !edit || !edit->isVisible(); }));
  backend.clearResponseMutator("/zenmor.WorkspaceService/ListPaginatedRoot");
  test::processEventsFor(50ms);
}

// The lists of a workspace that its edit dialog opens are as long as the service makes them and hold
// what other members typed: twenty thousand members, invitations, events, subscriptions, payments or
// plans built a tile of widgets each and held the window for many seconds, and a text of a megabyte of
// short lines, bidirectional controls or marks in every field was laid out whole in every tile. Each
// list opens and closes within the bound of the interface thread's work.
TEST_F(WorkspaceListScreensTest, AWorkspacesListsOfOutsideLengthOpenAndCloseInTime) {
  const struct {
    const char* opener;
    const char* dialog;
    std::string operation;
  } lists[] = {
      {"button:workspace_members_btn", "wsMembersDialog", rpc::kWorkspaceListMembers},
      {"button:workspace_invitations_btn", "wsInvitationsDialog", "/zenmor.WorkspaceService/ListInvites"},
      {"button:workspace_events_btn", "wsEventsDialog", "/zenmor.WorkspaceService/ListActivityJournal"},
      {"button:workspace_subscriptions_btn", "wsSubscriptionsDialog",
       "/zenmor.BillingService/ListSubscriptions"},
      {"button:workspace_transactions_btn", "wsTransactionsDialog",
       "/zenmor.BillingService/ListTransactions"},
      {"wsPlanPickButton", "wsPlanPickerDialog", rpc::kBillingListPlans},
  };
  const struct {
    const char* what;
    test::HostileShape shape;
  } shapes[] = {{"20,000 rows", test::HostileShape::manyRows},
                {"hostile texts", test::HostileShape::mixedText}};
  // One of each for the service to list, and so to multiply.
  backend.state().area<test::FakeWorkspaceAdmin>().addInvite(own, {.token = "invite-1", .acl = 1});
  backend.state().area<test::FakeWorkspaceAdmin>().addEvent(own, "user_added", "by the owner",
                                                            "anna@example.com");
  backend.state().area<test::FakeBilling>().subscribe(own, test::FakeBilling::basicPlanId);
  signIn("olga@example.com");
  auto* screen = openList<AdminWorkspaceListScreen>(QStringLiteral("/app/admin/workspace_list"), 2);
  ASSERT_NE(screen, nullptr);
  for (const auto& shape : shapes) {
    for (const auto& list : lists) {
      SCOPED_TRACE(std::string(list.dialog) + ", " + shape.what);
      const test::HostileShape applied = shape.shape;
      backend.setResponseMutator(list.operation,
                                 [applied](google::protobuf::Message& answer, const test::FakeCall&) {
                                   test::makeHostile(answer, applied);
                                 });
      ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Анны"), 0));
      const QPointer<AppModalDialog> edit = waitForDialog(QStringLiteral("wsAdminEditDialog"));
      ASSERT_NE(edit, nullptr);
      test::processEventsFor(50ms);
      backend.clearCalls();

      qint64 started = test::threadCpuMs();
      auto* opener = edit->findChild<QWidget*>(QString::fromLatin1(list.opener));
      ASSERT_NE(opener, nullptr);
      test::click(opener);
      const QPointer<AppModalDialog> shown = waitForDialog(QString::fromLatin1(list.dialog));
      ASSERT_NE(shown, nullptr);
      // Listed: the counter counts the rows (the plan picker lists the plans the edit dialog holds).
      const auto listed = [&] {
        auto* counter = shown ? shown->findChild<QLabel*>(QStringLiteral("wsListCounter")) : nullptr;
        return list.operation == rpc::kBillingListPlans || (counter && counter->text() != u"0");
      };
      ASSERT_TRUE(test::waitUntil(listed, 60s));
      (void)shown->grab();
      const qint64 opened = test::threadCpuMs() - started;

      started = test::threadCpuMs();
      shown->reject();
      ASSERT_TRUE(test::waitUntil([&] { return !shown; }));
      const qint64 closed = test::threadCpuMs() - started;
      std::cout << "  " << list.dialog << " with " << shape.what << ": open " << opened << " ms, close "
                << closed << " ms" << std::endl;
      EXPECT_LT(opened, test::kHostileBoundMs);
      EXPECT_LT(closed, test::kHostileBoundMs);

      backend.clearResponseMutator(list.operation);
      edit->reject();
      ASSERT_TRUE(test::waitUntil([&] { return !edit || !edit->isVisible(); }));
      test::processEventsFor(50ms);
    }
  }
}

// A workspace role is a bit of the member's 64-bit rights: a service that lists twenty thousand roles
// (the same bits again and again) built a check box with its texts for each, and the forms that give
// roles opened in seconds. Each bit is offered once, by its first role.
TEST_F(WorkspaceListScreensTest, ThousandsOfListedRolesOfferEachBitOnce) {
  backend.setResponseMutator(rpc::kInfoGetAclWsInfo,
                             [](google::protobuf::Message& answer, const test::FakeCall&) {
                               test::makeHostile(answer, test::HostileShape::manyRows);
                             });
  signIn("olga@example.com");
  auto* screen = openList<AdminWorkspaceListScreen>(QStringLiteral("/app/admin/workspace_list"), 2);
  ASSERT_NE(screen, nullptr);
  const struct {
    const char* list;
    const char* listDialog;
    const char* form;
  } forms[] = {
      {"button:workspace_members_btn", "wsMembersDialog", "wsAddMemberDialog"},
      {"button:workspace_invitations_btn", "wsInvitationsDialog", "wsCreateInviteDialog"},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    ASSERT_TRUE(test::clickWorkspaceAction(screen->table(), QStringLiteral("Склад Анны"), 0));
    const QPointer<AppModalDialog> edit = waitForDialog(QStringLiteral("wsAdminEditDialog"));
    ASSERT_NE(edit, nullptr);
    test::click(edit->findChild<QWidget*>(QString::fromLatin1(f.list)));
    const QPointer<AppModalDialog> list = waitForDialog(QString::fromLatin1(f.listDialog));
    ASSERT_NE(list, nullptr);
    test::processEventsFor(100ms);
    const qint64 started = test::threadCpuMs();
    test::click(list->findChild<QWidget*>(QStringLiteral("wsListAdd")));
    const QPointer<AppModalDialog> form = waitForDialog(QString::fromLatin1(f.form));
    ASSERT_NE(form, nullptr);
    (void)form->grab();
    const qint64 opened = test::threadCpuMs() - started;
    std::cout << "  " << f.form << " with 20,000 listed roles: " << opened << " ms" << std::endl;
    EXPECT_LT(opened, test::kHostileBoundMs / 5);
    QSet<QString> bits;
    int boxes = 0;
    for (QCheckBox* box : form->findChildren<QCheckBox*>())
      if (box->objectName().startsWith(QStringLiteral("roleBit:"))) {
        ++boxes;
        bits.insert(box->objectName());
      }
    EXPECT_GT(boxes, 0);
    EXPECT_EQ(boxes, bits.size()) << "a bit offered twice";
    for (AppModalDialog* open : {form.data(), list.data(), edit.data()}) {
      open->reject();
      test::processEventsFor(50ms);
    }
  }
}

// The payment page lies under the service's own host and port: a service on a port of its own (the
// demo's fake) used to be sent to port 443 of its host.
TEST(WorkspaceListPaymentPageTest, ThePaymentPageKeepsThePortOfTheServiceOrigin) {
  const struct {
    const char* origin;
    const char* page;
  } cases[] = {
      {"https://zenmor.ru",
       "https://zenmor.ru/pay/?token=t&return=https%3A%2F%2Fzenmor.ru%2Fpay%2Freturn.html"},
      {"https://localhost:50443",
       "https://localhost:50443/pay/?token=t&return=https%3A%2F%2Flocalhost%3A50443%2Fpay%2Freturn.html"},
      {"https://[::1]:8443",
       "https://[::1]:8443/pay/?token=t&return=https%3A%2F%2F%5B%3A%3A1%5D%3A8443%2Fpay%2F"
       "return.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        WorkspaceListScreen::buildYooKassaRedirectUrl(QStringLiteral("t"), QString::fromLatin1(c.origin)),
        QString::fromLatin1(c.page))
        << c.origin;
  }
}

// The frame places the closed button at the page's corner; opened, its entries rise above it at their
// full height (they were squeezed into the closed button's room, their labels unreadable).
TEST(WorkspacesFabTest, OpenedEntriesGetTheirFullHeightAboveTheButton) {
  test::resetAppearance();
  QWidget page;
  page.resize(900, 700);
  auto* fab = new WorkspacesFab({}, {}, &page);
  fab->adjustSize();
  fab->move(page.width() - fab->width() - 16, page.height() - fab->height() - 16);
  page.show();
  const int bottom = fab->geometry().bottom();
  const QRect button = fab->mainButton()->geometry().translated(fab->pos());

  test::click(fab->mainButton());
  const auto full = [](QWidget* entry) {
    auto* label = entry->findChild<QToolButton*>(entry->objectName() + QStringLiteral(":label"));
    return entry->isVisible() && entry->height() >= entry->sizeHint().height() && label &&
           label->height() >= label->sizeHint().height();
  };
  EXPECT_TRUE(test::waitUntil([&] { return full(fab->createEntry()) && full(fab->joinEntry()); }))
      << "entries " << fab->createEntry()->height() << " and " << fab->joinEntry()->height() << " high";
  EXPECT_EQ(fab->geometry().bottom(), bottom);
  EXPECT_EQ(fab->mainButton()->geometry().translated(fab->pos()), button);
  EXPECT_GE(fab->y(), 0);
  EXPECT_LT(fab->joinEntry()->mapTo(&page, QPoint(0, 0)).y(),
            fab->createEntry()->mapTo(&page, QPoint(0, 0)).y());

  // Closed again, it gives the room back.
  test::click(fab->mainButton());
  EXPECT_TRUE(
      test::waitUntil([&] { return !fab->joinEntry()->isVisible() && !fab->createEntry()->isVisible(); }));
  EXPECT_EQ(fab->geometry().bottom(), bottom);
  EXPECT_EQ(fab->mainButton()->geometry().translated(fab->pos()), button);
}

// The entries' labels are shown whole in every language: the column grows for the longest of them
// ("Присоединиться по приглашению") instead of cutting it at both ends.
TEST(WorkspacesFabTest, EveryLabelIsShownWholeInEveryLanguage) {
  test::PreferencesFixture prefs;
  test::resetAppearance();
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    QWidget page;
    page.resize(900, 700);
    auto* fab = new WorkspacesFab({}, {}, &page);
    fab->adjustSize();
    fab->move(page.width() - fab->width() - 16, page.height() - fab->height() - 16);
    page.show();
    test::click(fab->mainButton());
    ASSERT_TRUE(test::waitUntil([&] {
      return fab->joinEntry()->isVisible() && fab->createEntry()->isVisible() &&
             static_cast<QGraphicsOpacityEffect*>(fab->joinEntry()->graphicsEffect())->opacity() == 1.0;
    }));
    const std::vector<test::CutText> cuts = test::cutInterfaceTexts(&page);
    for (const test::CutText& cut : cuts) ADD_FAILURE() << cut.describe();
  }
  Translator::resetForTesting();
}

}  // namespace
