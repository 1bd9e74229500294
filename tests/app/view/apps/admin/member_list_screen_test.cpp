// The user accounts screen on its routes against the fake back end: an administrator of the service
// with 45 accounts searches, selects, blocks, deletes, creates and edits accounts as a user does.

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

#include "api/pb/root.pb.h"
#include "fake_backend/fake_reply.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_service_state.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/outside_image.h"
#include "helpers/widgets/administration/acl_roles_selector_box.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/user_avatar.h"
#include "support/file_dialogs_double.h"
#include "support/hostile_pictures.h"
#include "support/outside_field_text.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/sign_in_pages_test.h"
#include "support/table_clicks.h"
#include "support/text_fit.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_users_table_box.h"
#include "view/apps/admin/member_list_screen.h"

using namespace std::chrono_literals;

namespace {

// An INTERNAL error with both message texts empty, to be queued in place of the fake service's own
// answer. One queued refusal serves one call: the single delete test presses its button twice and
// counts on the second call being answered normally.
test::FakeReply refusal() {
  return test::FakeReply::serviceError(
      {.code = 50000, .http = 500, .grpc = grpc::StatusCode::INTERNAL, .messageEn = "", .messageRu = ""});
}

// Each test starts signed in as an administrator, with 45 accounts in the fake service, no
// recorded calls and the accounts screen not yet opened. A test seeds what else it needs, calls
// openScreen(), which fills screen and box, and then works through the helpers, which address rows
// by their place in the loaded table. What the program told the user collects in snackbars, and
// what it sent is read back from backend.
class MemberListScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    // Keeps the headlines of snackbars and drops messages shown in other ways. The lambda holds
    // this, so TearDown has to take it out again.
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
    // Rights are a bit mask: 4 is bit 2, which the role column shows as "admin", and the 8 of the
    // accounts below is bit 3, "user".
    adminId = backend.state().addAccount(
        {.email = "admin@example.com", .password = "Secret-1", .name = "Admin", .acl = 4});
    // Every third account is an Anna: 0, 3, 6 and so on to 42, which makes 15 of them and 29 named
    // Boris.
    for (int i = 0; i < 44; ++i) {
      // The leading zero makes the order by e-mail the order of the numbers: user02 comes before
      // user10, where "user2" would come after it.
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      backend.state().addAccount({.email = "user" + n + "@example.com",
                                  .name = (i % 3 == 0 ? "Anna " : "Boris ") + n,
                                  .acl = 8,
                                  .createdAtSeconds = 1709622489});
    }
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("admin@example.com")},
                                           {QStringLiteral("password"), "Secret-1"}}));
    // Events run before the calls are cleared, so what follows from the sign-in in that time does
    // not count in a test.
    test::processEventsFor(50ms);
    backend.clearCalls();
  }
  void TearDown() override {
    // Comes first, so that nothing logged while the dialogs close and the base fixture shuts down
    // reaches this object's list.
    UiMessageLog::setSinkForTesting({});
    // A test may end, or stop at a fatal check, with a dialog still open. Each is rejected and
    // given time to close before the base fixture goes down.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }

  // Opens the route and waits for the first 20 rows, so at least 20 accounts must be listed. A
  // failed ASSERT returns from this function alone: a caller that must not go on with a null
  // screen wraps the call in ASSERT_NO_FATAL_FAILURE.
  void openScreen(const QString& route = QStringLiteral("/app/contact/member_list")) {
    open(route);
    screen = qobject_cast<MemberListScreen*>(navigator().currentPage());
    ASSERT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    box = screen->table();
    ASSERT_TRUE(test::waitUntil([this] { return box->table()->loadedRowCount() >= 20; }));
    test::processEventsFor(50ms);
  }
  QTableView* grid() const { return box->table()->gridView(); }
  // Reads the value the row holds, not what is painted. The row must be loaded already, so waiting
  // conditions test the row count first where the table may be empty.
  QString cell(int row, const QString& field) const {
    return genericTableValueText(box->table()->gridRows().at(std::size_t(row)).value(field));
  }
  void clickCell(int row, const QString& field, QPoint offset = QPoint(-1, -1)) {
    test::clickTableCell(box->table(), row, field, offset);
  }
  // The buttons stand 6 px apart.
  void clickAction(int row, int n) {
    // Describes the row's three buttons to the click helper, which needs their number and gaps to
    // find the one meant. Counted from zero, button 0 opens the edit dialog and button 2 asks
    // about deleting.
    std::vector<PagedTableAction> buttons(3);
    for (PagedTableAction& button : buttons) button.gapAfter = 6;
    test::clickTableAction(box->table(), row, n, buttons);
  }
  // The label reads "Selected - N", so tests compare the whole text and not a number.
  QString selectedText() const {
    return screen->findChild<MyText*>(QStringLiteral("memberListSelectedCount"))->displayText();
  }
  QToolButton* button(const char* name) const {
    return screen->findChild<QToolButton*>(QString::fromLatin1(name));
  }
  // Replaces the field's text through key events, so the field reacts as it does to a user. Plain
  // setText() would skip the key handling.
  void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // Null means either that no dialog is shown or that the one shown has another name. That suits
  // both a wait for a dialog and a check that a given one did not open.
  AppModalDialog* dialogNamed(const QString& name) {
    AppModalDialog* shown = test::shownDialog(&window);
    return shown && shown->objectName() == name ? shown : nullptr;
  }

  // The service's id of the signed-in administrator, needed to make that account a member of a
  // workspace.
  std::string adminId;
  // Both pointers belong to the page openScreen() opened last. After a move to another route they
  // must be set again by another call before use.
  MemberListScreen* screen = nullptr;
  AdminUsersTableBox* box = nullptr;
  // Headlines in the order shown. last() needs a list that is not empty, so a message must have
  // come before it is read.
  QStringList snackbars;
};

