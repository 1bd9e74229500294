// The organisations and units screens on their routes against the fake service, driven as an
// administrator drives them: the page gap, the selection toolbar, the create search, the delete
// confirmations, the units menu, and the units JSON files saved and imported.

#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "api/pb/orgs.pb.h"
#include "api/pb/units.pb.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "support/catalogue_table_test.h"
#include "support/file_dialogs_double.h"
#include "support/outside_field_text.h"
#include "support/thread_cpu.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/admin/admin_units_table_box.h"
#include "view/apps/admin/org_list_screen.h"
#include "view/apps/admin/unit_list_screen.h"

namespace {

using namespace std::chrono_literals;
using test::runTask;

// Drives the organisations and units screens as a user would, by clicks and typed keys, and checks
// the outcome in the widgets, in the recorded requests and in the fake service's stores. A test
// seeds its records first, then opens the route through a shared helper that returns once the grid
// and its controller agree. Dialogs are found by name among the window's visible ones at each
// step, because they open, stack and close asynchronously. Replies can be queued, held back or
// computed per method, which is how refusals and running work are staged; file dialogs are
// answered by a double. The two constants are prefixes to which a method name is added.
const std::string kOrgs = "/zenmor.OrgsService/";
const std::string kUnits = "/zenmor.UnitsService/";

class AdminListScreensTest : public test::CatalogueTableTest {
 protected:
  // The base set-up comes first because it provides the backend and the window used here. The
  // account must exist before the login, and the navigator's view must be in the window before a
  // route is opened, or the page would have nowhere to show.
  void SetUp() override {
    CatalogueTableTest::SetUp();
    backend.state().addAccount({.email = "olga@example.ru", .password = "secret-pass", .acl = 1 << 2});
    ASSERT_EQ(runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("olga@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    window->layout()->addWidget(NavigationService::navigatorKey().view());
    test::showWindow(window.get(), {1400, 800});
    dialogs = test::FileDialogsDouble::install();
  }
  void TearDown() override {
    // Leaves the current page while the window and the backend still exist, so that the page is
    // not closed in the middle of the base tear-down.
    NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
    QCoreApplication::processEvents();
    CatalogueTableTest::TearDown();
  }

  // Opens the route and waits for the table's first page.
  template <typename Screen>
  Screen* openScreen(const QString& route) {
    NavigationService::navigatorKey().offAllNamed(route);
    // Looked up afresh at each poll, since the navigator may still hold the former page. The
    // screen may be the page itself or lie somewhere inside it.
    Screen* screen = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
      QWidget* page = NavigationService::navigatorKey().currentPage();
      screen = page ? qobject_cast<Screen*>(page) : nullptr;
      if (!screen && page) screen = page->template findChild<Screen*>();
      return screen && screen->table()->isGridLoaded();
    })) << route.toStdString();
    // The fatal assertions of gtest need a function returning void, so this one records a plain
    // failure and returns null. Callers have to check the result before using it.
    if (!screen) return nullptr;
    box = screen->table();
    // The window settles first (the table may page again 200 ms later); then the grid shows what the
    // controller holds.
    test::processEventsFor(400ms);
    EXPECT_TRUE(test::waitUntil([&] {
      // Equal counts alone would also hold at 0 and 0 before the first page arrives, so a page
      // number of at least 1 and the end of loading are required too.
      const auto* c = screen->controller();
      return c->currentPage >= 1 && !c->isLoading &&
             box->table()->loadedRowCount() == c->loadedItems().size();
    }));
    test::processEventsFor(50ms);
    return screen;
  }

