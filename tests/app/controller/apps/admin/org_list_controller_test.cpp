// The organisation registry list against the fake service: paging, search, select-all, the single and
// batch operations with their messages, and the contact changes that keep the loaded rows in step.

#include <gtest/gtest.h>

#include "api/pb/orgs.pb.h"
#include "controller/apps/admin/org_list_controller.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"

namespace {

using test::FakeReply;
using test::runTask;

// The tests reach the service's side through registry() and the client's side through the
// controller, so a change can be checked at both ends.
class OrgListControllerTest : public test::CatalogueControllerTest {
 protected:
  // `count` organisations named "Бета <i>".
  void seedRegistry(int count) {
    // The numbers carry no leading zero, which matters to searches: "Бета 1" is also the beginning
    // of "Бета 10".
    for (int i = 0; i < count; ++i) registry().seedOrg(org(innOf(i), "Бета " + std::to_string(i)));
  }
  // The loaded rows as INNs in list order, so one comparison covers which rows there are, how
  // many, and in what order.
  QStringList loadedInns() const {
    QStringList inns;
    for (const Org& org : controller.orgs()) inns.append(org.inn);
    return inns;
  }

  OrgListController controller;
};

TEST_F(OrgListControllerTest, PagingEndsOnTheLastPageTheServiceNames) {
  // 60 rows fill exactly three pages of 20. A client that waited for a short page would ask for a
  // fourth, so the last flag has to come from the page count the service names.
  for (int i = 0; i < 60; ++i) registry().seedOrg(org(innOf(i), "Бета"));
  for (int i = 60; i < 67; ++i) registry().seedOrg(org(innOf(i), "Гамма"));
  struct Case {
    const char* search;
    int found;
    std::vector<bool> lastFlags;  // of the first page and each next one
  } cases[] = {
      {"Бета", 60, {false, false, true}},
      {"Гамма", 7, {true}},
      {"Омега", 0, {true}},  // 0 pages end paging at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    controller.resetSearchState(QString::fromUtf8(c.search));
    // The first round passes true and starts the search over; later rounds pass false and continue
    // with the next page.
    for (std::size_t page = 0; page < c.lastFlags.size(); ++page) {
      const auto [rows, last] = runTask(controller.fetchPageForScroll(page == 0));
      EXPECT_EQ(last, c.lastFlags[page]) << "page " << page + 1;
      // Rows expected on this page: for 60 found the third page has min(20, 60 - 40) = 20, for 7
      // found the first has 7, for none it has 0.
      EXPECT_EQ(rows.size(), std::min(20, c.found - static_cast<int>(page) * 20));
      const auto& sent = backend.lastCall(rpc::kOrgsList)->requestAs<zenmor::ListOrgsRequest>();
      EXPECT_EQ(sent.page(), static_cast<int>(page + 1));
      EXPECT_EQ(sent.limit(), 20);
      EXPECT_EQ(sent.search(), c.search);
    }
    EXPECT_EQ(controller.orgs().size(), c.found);
    // The service does the searching, so the filtered list equals the loaded one and no second
    // filter on the client removes rows.
    EXPECT_EQ(controller.filteredOrgs().size(), c.found);
    EXPECT_EQ(controller.total, c.found);
  }
}

TEST_F(OrgListControllerTest, ANewSearchForgetsTheRowsButKeepsTheSelectionAndSendsNothing) {
  seedRegistry(30);
  runTask(controller.fetchPageForScroll(true));
  // The row is selected before the search changes; this is the selection that has to survive the
  // reset.
  controller.setOrgSelected(QString::fromStdString(innOf(3)), true);
  backend.clearCalls();

  controller.resetSearchState(QStringLiteral("Бета 1"));
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_TRUE(controller.orgs().isEmpty());
  EXPECT_EQ(controller.currentPage, 0);
  EXPECT_EQ(controller.total, 0);
  EXPECT_TRUE(controller.isSelected(QString::fromStdString(innOf(3))));

  // The next page asks for the search from the first page.
  const auto [rows, last] = runTask(controller.fetchPageForScroll(true));
  // The search text is stored by the reset and sent with the next page request, not with a request
  // of its own.
  EXPECT_EQ(backend.lastCall(rpc::kOrgsList)->requestAs<zenmor::ListOrgsRequest>().search(), "Бета 1");
  EXPECT_EQ(rows.size(), 11);  // Бета 1, Бета 10 … Бета 19
  EXPECT_TRUE(last);
}

TEST_F(OrgListControllerTest, SelectAllSelectsWhatTheListShows) {
  // 60 organisations, 25 of them named "Альфа".
  for (int i = 0; i < 60; ++i)
    registry().seedOrg(org(innOf(i), (i < 35 ? "Бета " : "Альфа ") + std::to_string(i)));

  // With a search: the search's pages, no ListINNs.
  controller.resetSearchState(QStringLiteral("Альфа"));
  // Loads 20 of the 25 matches, so that select-all has to fetch the remaining 5 itself.
  runTask(controller.fetchPageForScroll(true));
  backend.clearCalls();
  runTask(controller.selectAllFiltered());
  EXPECT_EQ(controller.selectedIds.size(), 25);
  EXPECT_TRUE(controller.allFilteredSelected);
  EXPECT_FALSE(controller.isSelectingAll);
  EXPECT_EQ(methods(), QStringList{QStringLiteral("OrgsService/List")});
  // The one List call asks for page 2: select-all goes on from the rows already loaded and does
  // not read page 1 again.
  EXPECT_EQ(backend.lastCall(rpc::kOrgsList)->requestAs<zenmor::ListOrgsRequest>().page(), 2);
  EXPECT_FALSE(controller.isSelected(QString::fromStdString(innOf(1))));  // a "Бета" the search hides

  // Without a search: the whole registry through ListINNs.
  controller.deselectAllFiltered();
  controller.resetSearchState(QString());
  backend.clearCalls();
  // No page has been loaded since the reset, so the 60 INNs cannot come from rows.
  runTask(controller.selectAllFiltered());
  EXPECT_EQ(controller.selectedIds.size(), 60);
  EXPECT_EQ(methods(), QStringList{QStringLiteral("OrgsService/ListINNs")});

  // A failed select-all selects the loaded rows and says so.
  controller.deselectAllFiltered();
  // The fallback selects loaded rows, so there have to be some: the first page gives it 20.
  runTask(controller.fetchPageForScroll(true));
  backend.queueReply("/zenmor.OrgsService/ListINNs", refusal());
  runTask(controller.selectAllFiltered());
  EXPECT_EQ(controller.selectedIds.size(), 20);
  // 20 of 60 are selected, so the controller must not claim that everything matching is.
  EXPECT_FALSE(controller.allFilteredSelected);
  EXPECT_TRUE(shownFailure(QStringLiteral("root.orgs_list.failed")));
}

TEST_F(OrgListControllerTest, BatchDeleteReadsTheAnswerAndReloads) {
  seedRegistry(5);
  runTask(controller.fetchPageForScroll(true));
  for (int i = 0; i < 4; ++i) controller.setOrgSelected(QString::fromStdString(innOf(i)), true);

  // A failure keeps the selection and the rows.
  backend.queueReply("/zenmor.OrgsService/DeleteBatch", refusal());
  // The refusal covers the whole batch, so nothing is known to be deleted: all 4 stay selected for
  // another try and the busy marks are lifted.
  runTask(controller.deleteSelectedOrgs());
  EXPECT_TRUE(shownFailure(QStringLiteral("root.delete_org.failed")));
  EXPECT_EQ(controller.selectedIds.size(), 4);
  EXPECT_EQ(controller.orgs().size(), 5);
  EXPECT_TRUE(controller.busyIds.isEmpty());

  // An answer that arrives normally and still carries an error: 3 of the 4 were deleted and one
  // failed. This has to end as a warning, neither as a success nor as a refusal.
  zenmor::DeleteOrgBatchResponse partly;
  partly.set_deleted(3);
  partly.add_errors("e1");
  // The scripted answer stands in for the fake's own work, so the registry still holds all 5
  // organisations and the reload shows them again.
  backend.queueReply("/zenmor.OrgsService/DeleteBatch", partly);
  backend.clearCalls();
  runTask(controller.deleteSelectedOrgs());
  EXPECT_EQ(lastShown().status, QStringLiteral("warn"));
  EXPECT_TRUE(lastShown().text.endsWith(QStringLiteral(", errors: 1"))) << lastShown().text.toStdString();
  EXPECT_TRUE(lastShown().text.contains(QStringLiteral("(3)")));
  // Unlike after a refusal, the selection is dropped even though one organisation failed, because
  // part of it is already gone.
  EXPECT_TRUE(controller.selectedIds.isEmpty());
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("OrgsService/DeleteBatch"), QStringLiteral("OrgsService/List")}));
  EXPECT_TRUE(controller.rowSyncRequested);
  EXPECT_TRUE(controller.busyIds.isEmpty());

  // A full success: the count of the organisations asked for, as an info; the fake deletes for real.
  controller.setOrgSelected(QString::fromStdString(innOf(0)), true);
  controller.setOrgSelected(QString::fromStdString(innOf(4)), true);
  runTask(controller.deleteSelectedOrgs());
  EXPECT_EQ(lastShown().status, QStringLiteral("info"));
  EXPECT_EQ(lastShown().text, QStringLiteral("Deleted (2)"));
  // Organisations 0 and 4 were really deleted out of 0 to 4, which leaves 1, 2 and 3 after the
  // reload.
  EXPECT_EQ(loadedInns(), (QStringList{QString::fromStdString(innOf(1)), QString::fromStdString(innOf(2)),
                                       QString::fromStdString(innOf(3))}));

  // Nothing selected: nothing sent.
  backend.clearCalls();
  runTask(controller.deleteSelectedOrgs());
  runTask(controller.refreshSelectedOrgs());
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(OrgListControllerTest, ABatchRefreshRefusedForExpiredCredentialsIsRetriedOnceAfterAReload) {
  seedRegistry(3);
  // Selected without loading a page first, so the List found among the calls below can only be the
  // reload between the two attempts.
  controller.setOrgSelected(QString::fromStdString(innOf(0)), true);
  controller.setOrgSelected(QString::fromStdString(innOf(1)), true);
  zenmor::FetchUpdateBatchResponse expired;
  // The expired credentials arrive as an error text inside an ordinary answer, not as a failed
  // call, so the controller has to read the errors to notice them.
  expired.add_errors("token expired");
  zenmor::FetchUpdateBatchResponse done;
  done.set_updated(2);
  // Queued answers are used in order: the first attempt gets the expired one, the retry gets the
  // success.
  backend.queueReply(rpc::kOrgsFetchUpdateBatch, expired);
  backend.queueReply(rpc::kOrgsFetchUpdateBatch, done);

  runTask(controller.refreshSelectedOrgs());
  // Exactly three calls: attempt, reload, second attempt. The message and the emptied selection
  // below come from the second answer; the first one's error is not what the user sees last.
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("OrgsService/FetchUpdateBatch"), QStringLiteral("OrgsService/List"),
                         QStringLiteral("OrgsService/FetchUpdateBatch")}));
  EXPECT_EQ(backend.calls(rpc::kOrgsList).front().requestAs<zenmor::ListOrgsRequest>().page(), 1);
  EXPECT_EQ(lastShown().text, QStringLiteral("Updated (2)"));
  EXPECT_TRUE(controller.selectedIds.isEmpty());
  EXPECT_TRUE(controller.reloadRequested);

  // Errors of another kind are shown as they came, one a line.
  controller.reloadRequested = false;
  // One organisation that is registered but has no data outside, and one INN that is not
  // registered at all, so the fake answers with two different errors.
  controller.setOrgSelected(QString::fromStdString(innOf(2)), true);
  controller.setOrgSelected(QStringLiteral("0000000000"), true);
  runTask(controller.refreshSelectedOrgs());
  EXPECT_EQ(lastShown().status, QStringLiteral("error"));
  EXPECT_EQ(lastShown().text,
            QStringLiteral("Нет данных во внешнем источнике: %1\nОрганизация не найдена: 0000000000")
                .arg(QString::fromStdString(innOf(2))));
  // A reload is asked for even though neither organisation was updated. The flag was cleared
  // above, so this is not left over from the first half.
  EXPECT_TRUE(controller.reloadRequested);
}