TEST_F(MemberListScreenTest, BothRoutesShowTheAccountsWithTheirCells) {
  openScreen();
  EXPECT_EQ(box->table()->props().tableId, QStringLiteral("admin_users_table"));
  // The counter reads "loaded / total". Only the total is compared, since openScreen() promises no
  // more than that at least 20 rows are loaded.
  EXPECT_EQ(box->counterText().section(u'/', 1).trimmed(), QStringLiteral("45"));
  // The first account by e-mail is the administrator; then user00 ("Anna 00").
  EXPECT_EQ(cell(0, QStringLiteral("email")), QStringLiteral("admin@example.com"));
  EXPECT_EQ(cell(0, QStringLiteral("role")), QStringLiteral("admin"));
  EXPECT_EQ(cell(1, QStringLiteral("name")), QStringLiteral("Anna 00"));
  EXPECT_EQ(cell(1, QStringLiteral("role")), QStringLiteral("user"));
  EXPECT_EQ(cell(1, QStringLiteral("status")), QStringLiteral("Active"));
  EXPECT_EQ(cell(1, QStringLiteral("last_login_at")), QStringLiteral("-"));
  EXPECT_EQ(cell(1, QStringLiteral("blocked_at")), QStringLiteral("-"));
  // The expected text is worked out in the machine's own zone, so the check does not depend on
  // where it runs.
  EXPECT_EQ(
      cell(1, QStringLiteral("created_at")),
      QDateTime::fromSecsSinceEpoch(1709622489).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
  // No roles of the role list: "-".
  backend.state().addAccount({.email = "aaa@example.com", .name = "<b>Bold</b>", .acl = 1 << 9});
  // The account was added behind the screen's back, so the list has to be loaded again to show it.
  screen->controller()->launch(screen->controller()->loadUsers());
  // The old rows already meet the count, so the wait also looks for the new account, whose address
  // sorts before "admin@".
  ASSERT_TRUE(test::waitUntil(
      [this] { return box->table()->loadedRowCount() >= 20 && cell(0, "email") == "aaa@example.com"; }));
  EXPECT_EQ(cell(0, QStringLiteral("role")), QStringLiteral("-"));
  // The tags stay in the value as ordinary characters of the name.
  EXPECT_EQ(cell(0, QStringLiteral("name")), QStringLiteral("<b>Bold</b>"));

  // The workspace console's route shows the same screen.
  const std::string workspace = backend.state().addWorkspace({.name = "Склад", .memberIds = {adminId}});
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspace), "Склад"));
  test::waitForLandingTreeLoad(backend);
  // Sets screen and box to the page of this route; the earlier ones belonged to the other route.
  openScreen(QStringLiteral("/app/ws/admin/users"));
  EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/app/ws/admin/users"));
  EXPECT_NE(screen->controller(), nullptr);
}