  // Closed dialogs can remain children of the window for a while, so hidden ones are passed over.
  // With several visible dialogs of one name the last found is returned, and with none the result
  // is null.
  AppModalDialog* visibleDialog(const char* name) {
    AppModalDialog* found = nullptr;
    for (auto* d : window->findChildren<AppModalDialog*>(QString::fromLatin1(name)))
      if (d->isVisible()) found = d;
    return found;
  }
  bool waitShown(const char* name) {
    return test::waitUntil([&] { return visibleDialog(name) != nullptr; });
  }
  template <typename T = QWidget>
  T* in(const char* dialog, const char* name) {
    // The dialog is resolved anew on each call, and the search stays inside it. Several dialogs
    // use the same child names, such as saveButton, so a search from the window could hit the
    // wrong one.
    AppModalDialog* d = visibleDialog(dialog);
    return d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // The index of the add menu's entry of that name, -1 when there is none.
  static int fabEntry(const FabMenu* fab, const char* name) {
    for (int i = 0; i < fab->entries().size(); ++i)
      if (fab->entries().at(i).name == QLatin1String(name)) return i;
    return -1;
  }
  static QString selectedText(AdminListScreenFrame* frame) { return frame->selectedText()->displayText(); }
  // Builds the toolbar's expected text: for 2 it is the translated word followed by " - 2".
  static QString selected(int count) {
    return tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") + QString::number(count);
  }

  void seedOrgs(int count) {
    // The number i goes into both the INN and the name, so a test can find the record behind a row
    // with innOf(i).
    for (int i = 0; i < count; ++i) registry().seedOrg(org(innOf(i), "Орг " + std::to_string(i)));
  }
  // Returns the id under which the store keeps the unit, for tests that ask for units by id.
  int seedUnit(const std::string& name, int precision = 0) {
    zenmor::Unit unit;
    unit.set_name(name);
    unit.mutable_units()->mutable_base()->set_name("шт");
    unit.mutable_units()->mutable_base()->set_full_name("штука");
    unit.mutable_units()->mutable_base()->set_to_base("1");
    unit.mutable_units()->set_precision(precision);
    return unitStore().seedUnit(unit);
  }

  // Set savePath to answer a save dialog with that path, or leave it empty to cancel; picked holds
  // the files an open dialog returns. The requests made are recorded in saveRequests and
  // openRequests.
  std::shared_ptr<test::FileDialogsDouble> dialogs;
  test::FileDialogsRestore restore;
};

// ----- The frame ---------------------------------------------------------------------------------

TEST(AdminListScreenFrameTest, ThePageGapFollowsTheQuantisedWindowWidth) {
  // The pairs pin the switch to one spot: 1190 already has the wide gap and 1189 still has the
  // narrow one, so a width is not rounded up to the next ten first. The fractional 1209.9 must
  // work as well.
  const struct {
    double width;
    int gap;
  } cases[] = {{1190, 24}, {1189, 12}, {1200, 24}, {1180, 12}, {1920, 24}, {800, 12}, {1209.9, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(AdminListScreenFrame::pageGapFor(c.width), c.gap);
  }
}

TEST_F(AdminListScreensTest, TheOrganisationsScreenFollowsTheWindowAndClearsTheTopBar) {
  seedOrgs(3);
  // A title and an action are left behind as if by an earlier screen; without them the bar would
  // be clear from the start and the check below would prove nothing.
  TopBarActionsController::actionsCtrl().title = QStringLiteral("прежний экран");
  TopBarActionsController::actionsCtrl().firstAction = [] {};
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(TopBarActionsController::actionsCtrl().isCleared());
  // One pixel less has to turn the gap from 24 to 12 on the live screen. The layout follows the
  // resize through events, hence the wait.
  for (const auto& [width, gap] : {std::pair{1190, 24}, std::pair{1189, 12}}) {
    window->resize(width, 800);
    EXPECT_TRUE(test::waitUntil([&] { return screen->frame()->pageGap() == gap; })) << width;
  }
  EXPECT_EQ(box->table()->loadedRowCount(), 3);
  // Takes what follows the slash in the counter, which is the total, and drops the spaces around
  // it.
  EXPECT_EQ(box->counterText().section(u'/', 1).trimmed(), QStringLiteral("3"));
}

// ----- Organisations -----------------------------------------------------------------------------

TEST_F(AdminListScreensTest, TheToolbarCountsTheSelectionAndItsButtonsNeedOneAndNoRunningWork) {
  seedOrgs(3);
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);
  auto* refresh = screen->findChild<QToolButton*>(QStringLiteral("orgsRefreshSelected"));
  auto* remove = screen->findChild<QToolButton*>(QStringLiteral("orgsDeleteSelected"));
  EXPECT_EQ(selectedText(screen->frame()), selected(0));
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  // Refreshing from the header needs no selection, unlike the two buttons checked before it.
  EXPECT_TRUE(screen->frame()->headerRefresh()->isEnabled());

  clickCell(0, QStringLiteral("check"));
  clickCell(2, QStringLiteral("check"));
  EXPECT_EQ(selectedText(screen->frame()), selected(2));
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_TRUE(remove->isEnabled());

  // While a refresh of one row runs, nothing of the toolbar acts.
  auto gate = backend.gate(kOrgs + "FetchUpdate");
  // Row 1 is not among the selected rows 0 and 2, so what disables the toolbar is the running work
  // and not a change of selection. The gate is in place before the click, so the request is sure
  // to be caught.
  clickButton(1, 1);
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_FALSE(screen->frame()->headerRefresh()->isEnabled());
  gate.release();
  // The two rows are still selected after the refresh, so the buttons come back without another
  // click.
  ASSERT_TRUE(test::waitUntil([&] { return remove->isEnabled(); }));
}

TEST_F(AdminListScreensTest, TwoPicksInTheCreateSearchCreateOneOrganisation) {
  seedOrgs(1);
  // This organisation is planted outside the registry, so the list does not show it and only the
  // create search can find it. The typed 7709 is the beginning of its INN, which leaves one hit.
  zenmor::Org outside = org("7709876543", "Новый поставщик");
  outside.set_source("egrul");
  registry().seedOutside(outside);
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);
  auto* fab = screen->findChild<QWidget*>(QStringLiteral("admin_create_org_fab"));
  ASSERT_NE(fab, nullptr);
  test::click(fab);
  ASSERT_TRUE(waitShown("orgSearchDialog"));
  auto* field = visibleDialog("orgSearchDialog")->findChild<QLineEdit*>();
  QTest::keyClicks(field, QStringLiteral("7709"));
  auto* list = in<PickerListView>("orgSearchDialog", "orgSearchList");
  ASSERT_TRUE(test::waitUntil([&] { return list->pickerModel()->rowCount() == 1; }));
  test::processEventsFor(50ms);
  // The point is taken before the first click, because that click may close the list. Both clicks
  // go to the same spot one after the other, like an impatient double press.
  const QPoint hit = list->rowRect(0).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, hit);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, hit);
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("orgSearchDialog") == nullptr; }));
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() == 2; }));
  // Gives a second create request time to arrive before the calls are counted; one seeded and one
  // created organisation make the two rows.
  test::processEventsFor(100ms);
  EXPECT_EQ(backend.callCount(kOrgs + "FetchCreate"), 1);
  EXPECT_TRUE(fab->isEnabled());
}