TEST_F(OrgListControllerTest, SingleOperationsPatchTheRowsOrAskForAReload) {
  seedRegistry(3);
  zenmor::Org outside = org("7736050003", "Новая");
  outside.set_kpp("773601001");
  // Known to the outside source but not yet in the registry, which is what a creation by INN
  // needs.
  registry().seedOutside(outside);
  runTask(controller.fetchPageForScroll(true));

  // Create by INN from the outside source.
  Org hit;
  // The blanks around the INN must be gone from the request; the source is asked for the plain
  // number.
  hit.inn = QStringLiteral(" 7736050003 ");
  EXPECT_TRUE(runTask(controller.createOrg(hit)));
  EXPECT_EQ(
      backend.lastCall("/zenmor.OrgsService/FetchCreate")->requestAs<zenmor::FetchCreateRequest>().inn(),
      "7736050003");
  // A creation does not insert a row itself but asks for a reload, so the new organisation is
  // stored and still not among the loaded rows. The second deletion below relies on this.
  EXPECT_TRUE(controller.reloadRequested);
  EXPECT_EQ(lastShown().text, QStringLiteral("Created"));
  EXPECT_FALSE(controller.isCreateOrgSubmitting());

  // Update: the trimmed requisites go out and the loaded row becomes the saved one.
  Org edited = controller.orgs().at(1);
  edited.fullName = QStringLiteral("  ООО Правка  ");
  EXPECT_TRUE(runTask(controller.updateOrg(edited)));
  EXPECT_EQ(backend.lastCall("/zenmor.OrgsService/Update")->requestAs<zenmor::UpdateOrgRequest>().full_name(),
            "ООО Правка");
  EXPECT_EQ(controller.orgs().at(1).fullName, QStringLiteral("ООО Правка"));
  // The loaded and the filtered list are checked separately, since patching just one would leave
  // the table with the old name.
  EXPECT_EQ(controller.filteredOrgs().at(1).fullName, QStringLiteral("ООО Правка"));
  EXPECT_TRUE(controller.rowSyncRequested);

  // Delete: the row goes and the total drops, also for an organisation not loaded.
  controller.total = 10;
  EXPECT_TRUE(runTask(controller.deleteOrg(controller.orgs().at(0))));
  EXPECT_EQ(loadedInns(), (QStringList{QString::fromStdString(innOf(1)), QString::fromStdString(innOf(2))}));
  EXPECT_EQ(controller.total, 9);
  EXPECT_TRUE(runTask(controller.deleteOrg(Org{.inn = QStringLiteral("7736050003")})));  // stored, not loaded
  EXPECT_EQ(controller.total, 8);
  EXPECT_EQ(controller.orgs().size(), 2);
  EXPECT_EQ(lastShown().text, QStringLiteral("Deleted"));

  // Fetching the requisites of the edit dialog: FetchUpdate, then Get.
  registry().seedOutside(org(innOf(1), "Свежая"));
  backend.clearCalls();
  const std::optional<Org> fetched = runTask(controller.fetchOrgData(QString::fromStdString(" " + innOf(1))));
  // The value is dereferenced next, so an empty result has to end the test here.
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->shortName, QStringLiteral("Свежая"));
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("OrgsService/FetchUpdate"), QStringLiteral("OrgsService/Get")}));
}