// A blocked account's status reads whole in either language ("Заблокирован" was cut to "Заблокиро…"),
// and so do the column titles and the row counter.
TEST_F(MemberListScreenTest, TheStatusAndTheTitlesReadWholeInEitherLanguage) {
  // The address sorts to the top, so the blocked account is among the first rows loaded and its
  // status is there to be measured.
  backend.state().addAccount({.email = "aaa.blocked@example.com",
                              .name = "Aaa Blocked",
                              .acl = 8,
                              .blocked = true,
                              .createdAtSeconds = 1709622489});
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    // Opened anew for each language, so the titles and cells are built in it. The wrapper stops
    // the test if opening fails, instead of letting the loop run on with a null box.
    ASSERT_NO_FATAL_FAILURE(openScreen());
    ASSERT_TRUE(test::waitUntil([this] {
      for (const GenericTableRow& row : box->table()->gridRows())
        if (genericTableValueText(row.value(u"email")) == u"aaa.blocked@example.com") return true;
      return false;
    }));
    // Each cut text becomes a failure of its own that does not stop the test, so one run names
    // them all in both languages.
    for (const test::CutText& cut : test::cutInterfaceTexts(box)) ADD_FAILURE() << cut.describe();
  }
  // The other tests compare English texts such as "Active" and "Selected - 0", so English is put
  // back.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(MemberListScreenTest, TypingSearchesOnceAfterThePauseAndTheHeaderBoxSelectsTheWholeSearch) {
  openScreen();
  backend.clearCalls();
  QLineEdit* search = box->searchField();
  ASSERT_NE(search, nullptr);
  QElapsedTimer clock;
  clock.start();
  search->setFocus();
  QTest::keyClicks(search, QStringLiteral("a"));
  QTest::keyClicks(search, QStringLiteral("n"));
  QTest::keyClicks(search, QStringLiteral("n"));
  // Keystrokes within the pause (a loaded machine may take longer than a typist's 100 ms): the one
  // search goes out 320 ms after the last of them.
  const qint64 typed = clock.elapsed();
  // With 300 ms or more spent on three keys, the pause might have run out between two of them and
  // a second search would be right. The test then stops instead of misjudging the count.
  ASSERT_LT(typed, 300);
  ASSERT_TRUE(backend.waitForCalls(rpc::kRootListUsers, 1));
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_GE(clock.elapsed() - typed, 304);
  // Longer than the 320 ms pause, so a second search started by one of the earlier keys would have
  // gone out by now.
  test::processEventsFor(400ms);
  EXPECT_EQ(backend.callCount(rpc::kRootListUsers), 1);
  const auto request = backend.lastCall(rpc::kRootListUsers)->requestAs<zenmor::ListUsersRequest>();
  EXPECT_EQ(request.search(), "ann");
  EXPECT_EQ(request.page(), 1);

  // 45 ids named by the service for the search, 20 rows loaded.
  zenmor::UUIDArrayResponse answer;
  // These ids belong to none of the seeded accounts, so a selection of 45 can come only from the
  // service's answer and not from the rows in the table.
  for (int i = 0; i < 45; ++i) answer.add_ids("id-" + std::to_string(i));
  backend.queueReply(rpc::kRootListUserIds, answer);
  ASSERT_TRUE(test::waitUntil([this] { return box->table()->loadedRowCount() > 0; }));
  QHeaderView* header = grid()->horizontalHeader();
  // The middle of the first section, where the header's check box is. The position is taken in the
  // viewport's coordinates, which is what the click expects.
  const int x = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  ASSERT_TRUE(test::waitUntil([this] { return selectedText() == QStringLiteral("Selected - 45"); }))
      << selectedText().toStdString();
  // The ids are asked for with the text of the search, so the header box selects what was searched
  // for and not all accounts.
  EXPECT_EQ(backend.lastCall(rpc::kRootListUserIds)->requestAs<zenmor::ListUserIdsRequest>().search(), "ann");
}

TEST_F(MemberListScreenTest, BulkButtonsFollowTheSelectionAndBlockSendsItOnce) {
  openScreen();
  for (const char* name : {"memberListBulkBlock", "memberListBulkUnblock", "memberListBulkDelete"})
    EXPECT_FALSE(button(name)->isEnabled()) << name;
  EXPECT_EQ(selectedText(), QStringLiteral("Selected - 0"));
  // Row 0 is the administrator's own account, so the selection starts at row 1. The offset aims at
  // the check box inside its cell.
  for (int row : {1, 2, 3}) clickCell(row, QStringLiteral("check"), QPoint(20, 24));
  test::processEventsFor(50ms);
  EXPECT_EQ(selectedText(), QStringLiteral("Selected - 3"));
  EXPECT_TRUE(button("memberListBulkBlock")->isEnabled());
  EXPECT_EQ(dialogNamed(QStringLiteral("editUserDialog")), nullptr);  // a check box is no edit

  // While the block runs, every bulk button and the refresh are disabled.
  test::FakeGate gate = backend.gate("/zenmor.RootService/BlockUsersArray");
  button("memberListBulkBlock")->click();
  // Waits until the call has reached the service, so the buttons are looked at during the request
  // and not before it.
  ASSERT_TRUE(gate.waitForHeld(1));
  test::processEventsFor(50ms);
  for (const char* name :
       {"memberListBulkBlock", "memberListBulkUnblock", "memberListBulkDelete", "memberListRefresh"})
    EXPECT_FALSE(button(name)->isEnabled()) << name;
  gate.release();
  // A block that succeeded empties the selection.
  ASSERT_TRUE(test::waitUntil([this] { return selectedText() == QStringLiteral("Selected - 0"); }));
  // All three ids travel in one request, not in one request each.
  EXPECT_EQ(backend.lastCall("/zenmor.RootService/BlockUsersArray")
                ->requestAs<zenmor::UUIDArrayRequest>()
                .ids_size(),
            3);
  EXPECT_TRUE(snackbars.last().contains(QStringLiteral("Blocked (3)"))) << snackbars.last().toStdString();
  // The status changes when the row is brought up to date, which may come after the selection is
  // emptied, so it is waited for.
  ASSERT_TRUE(
      test::waitUntil([this] { return cell(1, QStringLiteral("status")) == QStringLiteral("Blocked"); }));
  EXPECT_TRUE(button("memberListRefresh")->isEnabled());
}