// After an organisation is added from the create search, every row in view draws its action buttons
// again: the reloaded rows are painted anew although most of them are the rows shown before.
TEST_F(AdminListScreensTest, AfterAnAddFromTheCreateSearchEveryRowHasItsButtons) {
  seedOrgs(30);
  // Tall enough for eight rows over the room that the add button keeps below the table.
  window->resize(1400, 900);
  zenmor::Org outside = org("7709876543", "Новый поставщик");
  outside.set_source("egrul");
  registry().seedOutside(outside);
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);
  int visible = 0;
  // The helper writes the number of rows in view to its argument and returns how many of them have
  // buttons. The assertion takes both values by reference, so visible is compared after the call
  // has filled it.
  ASSERT_EQ(visibleRowsWithButtons(&visible), visible);
  // Without a minimum, an empty view would pass as 0 equal to 0.
  ASSERT_GE(visible, 8);

  test::click(screen->findChild<QWidget*>(QStringLiteral("admin_create_org_fab")));
  ASSERT_TRUE(waitShown("orgSearchDialog"));
  QTest::keyClicks(visibleDialog("orgSearchDialog")->findChild<QLineEdit*>(), QStringLiteral("7709"));
  auto* list = in<PickerListView>("orgSearchDialog", "orgSearchList");
  ASSERT_TRUE(test::waitUntil([&] { return list->pickerModel()->rowCount() == 1; }));
  test::processEventsFor(50ms);
  // Set before the pick, so that the reload following the creation is held and the moment in
  // between can be painted.
  test::FakeGate gate = backend.gate(kOrgs + "List");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(0).center());
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("orgSearchDialog") == nullptr; }));
  // While the reload is on its way the window paints the rows the list has forgotten, without buttons.
  ASSERT_TRUE(gate.waitForHeld(1));
  // A repaint draws at once, while an update would only schedule the drawing, which could then
  // happen after the gate has opened.
  grid()->viewport()->repaint();
  gate.release();
  // The reload's first page holds the very rows shown before: the new one sorts after them.
  ASSERT_TRUE(test::waitUntil([&] {
    const OrgListController* c = screen->controller();
    // The total is 31, the 30 seeded and the one added. The grid counts as settled only when no
    // row is busy and no page is being fetched either.
    return c->total == 31 && !c->isLoading && c->busyIds.isEmpty() && !box->table()->isFetchingPage();
  }));
  test::processEventsFor(100ms);
  EXPECT_EQ(visibleRowsWithButtons(&visible), visible) << "every row in view shows its buttons";
  EXPECT_GE(visible, 8);
}