TEST_F(OrgListControllerTest, BadInputSendsNothingAndAFailureLeavesTheListAsItWas) {
  seedRegistry(3);
  runTask(controller.fetchPageForScroll(true));
  controller.setOrgSelected(QString::fromStdString(innOf(0)), true);
  backend.clearCalls();

  struct Case {
    const char* name;
    // Each operation is wrapped in a function because calling a controller method already starts
    // it. Wrapped, it runs inside its own round of the loop.
    std::function<QCoro::Task<bool>()> run;
  } blanks[] = {
      {"create without INN", [&] { return controller.createOrg(Org{.inn = QStringLiteral("   ")}); }},
      {"update with an OGRN of blanks",
       [&] {
         // A copy of a valid row with one field spoiled, so the refusal can be blamed on that
         // field.
         Org o = controller.orgs().at(0);
         o.ogrn = QStringLiteral("  ");
         return controller.updateOrg(o);
       }},
      {"update without full name",
       [&] {
         Org o = controller.orgs().at(0);
         o.fullName = QString();
         return controller.updateOrg(o);
       }},
  };
  for (const Case& c : blanks) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(runTask(c.run()));
    EXPECT_EQ(lastShown().text, QStringLiteral("Enter the INN, the OGRN and the full name"));
  }
  // A blank search for an organisation to add gives an empty result at once; the zero call count
  // below covers it together with the three refused inputs.
  EXPECT_EQ(runTask(controller.searchOrgsForAdd(QStringLiteral("  "))).size(), 0);
  EXPECT_EQ(backend.callCount(), 0);

  // Failures: the fallback key, false, and rows, counters and selection as they were.
  const QList<Org> before = controller.orgs();
  const qint64 total = controller.total;
  struct Failing {
    const char* name;
    std::string path;
    std::function<QCoro::Task<bool>()> run;
    // Refreshing and adding an e-mail share the failure key of the update, so these three cases
    // differ in the path that is refused and not in the message key.
    QString key;
  } failures[] = {
      {"delete", "/zenmor.OrgsService/Delete", [&] { return controller.deleteOrg(before.at(1)); },
       QStringLiteral("root.delete_org.failed")},
      {"update", "/zenmor.OrgsService/Update", [&] { return controller.updateOrg(before.at(1)); },
       QStringLiteral("root.update_org.failed")},
      {"refresh", "/zenmor.OrgsService/FetchUpdate", [&] { return controller.refreshOrg(before.at(1)); },
       QStringLiteral("root.update_org.failed")},
      {"create", "/zenmor.OrgsService/FetchCreate", [&] { return controller.createOrg(before.at(1)); },
       QStringLiteral("root.create_org.failed")},
      {"e-mail", "/zenmor.OrgsService/CreateEmail",
       [&] { return controller.createEmail(QStringLiteral("a@b.ru"), before.at(1).inn); },
       QStringLiteral("root.update_org.failed")},
  };
  for (const Failing& f : failures) {
    SCOPED_TRACE(f.name);
    // Both flags are cleared in every round, otherwise one set earlier would be blamed on the
    // operation now running.
    controller.rowSyncRequested = false;
    controller.reloadRequested = false;
    // Queued for the exact path of this round and used up by it, so a refusal does not spill over
    // into the next operation.
    backend.queueReply(f.path, refusal());
    EXPECT_FALSE(runTask(f.run()));
    EXPECT_TRUE(shownFailure(f.key));
    EXPECT_EQ(loadedInns(), (QStringList{QString::fromStdString(innOf(0)), QString::fromStdString(innOf(1)),
                                         QString::fromStdString(innOf(2))}));
    EXPECT_EQ(controller.orgs().at(1).fullName, before.at(1).fullName);
    EXPECT_EQ(controller.total, total);
    EXPECT_EQ(controller.selectedIds.toList(), QStringList{QString::fromStdString(innOf(0))});
    EXPECT_FALSE(controller.rowSyncRequested);
    EXPECT_FALSE(controller.reloadRequested);
    EXPECT_TRUE(controller.busyIds.isEmpty());
  }

  // A failed load keeps the counters at nothing loaded and still asks for a re-sync.
  backend.queueReply(rpc::kOrgsList, refusal());
  // loadOrgs handles the failure itself: it shows the message and returns normally.
  // fetchPageForScroll, below, passes the exception on to its caller.
  runTask(controller.loadOrgs());
  EXPECT_TRUE(shownFailure(QStringLiteral("root.orgs_list.failed")));
  EXPECT_FALSE(controller.isLoading);
  EXPECT_TRUE(controller.rowSyncRequested);
  // A failed page reaches the table.
  backend.queueReply(rpc::kOrgsList, refusal());
  EXPECT_THROW(runTask(controller.fetchPageForScroll(true)), std::exception);
}