TEST_F(MemberListScreenTest, ASingleDeleteStaysOpenWhenRefusedAndAClickOnADataCellEdits) {
  openScreen();
  const QString email = cell(2, QStringLiteral("email"));
  const QString id = cell(2, QStringLiteral("action"));
  // Selected through the controller, so that the check after the deletion can show that a deleted
  // account also leaves the selection.
  screen->controller()->setUserSelected(true, id);
  // Only the first delete is refused. The second press finds no queued reply and the service
  // really deletes.
  backend.queueReply(rpc::kRootDeleteUser, refusal());
  clickAction(2, 2);
  ASSERT_TRUE(test::waitUntil([this] { return test::shownDialog(&window) != nullptr; }));
  // The dialog may delete itself on closing, so it is held by a QPointer and tested before each
  // later use in a wait.
  QPointer<AppModalDialog> confirm = test::shownDialog(&window);
  auto* yes = confirm->findChild<FormTextActionButton*>(QStringLiteral("confirmDeleteButton"));
  ASSERT_NE(yes, nullptr);
  yes->click();
  ASSERT_TRUE(backend.waitForCalls(rpc::kRootDeleteUser, 1));
  // The button takes a press again once the refusal has come back.
  ASSERT_TRUE(test::waitUntil([&] { return confirm && !yes->isLoading(); }));
  EXPECT_TRUE(confirm->isVisible());
  // After the refusal the row is still in its place.
  EXPECT_EQ(cell(2, QStringLiteral("email")), email);
  yes->click();
  ASSERT_TRUE(test::waitUntil([&] { return !confirm || !confirm->isVisible(); }));
  EXPECT_FALSE(screen->controller()->isSelected(id));
  // Row 2 was user01. Once it is gone user02 moves up, so another address in the same row shows
  // that the table dropped the deleted one.
  ASSERT_TRUE(test::waitUntil([&] { return cell(2, QStringLiteral("email")) != email; }));

  // A click on a name opens the edit dialog of that row.
  clickCell(3, QStringLiteral("email"));
  ASSERT_TRUE(test::waitUntil([this] { return dialogNamed(QStringLiteral("editUserDialog")) != nullptr; }));
  auto* name = dialogNamed(QStringLiteral("editUserDialog"))
                   ->findChild<org_form::FormTextField*>(QStringLiteral("editUserName"));
  // The dialog opened for the row clicked, and not for the one selected or deleted before.
  EXPECT_EQ(name->text(), cell(3, QStringLiteral("name")));
}