TEST_F(AdminListScreensTest, ARefusedDeleteKeepsItsConfirmationTheBulkOneClosesEitherWay) {
  seedOrgs(3);
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);

  // The queued reply answers the next Delete call only, so the later delete of row 2 reaches the
  // registry.
  backend.queueReply(kOrgs + "Delete", refusal());
  clickButton(0, 2);
  ASSERT_TRUE(waitShown("reactiveDeleteConfirmDialog"));
  test::click(in("reactiveDeleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(backend.waitForCalls(kOrgs + "Delete", 1));
  ASSERT_TRUE(test::waitUntil([&] { return shownFailure(QStringLiteral("root.delete_org.failed")); }));
  // The failure has been shown by now; the extra time lets a confirmation that closes late do so
  // before it is looked for.
  test::processEventsFor(100ms);
  EXPECT_NE(visibleDialog("reactiveDeleteConfirmDialog"), nullptr)
      << "the refused delete keeps its confirmation";
  test::click(in("reactiveDeleteConfirmDialog", "confirmCancelButton"));
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("reactiveDeleteConfirmDialog") == nullptr; }));

  clickCell(0, QStringLiteral("check"));
  clickCell(1, QStringLiteral("check"));
  // The bulk delete behaves differently from the single one: its confirmation closes although the
  // service refuses, and the two rows stay selected so that the user can try again.
  backend.queueReply(kOrgs + "DeleteBatch", refusal());
  test::click(screen->findChild<QToolButton*>(QStringLiteral("orgsDeleteSelected")));
  ASSERT_TRUE(waitShown("reactiveDeleteConfirmDialog"));
  test::click(in("reactiveDeleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("reactiveDeleteConfirmDialog") == nullptr; }));
  EXPECT_EQ(backend.callCount(kOrgs + "DeleteBatch"), 1);
  EXPECT_EQ(selectedText(screen->frame()), selected(2)) << "a failed bulk delete keeps the selection";

  // A single delete that goes through closes its confirmation.
  clickButton(2, 2);
  ASSERT_TRUE(waitShown("reactiveDeleteConfirmDialog"));
  test::click(in("reactiveDeleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("reactiveDeleteConfirmDialog") == nullptr; }));
  // The record is gone from the service's store, not merely from the grid.
  EXPECT_FALSE(registry().org(innOf(2)));
}

TEST_F(AdminListScreensTest, TheEditDialogReachesTheOrganisationsContactsAndBankAccounts) {
  seedOrgs(2);
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);
  clickCell(1, QStringLiteral("inn"));
  ASSERT_TRUE(waitShown("orgEditDialog"));
  // Adds one contact through the dialog of `list` opened from the edit dialog.
  const auto addContact = [&](const char* button, const char* list, const char* form, const QString& value) {
    // Each dialog lies over the one before it, so the steps run inwards and back out: list, form,
    // form closed, list closed. The edit dialog is then on top again for the next call.
    test::click(in(("orgEditDialog"), button));
    ASSERT_TRUE(waitShown(list));
    test::click(in(list, "contactAddButton"));
    ASSERT_TRUE(waitShown(form));
    QTest::keyClicks(in<QLineEdit>(form, "contactEdit"), value);
    test::click(in(form, "saveButton"));
    ASSERT_TRUE(test::waitUntil([&] { return visibleDialog(form) == nullptr; }));
    // The list shows the new contact once the service took it.
    ASSERT_TRUE(
        test::waitUntil([&] { return visibleDialog(list)->findChild<QWidget*>("contactTile") != nullptr; }));
    test::click(in(list, "contactCancelButton"));
    ASSERT_TRUE(test::waitUntil([&] { return visibleDialog(list) == nullptr; }));
  };
  addContact("orgPhonesButton", "orgPhonesDialog", "orgPhoneFormDialog", QStringLiteral("89991234567"));
  addContact("orgEmailsButton", "orgEmailsDialog", "orgEmailFormDialog", QStringLiteral("sales@example.ru"));
  const auto stored = registry().org(innOf(1));
  ASSERT_TRUE(stored);
  // Comparing whole vectors shows that exactly one contact was stored, with no duplicate and
  // nothing left from before.
  EXPECT_EQ(std::vector<std::string>(stored->phones().begin(), stored->phones().end()),
            std::vector<std::string>{"89991234567"});
  EXPECT_EQ(std::vector<std::string>(stored->emails().begin(), stored->emails().end()),
            std::vector<std::string>{"sales@example.ru"});

  test::click(in("orgEditDialog", "orgBankAccountsButton"));
  ASSERT_TRUE(waitShown("orgBankAccountsDialog"));
  ASSERT_TRUE(backend.waitForCalls(kOrgs + "ListBankAccounts", 1));
  const auto listed =
      backend.lastCall(kOrgs + "ListBankAccounts")->requestAs<zenmor::ListBankAccountsRequest>();
  // The request must carry the INN of row 1, whose dialog is open, and ask for the first page of
  // 20.
  EXPECT_EQ(listed.inn(), innOf(1));
  EXPECT_EQ(listed.page(), 1);
  EXPECT_EQ(listed.limit(), 20);
  // Closes the stacked dialogs so that none remains open when the tear-down leaves the page.
  for (auto* d : window->findChildren<AppModalDialog*>()) d->reject();
}

// The registry keeps an organisation's branch count, and its row said "0" after a branch was added
// until the page was loaded again; a branch added or deleted in the edit dialog shows in the row at once.
TEST_F(AdminListScreensTest, ABranchAddedOrDeletedInTheEditDialogCountsInTheRowAtOnce) {
  seedOrgs(1);
  OrgListScreen* screen = openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"));
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(cellText(0, QStringLiteral("branches")), QStringLiteral("0"));
  // The number of list calls so far; it must be unchanged at the end, which shows that the row's
  // count was updated in place.
  const int pagesBefore = backend.callCount(kOrgs + "List");
  clickCell(0, QStringLiteral("inn"));
  ASSERT_TRUE(waitShown("orgEditDialog"));
  test::click(in("orgEditDialog", "orgBranchesButton"));
  ASSERT_TRUE(waitShown("orgBranchesDialog"));
  // The pointer serves both the adding and the deleting, because the branches dialog stays open
  // beneath the branch form throughout.
  auto* rows = in<PagedPickerList>("orgBranchesDialog", "subRecordList");
  ASSERT_TRUE(test::waitUntil([&] { return rows->isLoaded(); }));

  test::click(in("orgBranchesDialog", "subRecordAdd"));
  ASSERT_TRUE(waitShown("branchFormDialog"));
  // The named widget is a wrapper, and keys have to go to the line edit inside it.
  QTest::keyClicks(in<org_form::FormTextField>("branchFormDialog", "branchKppField")->edit(),
                   QStringLiteral("770101001"));
  test::click(in("branchFormDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("branchFormDialog") == nullptr; }));
  EXPECT_TRUE(test::waitUntil([&] { return cellText(0, QStringLiteral("branches")) == u"1"; }))
      << cellText(0, QStringLiteral("branches")).toStdString();

  // The row must be in the list before its rectangle can be clicked. The short pause after it lets
  // the view lay the row out.
  ASSERT_TRUE(test::waitUntil([&] { return rows->rows().size() == 1; }));
  test::processEventsFor(20ms);
  PickerListView* view = rows->view();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->rowRect(0).center());
  ASSERT_TRUE(waitShown("branchFormDialog"));
  test::click(in("branchFormDialog", "deleteButton"));
  ASSERT_TRUE(waitShown("deleteConfirmDialog"));
  test::click(in("deleteConfirmDialog", "confirmDeleteButton"));
  // Deleting closes the branch form beneath the confirmation too, so the form's disappearance
  // marks the end of the deletion.
  ASSERT_TRUE(test::waitUntil([&] { return visibleDialog("branchFormDialog") == nullptr; }));
  EXPECT_TRUE(test::waitUntil([&] { return cellText(0, QStringLiteral("branches")) == u"0"; }))
      << cellText(0, QStringLiteral("branches")).toStdString();
  EXPECT_EQ(backend.callCount(kOrgs + "List"), pagesBefore) << "the page was not loaded again";
  for (auto* d : window->findChildren<AppModalDialog*>()) d->reject();
}

// A text the service holds longer than a one-line field keeps (32,767 characters) goes back whole from
// a form saved without touching it: the bank name was sent cut to the field's length, and so were a
// branch's address, an organisation's requisites and a unit's name. Each form opens within the bound
// with the field read-only, saying that the text is too long to edit here.
TEST_F(AdminListScreensTest, AnOverlongTextGoesBackWholeFromTheFormSavedUntouched) {
  // The same text goes into the bank name, both addresses and the unit's name, so one comparison
  // serves every case.
  const QString name = test::overlongName();
  const std::string whole = name.toStdString();
  zenmor::Org stored = org(innOf(0), "Орг 0");
  stored.set_address_full(whole);
  auto* account = stored.add_bank_accounts();
  account->set_settlement_account("40702810000000000001");
  account->set_bank_name(whole);
  auto* branch = stored.add_branches();
  branch->set_kpp("770101001");
  branch->set_address_full(whole);
  // The count is a separate field of the message and does not follow from adding a branch, so it
  // is set to match.
  stored.set_branch_count(1);
  registry().seedOrg(stored);
  seedUnit(whole);

  // Opens the organisation's edit dialog from its list, then what `then` opens from it.
  const auto fromOrg = [&](const char* button, const char* list) {
    // The returned function runs later, when the cases are walked and this call has long ended, so
    // it captures the two pointers by value. Capturing them by reference would leave it with
    // parameters that no longer exist.
    return [this, button, list] {
      if (!openScreen<OrgListScreen>(QStringLiteral("/app/contact/org_list"))) return;
      clickCell(0, QStringLiteral("inn"));
      ASSERT_TRUE(waitShown("orgEditDialog"));
      // A null button stops at the edit dialog, which is the form under test for the
      // organisation's own address.
      if (!button) return;
      test::click(in("orgEditDialog", button));
      ASSERT_TRUE(waitShown(list));
      auto* rows = in<PagedPickerList>(list, "subRecordList");
      ASSERT_TRUE(test::waitUntil([&] { return rows->rows().size() == 1; }));
      test::processEventsFor(20ms);
      PickerListView* view = rows->view();
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->rowRect(0).center());
    };
  };
  // One case is a way to reach a form, the field to look at, the method its save button calls, and
  // a function that takes the text out of that request. The function is needed because each
  // request has a type of its own.
  const struct {
    const char* place;
    std::function<void()> open;
    const char* form;
    const char* field;
    std::string method;
    std::function<std::string(const test::FakeCall&)> sent;
  } cases[] = {
      {"a bank account's bank name", fromOrg("orgBankAccountsButton", "orgBankAccountsDialog"),
       "bankAccountFormDialog", "bankNameField", kOrgs + "UpdateBankAccount",
       [](const test::FakeCall& call) {
         return call.requestAs<zenmor::UpdateBankAccountRequest>().bank_account().bank_name();
       }},
      {"a branch's address", fromOrg("orgBranchesButton", "orgBranchesDialog"), "branchFormDialog",
       "branchAddressField", kOrgs + "UpdateBranch",
       [](const test::FakeCall& call) {
         return call.requestAs<zenmor::UpdateBranchRequest>().branch().address_full();
       }},
      {"an organisation's address", fromOrg(nullptr, nullptr), "orgEditDialog", "orgField_addressFull",
       kOrgs + "Update",
       [](const test::FakeCall& call) { return call.requestAs<zenmor::UpdateOrgRequest>().address_full(); }},
      {"a unit's name",
       [this] {
         if (!openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"))) return;
         clickCell(0, QStringLiteral("name"));
       },
       "unitEditDialog", "unitName", kUnits + "Update",
       [](const test::FakeCall& call) { return call.requestAs<zenmor::UpdateUnitRequest>().name(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    // The wait for one call below must count this case's save and nothing recorded earlier.
    backend.clearCalls();
    // The processor time of this thread is measured rather than the time on the clock, so the idle
    // waits while the screen opens weigh little against the bound.
    const qint64 started = test::threadCpuMs();
    c.open();
    ASSERT_TRUE(waitShown(c.form));
    // The form is then drawn into a picture inside the measured stretch, so the cost of painting
    // the long text counts along with that of opening the form.
    AppModalDialog* form = visibleDialog(c.form);
    (void)form->grab();
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  the form of " << c.place << " with 40,000 characters: " << ms << " ms" << std::endl;
    EXPECT_LT(ms, test::kOutsideFieldBoundMs);
    auto* field = in<org_form::FormTextField>(c.form, c.field);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(test::showsTooLongToEdit(field->edit()));

    test::click(in(c.form, "saveButton"));
    ASSERT_TRUE(backend.waitForCalls(c.method, 1));
    const std::string sent = c.sent(*backend.lastCall(c.method));
    // Compared as a plain truth value, because an equality check would print both texts in full on
    // a failure; the two lengths say enough.
    EXPECT_TRUE(sent == whole) << QString::fromStdString(sent).size() << " characters sent of "
                               << name.size();
    // A form left open would still be among the visible dialogs when the next case looks for its
    // own.
    for (auto* d : window->findChildren<AppModalDialog*>()) d->reject();
    test::processEventsFor(50ms);
  }
}

// ----- Units --------------------------------------------------------------------------------------

TEST_F(AdminListScreensTest, TheUnitsMenuOpensBeforeItsEntriesCanBeTapped) {
  seedUnit("Штуки");
  UnitListScreen* screen = openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"));
  ASSERT_NE(screen, nullptr);
  FabMenu* fab = screen->fab();
  const int manual = fabEntry(fab, "admin_unit_fab_manual");
  // An index of -1 would make the lookups below invalid, so a missing entry ends the test here.
  ASSERT_GE(manual, 0);
  EXPECT_EQ(fab->entries().at(manual).labelKey, QStringLiteral("admin_unit_add_manual"));
  EXPECT_EQ(fab->entries().at(fabEntry(fab, "admin_unit_fab_file")).labelKey,
            QStringLiteral("admin_unit_add_from_file"));
  // The menu tells where an entry lies even while it is closed, so the same point can be tried
  // before, during and after the opening.
  const QPoint onManual = fab->entryRect(manual).center();
  EXPECT_FALSE(fab->mask().contains(onManual)) << "closed: the entries are not there to tap";
  // The test library hands the click straight to the menu, past its mask, so the menu itself also
  // has to ignore a press on an entry that is not shown.
  QTest::mouseClick(fab, Qt::LeftButton, Qt::NoModifier, onManual);
  test::processEventsFor(50ms);
  EXPECT_TRUE(window->findChildren<AppModalDialog*>().isEmpty());

  test::click(fab->mainButton());
  // The value runs from 0.0 when closed to 1.0 when fully open; the entry is clicked only at the
  // end of that run.
  ASSERT_TRUE(test::waitUntil([&] { return fab->value() >= 1.0; }));
  EXPECT_TRUE(fab->mask().contains(onManual));
  // The manual entry closes the menu and opens the create dialog.
  QTest::mouseClick(fab, Qt::LeftButton, Qt::NoModifier, onManual);
  // The menu counts as closed at once, while its value is still on the way down. That is why the
  // mask is checked only after the value has reached 0.0.
  EXPECT_FALSE(fab->isOpen());
  ASSERT_TRUE(test::waitUntil([&] { return window->findChildren<AppModalDialog*>().size() == 1; }));
  ASSERT_NE(visibleDialog("unitCreateDialog"), nullptr);
  for (auto* d : window->findChildren<AppModalDialog*>()) d->reject();
  ASSERT_TRUE(test::waitUntil([&] { return fab->value() <= 0.0; }));
  EXPECT_FALSE(fab->mask().contains(onManual));
}

TEST_F(AdminListScreensTest, ACopiedUnitOpensTheCreateDialogWithTheCopyPrefix) {
  zenmor::Unit unit;
  unit.set_name("Килограммы");
  unit.mutable_units()->mutable_base()->set_name("кг");
  unit.mutable_units()->mutable_base()->set_full_name("килограмм");
  unit.mutable_units()->set_precision(3);
  // One additional unit besides the base, which is why the copied form must show exactly one unit
  // row.
  auto* gram = unit.mutable_units()->add_additional();
  gram->set_key("g");
  gram->mutable_value()->set_name("г");
  gram->mutable_value()->set_to_base("0.001");
  unitStore().seedUnit(unit);
  UnitListScreen* screen = openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"));
  ASSERT_NE(screen, nullptr);
  clickCell(0, QStringLiteral("name"));
  ASSERT_TRUE(waitShown("unitEditDialog"));
  test::click(in("unitEditDialog", "unitCopyButton"));
  ASSERT_TRUE(waitShown("unitCreateDialog"));
  // The copy takes the place of the edit dialog and does not open on top of it.
  EXPECT_EQ(visibleDialog("unitEditDialog"), nullptr);
  // A missing field yields a readable marker, so the comparison fails with a message instead of
  // following a null pointer.
  const auto text = [&](const char* field) {
    auto* holder = in("unitCreateDialog", field);
    auto* edit = holder ? holder->findChild<QLineEdit*>() : nullptr;
    return edit ? edit->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(text("unitName"), tr_(QStringLiteral("admin_unit_copy_prefix")) + QStringLiteral(" Килограммы"));
  EXPECT_EQ(text("unitBaseName"), QStringLiteral("кг"));
  EXPECT_EQ(text("unitPrecision"), QStringLiteral("3"));
  EXPECT_EQ(visibleDialog("unitCreateDialog")->findChildren<QWidget*>(QStringLiteral("unitRow")).size(), 1);
  visibleDialog("unitCreateDialog")->reject();
}

TEST_F(AdminListScreensTest, OneUnitSavesUnderAPlainNameWithoutAMessage) {
  zenmor::Unit unit;
  // A name that would point to another directory if used as a path. The proposed file name becomes
  // __x.json, while the JSON inside keeps the name exactly as it is.
  unit.set_name("../x");
  unit.mutable_units()->mutable_base()->set_name("шт");
  unit.mutable_units()->set_precision(3);
  unitStore().seedUnit(unit);
  UnitListScreen* screen = openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"));
  ASSERT_NE(screen, nullptr);
  QTemporaryDir dir;
  // The double answers the save dialog with this path. The temporary directory removes itself and
  // the file when the test ends.
  dialogs->savePath = dir.filePath(QStringLiteral("saved.json"));
  // Emptied so that the check at the end speaks of this save alone.
  shown.clear();
  clickButton(0, 1);
  ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(*dialogs->savePath); }));
  ASSERT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_EQ(dialogs->saveRequests[0].proposedName, QStringLiteral("__x.json")) << "no directory part";
  QFile file(*dialogs->savePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().startsWith("{\n  \"name\": \"../x\",\n  \"units\": {\n"));
  test::processEventsFor(50ms);
  EXPECT_TRUE(shown.empty());
}

TEST_F(AdminListScreensTest, TheSelectionSavesInTheServicesOrderAndIsClearedAlsoWhenCancelled) {
  const int first = seedUnit("Первая");
  const int second = seedUnit("Вторая");
  const int third = seedUnit("Третья");
  UnitListScreen* screen = openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"));
  ASSERT_NE(screen, nullptr);
  auto* save = screen->findChild<QToolButton*>(QStringLiteral("unitsSaveSelected"));
  EXPECT_FALSE(save->isEnabled());
  // Row 2 is checked before row 0, and the request must list the ids in that order: third, then
  // first. The handler answers first, then third, and the file has to follow the answer.
  clickCell(2, QStringLiteral("check"));
  clickCell(0, QStringLiteral("check"));
  // The service answers in an order of its own.
  backend.on<zenmor::GetUnitBatchRequest>(kUnits + "GetBatch", [&](const zenmor::GetUnitBatchRequest&) {
    zenmor::GetUnitBatchResponse response;
    for (const int id : {first, third}) *response.add_units() = *unitStore().unit(id);
    return test::FakeReply::message(response);
  });
  QTemporaryDir dir;
  dialogs->savePath = dir.filePath(QStringLiteral("units.json"));
  test::click(save);
  // The selection is cleared when the saving is over, so this wait also tells that the file can be
  // read.
  ASSERT_TRUE(test::waitUntil([&] { return selectedText(screen->frame()) == selected(0); }));
  const auto asked = backend.lastCall(kUnits + "GetBatch")->requestAs<zenmor::GetUnitBatchRequest>();
  EXPECT_EQ(std::vector<int>(asked.ids().begin(), asked.ids().end()), (std::vector<int>{third, first}));
  EXPECT_EQ(dialogs->saveRequests.last().proposedName, QStringLiteral("units.json"));
  QFile file(*dialogs->savePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("[\n"));
  EXPECT_LT(bytes.indexOf("Первая"), bytes.indexOf("Третья"));
  // The toolbar's count and the check boxes are separate pieces of state, so both are looked at.
  for (const GenericTableRow& row : box->table()->gridRows())
    EXPECT_FALSE(row.checked()) << "the check boxes clear";
  (void)second;

  // Cancelled: the selection is cleared all the same.
  dialogs->savePath.reset();
  clickCell(1, QStringLiteral("check"));
  ASSERT_EQ(selectedText(screen->frame()), selected(1));
  test::click(save);
  ASSERT_TRUE(test::waitUntil([&] { return selectedText(screen->frame()) == selected(0); }));

  // A failing batch fetch keeps the selection and tells it.
  backend.clearHandler(kUnits + "GetBatch");
  // With the handler removed, the queued refusal is what answers the next batch request.
  backend.queueReply(kUnits + "GetBatch", refusal());
  clickCell(1, QStringLiteral("check"));
  test::click(save);
  ASSERT_TRUE(test::waitUntil([&] { return shownFailure(QStringLiteral("root.units_list.failed")); }));
  // Unlike a cancelled save, a failed fetch leaves the row checked, so the user can press the
  // button again.
  EXPECT_EQ(selectedText(screen->frame()), selected(1));
}

// A picked file that has a proper name and address but throws on being read, so it passes through
// the open dialog like any other and fails only afterwards.
class FailingPickedFile : public PickedFile {
 public:
  QString name() const override { return QStringLiteral("units.json"); }
  QUrl uri() const override { return QUrl(QStringLiteral("memory:units.json")); }
  QByteArray readAll(qint64) override { throw std::runtime_error("gone"); }
  SecondaryView secondaryView() override { throw std::runtime_error("gone"); }
  std::unique_ptr<ChunkStream> openChunks() override { return nullptr; }
};

TEST_F(AdminListScreensTest, AUnitsFileGoesToTheServiceUnchangedWhenItIsWellFormedJson) {
  // Replaces the pause between read attempts with one that ends at once, so the failing file does
  // not slow the test down.
  setReadRetryWaitForTesting([](int) -> QCoro::Task<> { co_return; });
  UnitListScreen* screen = openScreen<UnitListScreen>(QStringLiteral("/app/admin/unit_list"));
  ASSERT_NE(screen, nullptr);
  const auto import = [&](std::shared_ptr<PickedFile> file) {
    dialogs->picked = {std::move(file)};
    shown.clear();
    const int before = backend.callCount(kUnits + "CreateJSON");
    // Remembered so that a new open request can be told from those of earlier imports in the same
    // test.
    const int opened = dialogs->openRequests.size();
    FabMenu* fab = screen->fab();
    test::click(fab->mainButton());
    ASSERT_TRUE(test::waitUntil([&] { return fab->value() >= 1.0; }));
    QTest::mouseClick(fab, Qt::LeftButton, Qt::NoModifier,
                      fab->entryRect(fabEntry(fab, "admin_unit_fab_file")).center());
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->openRequests.size() > opened; }));
    // The import goes on after the dialog has answered. This gives it time to send its request or
    // show its message, which matters most for the files that must send nothing.
    test::processEventsFor(150ms);
    (void)before;
  };
  const auto bytesFile = [](const QByteArray& bytes) {
    return std::make_shared<test::BytesPickedFile>(QStringLiteral("units.json"), bytes);
  };

  import(bytesFile("[]"));
  ASSERT_TRUE(backend.waitForCalls(kUnits + "CreateJSON", 1));
  // The text arrives as it was in the file: an empty list is passed on and not treated as nothing
  // to do.
  EXPECT_EQ(backend.lastCall(kUnits + "CreateJSON")->requestAs<zenmor::CreateUnitJSONRequest>().data(), "[]");
  EXPECT_TRUE(dialogs->openRequests.last().nameFilter.contains(QStringLiteral("*.json")));
  import(bytesFile("42"));
  ASSERT_TRUE(backend.waitForCalls(kUnits + "CreateJSON", 2)) << "any well-formed JSON goes to the service";

  // One is an object cut off after its key, the other two bytes that are not valid UTF-8. The
  // trace prints them in hexadecimal because the second cannot be shown as text.
  for (const QByteArray& bad : {QByteArray("{\"a\":"), QByteArray("\xFF\xFE")}) {
    SCOPED_TRACE(bad.toHex().toStdString());
    import(bytesFile(bad));
    EXPECT_EQ(lastShown().text, tr_(QStringLiteral("admin_unit_invalid_json")));
  }
  import(bytesFile(QByteArray()));
  EXPECT_TRUE(shown.empty()) << "an empty file does nothing";
  import(std::make_shared<FailingPickedFile>());
  EXPECT_TRUE(shownFailure(QStringLiteral("root.import_units.failed")));
  // Six files were picked and two requests made, for [] and for 42. The two malformed ones, the
  // empty one and the unreadable one sent nothing.
  EXPECT_EQ(backend.callCount(kUnits + "CreateJSON"), 2);
  // The wait is a setting outside the fixture, so it is put back for whatever test runs next.
  setReadRetryWaitForTesting({});
}

}  // namespace