TEST_F(OrgListControllerTest, ContactChangesKeepTheLoadedRowInStep) {
  zenmor::Org seeded = org(innOf(0), "Контакты");
  seeded.add_emails("a@x.ru");
  seeded.add_emails("b@x.ru");
  seeded.add_phones("+79990000001");
  registry().seedOrg(seeded);
  // Stored in the registry but not matched by the search below, so it stays out of the loaded rows
  // for the last part of the test.
  registry().seedOrg(org(innOf(1), "Вне списка"));
  controller.resetSearchState(QStringLiteral("Контакты"));
  runTask(controller.fetchPageForScroll(true));
  ASSERT_EQ(controller.orgs().size(), 1);
  const QString inn = QString::fromStdString(innOf(0));
  // Reads the row anew on every call, so each check sees the state after the latest change.
  // Missing e-mails count as an empty list.
  const auto emails = [&] { return controller.orgs().at(0).emails.value_or(QStringList{}); };

  EXPECT_TRUE(runTask(controller.createEmail(QStringLiteral("c@x.ru"), inn)));
  EXPECT_EQ(emails(), (QStringList{"a@x.ru", "b@x.ru", "c@x.ru"}));
  EXPECT_TRUE(controller.rowSyncRequested);
  // The arguments are the INN, the new address and the old one, while createEmail takes the
  // address first. The new address keeps the old one's place, and a change of letter case alone is
  // still a change.
  EXPECT_TRUE(runTask(controller.updateEmail(inn, QStringLiteral("B@x.ru"), QStringLiteral("b@x.ru"))));
  EXPECT_EQ(emails(), (QStringList{"a@x.ru", "B@x.ru", "c@x.ru"}));
  EXPECT_TRUE(runTask(controller.deleteEmail(QStringLiteral("a@x.ru"), inn)));
  EXPECT_EQ(emails(), (QStringList{"B@x.ru", "c@x.ru"}));
  EXPECT_TRUE(
      runTask(controller.updatePhone(inn, QStringLiteral("+79990000002"), QStringLiteral("+79990000001"))));
  EXPECT_EQ(controller.orgs().at(0).phones, QStringList{QStringLiteral("+79990000002")});
  // The row was checked on the line before; this checks that the service holds the new number too.
  EXPECT_EQ(registry().org(innOf(0))->phones(0), "+79990000002");

  // An organisation that is not loaded is still changed on the service; no row changes.
  controller.rowSyncRequested = false;
  EXPECT_TRUE(runTask(controller.createEmail(QStringLiteral("z@x.ru"), QString::fromStdString(innOf(1)))));
  EXPECT_EQ(registry().org(innOf(1))->emails_size(), 1);
  // With no matching row there is nothing to redraw, so no re-sync is asked for although the call
  // succeeded.
  EXPECT_FALSE(controller.rowSyncRequested);
  EXPECT_EQ(controller.orgs().size(), 1);
}