// An account the list marks verified (a tick by its address) read "E-mail verified -" in its edit
// dialog: the demo's service kept no time of the verification. The edit shows when, or "-" for an
// address not verified.
TEST_F(MemberListScreenTest, TheEditSaysWhenAnAddressWasVerified) {
  // Seeded as not verified. The accounts of SetUp leave the flag at its default, and user07 stands
  // for them as verified.
  backend.state().addAccount(
      {.email = "never@example.com", .name = "Never", .acl = 8, .emailVerified = false});
  openScreen();
  const struct {
    const char* email;
    bool verified;
  } cases[] = {{"user07@example.com", true}, {"never@example.com", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    QLineEdit* search = box->searchField();
    search->setFocus();
    search->selectAll();
    QTest::keyClicks(search, QString::fromLatin1(c.email));
    // In the second round the table still holds the one row of the first search, so the count
    // alone would let the wait pass too early. The count comes first in the condition so that row
    // 0 is read only when it exists.
    ASSERT_TRUE(test::waitUntil([&] {
      return box->table()->loadedRowCount() == 1 &&
             cell(0, QStringLiteral("email")) == QLatin1String(c.email);
    }));
    test::processEventsFor(50ms);
    clickCell(0, QStringLiteral("name"));
    ASSERT_TRUE(test::waitUntil([this] { return dialogNamed(QStringLiteral("editUserDialog")) != nullptr; }));
    QPointer<AppModalDialog> dialog = dialogNamed(QStringLiteral("editUserDialog"));
    // Created, verified, updated, blocked.
    const QList<MyText*> dates = dialog->findChildren<MyText*>(QStringLiteral("readonlyDateValue"));
    // The dates are told apart by their order alone, so their number is checked before the second
    // is taken.
    ASSERT_EQ(dates.size(), 4);
    // Only whether there is a time is compared, not which.
    EXPECT_EQ(dates[1]->displayText() != QStringLiteral("-"), c.verified)
        << dates[1]->displayText().toStdString();
    dialog->reject();
    // The dialog must be gone before the next round, or the wait for the next edit dialog would be
    // met by this one.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
  }
}

TEST_F(MemberListScreenTest, TheCreateDialogKeepsBadInputAndClosesBeforeTheRequest) {
  openScreen();
  screen->addButton()->click();
  ASSERT_TRUE(test::waitUntil([this] { return dialogNamed(QStringLiteral("createUserDialog")) != nullptr; }));
  AppModalDialog* dialog = dialogNamed(QStringLiteral("createUserDialog"));
  // Bad input keeps the dialog; one closed by mistake deletes itself with its fields, so after the
  // wait they are read only while this guard holds.
  const QPointer<AppModalDialog> shown(dialog);
  auto* name = dialog->findChild<org_form::FormTextField*>(QStringLiteral("createUserName"));
  auto* email = dialog->findChild<org_form::FormTextField*>(QStringLiteral("createUserEmail"));
  // The spaces around the name are there to be trimmed: the request must carry "Alice".
  type(name->edit(), QStringLiteral(" Alice "));
  type(email->edit(), QStringLiteral("bad@"));
  // Bit 3 is the role "user", so with this box alone checked the request must carry rights of 8.
  auto* user = dialog->findChild<AclRolesSelectorBox*>()->checkBoxOf(3);
  ASSERT_NE(user, nullptr);
  user->click();
  // Return in a field submits the form, as the save button does.
  QTest::keyClick(email->edit(), Qt::Key_Return);
  test::processEventsFor(100ms);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(email->text(), QStringLiteral("bad@"));
  EXPECT_TRUE(snackbars.last().contains(QStringLiteral("Invalid e-mail address")))
      << snackbars.last().toStdString();
  EXPECT_EQ(backend.callCount(rpc::kRootCreateUser), 0);

  type(email->edit(), QStringLiteral(" Alice@Example.COM "));
  QTest::keyClick(email->edit(), Qt::Key_Return);
  // A second Return straight after the first stands for an impatient user. It must not create a
  // second account.
  QTest::keyClick(email->edit(), Qt::Key_Return);
  ASSERT_TRUE(backend.waitForCalls(rpc::kRootCreateUser, 1));
  // By e-mail "alice@" would follow "admin@", so finding her in row 0 shows that a new account is
  // put at the top.
  ASSERT_TRUE(test::waitUntil([this] { return cell(0, QStringLiteral("name")) == QStringLiteral("Alice"); }));
  // Gives a second request time to arrive before the calls are counted.
  test::processEventsFor(200ms);
  EXPECT_EQ(backend.callCount(rpc::kRootCreateUser), 1);
  const auto request = backend.lastCall(rpc::kRootCreateUser)->requestAs<zenmor::CreateUserRequest>();
  EXPECT_EQ(request.email(), "alice@example.com");
  EXPECT_EQ(request.name(), "Alice");
  EXPECT_EQ(request.acl(), 8);
  // The 45 accounts of SetUp and the new one.
  EXPECT_EQ(box->counterText().section(u'/', 1).trimmed(), QStringLiteral("46"));
}

// A service that lists thousands of roles, or roles of bits the rights mask has not, gets one tile per
// bit that can be given (2,000 roles held the new user's dialog 22.6-30.7 s).
TEST_F(MemberListScreenTest, TheRolesOfferEachBitOfTheRightsOnce) {
  // 4,000 entries for two bits, then three odd ones. The rights are a 64-bit mask with bits 0 to
  // 63, so -1 and 64 fall just outside it and 63 is the last that counts.
  QList<AclRole> roles;
  for (int copy = 0; copy < 2000; ++copy) {
    roles.append({QStringLiteral("User"), 3});
    roles.append({QStringLiteral("Admin"), 1});
  }
  roles.append({QStringLiteral("Below the mask"), -1});
  roles.append({QStringLiteral("Beyond the mask"), 64});
  roles.append({QStringLiteral("Last bit"), 63});
  // Built on its own without the screen; this local box hides the fixture's table box. Bit 3 is
  // passed as already given, so its tile must come up checked.
  AclRolesSelectorBox box(roles, {3}, {}, QString(), nullptr);
  // One tile each for bits 1, 3 and 63.
  EXPECT_EQ(box.findChildren<QCheckBox*>().size(), 3);
  ASSERT_NE(box.checkBoxOf(3), nullptr);
  EXPECT_TRUE(box.checkBoxOf(3)->isChecked());
  EXPECT_NE(box.checkBoxOf(63), nullptr);
  EXPECT_EQ(box.checkBoxOf(64), nullptr);
  EXPECT_EQ(box.checkBoxOf(-1), nullptr);
}

TEST_F(MemberListScreenTest, TheEditDialogSavesHiddenRightsAndChangesThePicture) {
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  // The cast matters: an int has no bit 40 to shift into.
  const std::string olga =
      backend.state().addAccount({.email = "aaa@example.com", .name = "Olga", .acl = (qint64(1) << 40) | 8});
  openScreen();
  ASSERT_EQ(cell(0, QStringLiteral("email")), QStringLiteral("aaa@example.com"));
  clickAction(0, 0);
  ASSERT_TRUE(test::waitUntil([this] { return dialogNamed(QStringLiteral("editUserDialog")) != nullptr; }));
  QPointer<AppModalDialog> dialog = dialogNamed(QStringLiteral("editUserDialog"));
  auto* circle = dialog->findChild<UserAvatarCircle*>();
  auto* remove = dialog->findChild<FormOutlinedButton*>(QStringLiteral("editUserAvatarDelete"));
  EXPECT_FALSE(circle->hasPicture());
  // An account without a picture has nothing to delete, so the chip is hidden.
  EXPECT_FALSE(remove->isVisible());

  // A picture picked from disk goes up as a JPEG; the dialog and the row show it.
  QImage picture(40, 30, QImage::Format_RGB32);
  // A new QImage of a given size holds undefined pixels until it is filled.
  picture.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // The double hands this file over where a user would pick one, so no system dialog opens. The
  // name ends in .png, and the upload must say "olga.jpg".
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("olga.png"), png)};
  dialog->findChild<FormOutlinedButton*>(QStringLiteral("editUserAvatarUpload"))->click();
  ASSERT_TRUE(backend.waitForCalls("/zenmor.RootService/UploadUserAvatar", 1));
  // The dialog stays through the upload and the deletion: its picture and chip are read only while it does.
  ASSERT_TRUE(test::waitUntil([&] { return dialog && circle->hasPicture(); }));
  EXPECT_EQ(backend.lastCall("/zenmor.RootService/UploadUserAvatar")
                ->requestAs<zenmor::UploadUserAvatarRequest>()
                .filename(),
            "olga.jpg");
  EXPECT_TRUE(remove->isVisible());
  // The id the service gave the new picture, needed to ask the table for its bytes.
  const std::string avatarId = backend.state().account(olga)->avatarId;
  ASSERT_FALSE(avatarId.empty());
  // repaint() paints at once, so the row is drawn before the wait begins and not whenever Qt next
  // gets to it.
  grid()->viewport()->repaint();
  ASSERT_TRUE(
      test::waitUntil([&] { return box->avatarBytes(QString::fromStdString(avatarId)).has_value(); }));

  // Deleting it shows the user icon and hides the delete chip.
  ASSERT_TRUE(dialog);
  remove->click();
  ASSERT_TRUE(test::waitUntil([&] { return dialog && !circle->hasPicture(); }));
  EXPECT_FALSE(remove->isVisible());
  // The picture is gone from the service's record too, not only from the dialog.
  EXPECT_TRUE(backend.state().account(olga)->avatarId.empty());

  // Saved with the role "admin" checked in place of "user": bit 40, which no listed role carries, stays.
  auto* selector = dialog->findChild<AclRolesSelectorBox*>();
  // The first click clears the checked "user" and the second checks "admin", so the low bits go
  // from 8 to 4.
  selector->checkBoxOf(3)->click();
  selector->checkBoxOf(2)->click();
  dialog->findChild<FormPrimaryButton*>(QStringLiteral("saveButton"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_EQ(backend.lastCall("/zenmor.RootService/UpdateUser")->requestAs<zenmor::UpdateUserRequest>().acl(),
            (qint64(1) << 40) | 4);
  // Bit 40 has no role of its own, so the cell names only "admin".
  ASSERT_TRUE(test::waitUntil([this] { return cell(0, QStringLiteral("role")) == QStringLiteral("admin"); }));
}

// The administrator's pick of a user's picture is decoded as outside pictures are: a progressive JPEG
// of 10,000 scans and an SVG of 20,000 stroked paths are refused with their reasons while the window
// answers, and nothing goes up.
TEST_F(MemberListScreenTest, TheEditDialogRefusesAPicturePastTheBoundsWhileTheWindowAnswers) {
  test::FileDialogsRestore restore;
  auto dialogs = test::FileDialogsDouble::install();
  backend.state().addAccount({.email = "aaa@example.com", .name = "Olga", .acl = 8});
  openScreen();
  ASSERT_EQ(cell(0, QStringLiteral("email")), QStringLiteral("aaa@example.com"));
  clickAction(0, 0);
  ASSERT_TRUE(test::waitUntil([this] { return dialogNamed(QStringLiteral("editUserDialog")) != nullptr; }));
  QPointer<AppModalDialog> dialog = dialogNamed(QStringLiteral("editUserDialog"));
  // Each case names the file's trouble, its bytes and the key of the message the user must see.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* shownKey;
  } cases[] = {
      {"a progressive JPEG of 8000 x 5000 with 10,000 scans", test::progressiveJpeg({8000, 5000}, 10000),
       "common.picture_too_large"},
      {"an SVG of 20,000 stroked paths", test::svgOfStrokedPaths(20000), "common.picture_format_refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the wait below cannot be met by the message of the case before.
    snackbars.clear();
    dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("olga.png"), c.bytes)};
    // Processor time of this thread, not time on the clock: work done by other threads is left
    // out, and a slow machine does not spoil the figure.
    const qint64 start = test::threadCpuMs();
    ASSERT_TRUE(dialog);
    dialog->findChild<FormOutlinedButton*>(QStringLiteral("editUserAvatarUpload"))->click();
    // The wait is generous because only the interface thread's share is bounded, not how long the
    // refusal takes to come.
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }, 60s));
    const qint64 ms = test::threadCpuMs() - start;
    std::cout << "  " << c.name << ": " << ms << " ms of the interface thread" << std::endl;
    EXPECT_LT(ms, 1000);
    // The headline may have words before the reason, so only its end is compared. An unknown key
    // becomes "?", because every text ends with an empty one and the check would then prove
    // nothing.
    EXPECT_TRUE(snackbars.last().endsWith(
        AppMessageCatalog::instance().textByErrorKey(QString::fromLatin1(c.shownKey)).value_or("?")))
        << snackbars.last().toStdString();
  }
  EXPECT_EQ(backend.callCount("/zenmor.RootService/UploadUserAvatar"), 0);
  // A refusal leaves the edit dialog open, so another picture can be picked.
  EXPECT_TRUE(dialog && dialog->isVisible());
}