TEST_F(OrgListControllerTest, BusyMarksAreCountedPerOrganisation) {
  seedRegistry(1);
  // Gives the outside source data for the organisation, so that both refreshes can end in success
  // once they are let through.
  registry().seedOutside(org(innOf(0), "Обновлённая"));
  runTask(controller.fetchPageForScroll(true));
  const QString inn = QString::fromStdString(innOf(0));
  // The gate holds FetchUpdate calls until they are released one by one, which keeps both
  // refreshes under way at the same time.
  auto gate = backend.gate("/zenmor.OrgsService/FetchUpdate");
  std::optional<bool> first, second;
  // The coroutine uses the lambda's captures and the referenced optional after it has been
  // suspended, so the lambda and both optionals have to live until the two refreshes are finished.
  const auto run = [&](std::optional<bool>& out) -> QCoro::Task<> {
    auto refresh = controller.refreshOrg(controller.orgs().at(0));
    out = co_await std::move(refresh);
  };
  // Both tasks run as soon as they are called and stop at the gate. They are kept in variables
  // while the test goes on.
  auto a = run(first);
  auto b = run(second);
  // Waiting until both calls are held makes sure the organisation carries two marks before the
  // first is taken away.
  ASSERT_TRUE(gate.waitForHeld(2));
  EXPECT_TRUE(controller.isBusy(inn));
  // The two calls may reach the service in either order: whichever is answered first, the other one
  // still keeps the organisation busy.
  gate.releaseOne();
  ASSERT_TRUE(test::waitUntil([&] { return first.has_value() || second.has_value(); }));
  // The marks go 2, 1, 0. A plain set of busy INNs would already be empty here, after the first
  // answer, and the row would be offered for use while a refresh is still running.
  EXPECT_TRUE(controller.isBusy(inn)) << "the other refresh still runs";
  gate.releaseOne();
  ASSERT_TRUE(test::waitUntil([&] { return first.has_value() && second.has_value(); }));
  EXPECT_FALSE(controller.isBusy(inn));
  // Both optionals are known to be filled at this point, because the ASSERT above ends the test
  // otherwise.
  EXPECT_TRUE(*first && *second);
}

}  // namespace