// A user's name longer than a one-line field keeps (32,767 characters) goes back whole from the edit
// dialog saved untouched (it was sent cut); the dialog opens within the bound, the name read-only with
// the note that it is too long to edit here.
TEST_F(MemberListScreenTest, AnOverlongNameGoesBackWholeFromTheEditDialog) {
  const QString name = test::overlongName();
  backend.state().addAccount({.email = "aaa@example.com", .name = name.toStdString(), .acl = 8});
  openScreen();
  ASSERT_EQ(cell(0, QStringLiteral("email")), QStringLiteral("aaa@example.com"));
  // Measured from the click on the edit button until the dialog has been painted.
  const qint64 started = test::threadCpuMs();
  clickAction(0, 0);
  ASSERT_TRUE(test::waitUntil([this] { return dialogNamed(QStringLiteral("editUserDialog")) != nullptr; }));
  QPointer<AppModalDialog> dialog = dialogNamed(QStringLiteral("editUserDialog"));
  (void)dialog->grab();
  // grab() renders the dialog, so laying out and drawing the long name are part of the figure.
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the edit dialog of a user named with 40,000 characters: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kOutsideFieldBoundMs);
  auto* field = dialog->findChild<org_form::FormTextField*>(QStringLiteral("editUserName"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(test::showsTooLongToEdit(field->edit()));

  // Saved with nothing changed, so the name sent can differ from the stored one only if the dialog
  // altered it.
  dialog->findChild<FormPrimaryButton*>(QStringLiteral("saveButton"))->click();
  ASSERT_TRUE(backend.waitForCalls("/zenmor.RootService/UpdateUser", 1));
  const std::string sent =
      backend.lastCall("/zenmor.RootService/UpdateUser")->requestAs<zenmor::UpdateUserRequest>().name();
  // Compared inside EXPECT_TRUE so that a failure prints the length sent and not two names of
  // 40,000 characters.
  EXPECT_TRUE(sent == name.toStdString()) << QString::fromStdString(sent).size() << " characters sent";
}

// Account pictures that are GIFs of 35 bytes whose logical screen of 8000 x 4000 dwarfs their one
// pixel: the table decoded each whole (122 MiB, a second or two) and showed the screen, scaled to its
// circle on the interface thread, as the account's picture. They show as the placeholder, as missing
// pictures, and the picture threads idle once the table is shown; an ordinary picture still shows.
TEST_F(MemberListScreenTest, HostilePicturesShowAsThePlaceholderAndThePictureThreadsIdle) {
  auto& root = backend.state().area<test::FakeRoot>();
  // Gives the account with this e-mail a picture under a chosen id. The account is looked up under
  // the state's lock, and the picture is stored after the lock is released.
  const auto seedPicture = [&](const std::string& email, const QByteArray& bytes,
                               const std::string& avatarId) {
    std::string id;
    backend.state().locked([&](test::FakeModel& model) {
      for (const auto& [accountId, account] : model.accounts)
        if (account.email == email) id = accountId;
    });
    root.seedAvatar(id, bytes.toStdString(), avatarId);
  };
  const QByteArray gif = test::gifScreenDwarfingItsImage({8000, 4000});
  seedPicture("user01@example.com", gif, "av-01");
  seedPicture("user02@example.com", gif + QByteArray(1, '\0'), "av-02");  // other bytes, the same picture
  // The ordinary picture is the control: a table that showed placeholders for everything would
  // fail on it.
  seedPicture("user03@example.com", test::progressiveJpeg({64, 64}, 0), "av-03");
  // Started before the screen opens, so its figure includes the decoding of all three pictures.
  const test::NamedThreadsCpu pictureThreads(kOutsidePicturePoolName);
  const qint64 started = test::threadCpuMs();
  openScreen();
  // True once each picture has been dealt with and none is still loading. A refused picture counts
  // as decoded too; whether there is something to show is asked separately with
  // hasAvatarPicture().
  const auto decoded = [&] {
    for (const char* id : {"av-01", "av-02", "av-03"})
      if (!box->hasDecodedAvatar(id) || box->isAvatarLoading(id)) return false;
    return true;
  };
  ASSERT_TRUE(test::waitUntil(decoded, 30s));
  const qint64 spent = test::threadCpuMs() - started;
  // A second count that starts when decoding is over. Threads that kept retrying the refused
  // pictures would show up here in the second that follows.
  const test::NamedThreadsCpu pictureThreadsShown(kOutsidePicturePoolName);
  test::processEventsFor(1s);
  std::cout << "  the accounts table with hostile pictures: " << spent << " ms of the interface thread, "
            << pictureThreads.elapsedMs() << " ms of the picture threads, of which "
            << pictureThreadsShown.elapsedMs() << " ms over the second it was shown" << std::endl;
  EXPECT_LT(spent, test::kHostileBoundMs / 5);
  // Less than a tenth of the second the table was shown.
  EXPECT_LT(pictureThreadsShown.elapsedMs(), 100);
  EXPECT_FALSE(box->hasAvatarPicture("av-01"));
  EXPECT_FALSE(box->hasAvatarPicture("av-02"));
  EXPECT_TRUE(box->hasAvatarPicture("av-03"));
}

TEST_F(MemberListScreenTest, ARefusedBulkDeleteClosesItsQuestionAndKeepsTheSelection) {
  openScreen();
  // Two ordinary accounts; the administrator in row 0 is left alone.
  for (int row : {1, 2}) clickCell(row, QStringLiteral("check"), QPoint(20, 24));
  test::processEventsFor(50ms);
  backend.queueReply(rpc::kRootDeleteUsersArray, refusal());
  button("memberListBulkDelete")->click();
  ASSERT_TRUE(test::waitUntil([this] { return test::shownDialog(&window) != nullptr; }));
  QPointer<AppModalDialog> confirm = test::shownDialog(&window);
  confirm->findChild<FormTextActionButton*>(QStringLiteral("confirmDeleteButton"))->click();
  // Unlike the question for a single account, this one closes although the service refused.
  ASSERT_TRUE(test::waitUntil([&] { return !confirm || !confirm->isVisible(); }));
  // The refused request is not sent again by itself.
  EXPECT_EQ(backend.callCount(rpc::kRootDeleteUsersArray), 1);
  // The two accounts stay selected and the button enabled, so the user can try again without
  // picking them anew.
  EXPECT_EQ(selectedText(), QStringLiteral("Selected - 2"));
  EXPECT_TRUE(button("memberListBulkDelete")->isEnabled());
}

// pagePaddingFor() is called on the class with a width, so no screen is opened here.
TEST_F(MemberListScreenTest, ThePagePaddingFollowsTheRoundedWindowWidth) {
  // 1189 and 1190 stand on either side of the step: 12 below it, 24 from 1190 on. The other widths
  // lie clear of it on both sides.
  const struct {
    double width;
    int padding;
  } cases[] = {{1190, 24}, {1189, 12}, {1200, 24}, {800, 12}, {1920, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(MemberListScreen::pagePaddingFor(c.width), c.padding);
  }
}

}  // namespace
