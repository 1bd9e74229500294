// The workspace organisations list against the fake service: what differs from the registry list.

#include <QObject>

#include <gtest/gtest.h>

#include "api/pb/ws_orgs.pb.h"
#include "controller/apps/workspace/ws_org_list_controller.h"
#include "support/catalogue_controller_test.h"

namespace {

using test::runTask;

// Drives WsOrgListController through its tasks against a fake backend and checks the requests that
// went out, the rows and flags left in the controller, and the messages shown. The base fixture
// supplies the backend and the recorded messages; this one adds a connected workspace and a new
// controller for each test. Two stores are in play: the workspace's own organisations and the
// registry they are copied from. Recorded calls are cleared after the rows are loaded, so that the
// call lists compared later hold the operation's own requests.
class WsOrgListControllerTest : public test::CatalogueControllerTest {
 protected:
  // The workspace is connected before the controller is made, so the controller starts with a
  // workspace in place.
  void SetUp() override {
    test::CatalogueControllerTest::SetUp();
    connectWorkspace();
    controller = std::make_unique<WsOrgListController>();
  }
  // Numbering starts at 0 on each call, so a second call repeats the INNs of the first. The phone
  // takes the last digit of the index: index 12 gets the number of index 2.
  void seedWorkspace(int count) {
    for (int i = 0; i < count; ++i) {
      zenmor::WsOrg org;
      org.set_inn(innOf(i));
      org.set_ogrn("1" + innOf(i));
      org.set_short_name("Копия " + std::to_string(i));
      org.set_full_name("ООО Копия " + std::to_string(i));
      org.add_phones("+7999000000" + std::to_string(i % 10));
      wsOrgs().seedOrg(workspaceId, org);
    }
  }

  std::unique_ptr<WsOrgListController> controller;
};

TEST_F(WsOrgListControllerTest, PagesArriveInTheRegistryShapeAndReloadRepaintsTableAndHeader) {
  seedWorkspace(3);
  QObject part;
  QStringList repainted;
  for (const QString& id : controller->updateIds().all())
    controller->subscribe(&part, id, [&repainted, id] { repainted.append(id); });

  runTask(controller->loadOrgs());
  // Table and toolbar are notified as a pair, twice in one load. The lambda appends on each
  // notification, so the order is checked as well as the number.
  EXPECT_EQ(repainted,
            (QStringList{"org_list_table", "org_list_toolbar", "org_list_table", "org_list_toolbar"}));
  ASSERT_EQ(controller->orgs().size(), 3);
  EXPECT_EQ(controller->orgs().at(1).shortName, QStringLiteral("Копия 1"));
  EXPECT_EQ(controller->orgs().at(1).phones, QStringList{QStringLiteral("+79990000001")});
  EXPECT_TRUE(controller->rowSyncRequested);
  EXPECT_FALSE(controller->isLoading);
  EXPECT_EQ(methods(), QStringList{QStringLiteral("WsOrgsService/List")});

  // Refreshing from the outside source is not offered here.
  backend.clearCalls();
  EXPECT_FALSE(runTask(controller->refreshOrg(controller->orgs().at(0))));
  // The count covers the whole fake backend, so the refusal is made in the controller before any
  // service is asked.
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(WsOrgListControllerTest, SelectAllTakesEveryPageOfTheWorkspace) {
  seedWorkspace(3);
  runTask(controller->fetchPageForScroll(true));
  backend.clearCalls();
  runTask(controller->selectAllFiltered());
  EXPECT_EQ(controller->selectedIds.size(), 3);
  EXPECT_EQ(backend.callCount(), 0) << "one page, all of it loaded";

  seedWorkspace(25);  // 28 in all, the first three twice by INN
  // The earlier selection of three is dropped first, so the 25 counted below come from the second
  // select-all alone.
  controller->deselectAllFiltered();
  runTask(controller->fetchPageForScroll(true));
  backend.clearCalls();
  runTask(controller->selectAllFiltered());
  // Indices 0 to 24 give 25 different INNs; the three repeats among the 28 records fall together
  // because the selection is kept by INN.
  EXPECT_EQ(controller->selectedIds.size(), 25);
  EXPECT_EQ(methods(), QStringList{QStringLiteral("WsOrgsService/List")});
  // The first page was already loaded by the scroll fetch, so the select-all asks just for the
  // second.
  EXPECT_EQ(backend.lastCall("/zenmor.WsOrgsService/List")->requestAs<zenmor::ListWsOrgsRequest>().page(), 2);
}

TEST_F(WsOrgListControllerTest, OneSelectedUsesDeleteTwoUseTheBatch) {
  seedWorkspace(4);
  runTask(controller->fetchPageForScroll(true));
  backend.clearCalls();
  controller->setOrgSelected(QString::fromStdString(innOf(2)), true);
  runTask(controller->deleteSelectedOrgs());
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("WsOrgsService/Delete"), QStringLiteral("WsOrgsService/List")}));
  EXPECT_EQ(lastShown().text, QStringLiteral("Deleted (1)"));

  backend.clearCalls();
  // The rows with indices 0, 1 and 3 are left after the first deletion. Index 3 is selected before
  // index 0, so that row order and selection order differ in the batch.
  controller->setOrgSelected(QString::fromStdString(innOf(3)), true);
  controller->setOrgSelected(QString::fromStdString(innOf(0)), true);
  controller->setOrgSelected(QStringLiteral("0000000000"), true);  // taken by a select-all, gone since
  controller->setOrgSelected(QStringLiteral("1111111111"), true);  // the same
  // Emptied because the messages are counted below and the first deletion has already left one.
  shown.clear();
  runTask(controller->deleteSelectedOrgs());
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("WsOrgsService/DeleteBatch"), QStringLiteral("WsOrgsService/List")}));
  const auto& batch =
      backend.lastCall("/zenmor.WsOrgsService/DeleteBatch")->requestAs<zenmor::DeleteWsOrgBatchRequest>();
  // Loaded rows in row order, then the rest in selection order.
  ASSERT_EQ(batch.inns_size(), 4);
  EXPECT_EQ(batch.inns(0), innOf(0));
  EXPECT_EQ(batch.inns(1), innOf(3));
  // The service's texts, joined, as an error; then the number it deleted, not that of the ids asked for.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].status, QStringLiteral("error"));
  EXPECT_EQ(shown[0].text,
            QStringLiteral("Организация не найдена: 0000000000, Организация не найдена: 1111111111"));
  EXPECT_EQ(shown[1].status, QStringLiteral("info"));
  EXPECT_EQ(shown[1].text, QStringLiteral("Deleted (2)"));
  EXPECT_TRUE(controller->selectedIds.isEmpty());
  // Two of the three rows were deleted, which leaves index 1.
  EXPECT_EQ(controller->orgs().size(), 1);
}

TEST_F(WsOrgListControllerTest, AnUpdateNeedsNoOgrnAndReadsTheOrganisationBack) {
  seedWorkspace(2);
  runTask(controller->fetchPageForScroll(true));
  backend.clearCalls();
  Org edited = controller->orgs().at(1);
  edited.ogrn.clear();
  edited.shortName = QStringLiteral("Новое имя");
  edited.fullName = QStringLiteral(" ООО Новое ");
  EXPECT_TRUE(runTask(controller->updateOrg(edited)));
  // The repository reads the organisation before it saves (its alias and notes go back unchanged).
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("WsOrgsService/Get"), QStringLiteral("WsOrgsService/Update"),
                         QStringLiteral("WsOrgsService/Get")}));
  const auto& sent =
      backend.lastCall("/zenmor.WsOrgsService/Update")->requestAs<zenmor::UpdateWsOrgRequest>();
  // The blanks around the full name are trimmed before sending.
  EXPECT_EQ(sent.full_name(), "ООО Новое");
  EXPECT_EQ(sent.short_name(), "Новое имя");
  EXPECT_EQ(sent.actual_address(), "");
  EXPECT_FALSE(sent.is_own());
  EXPECT_EQ(controller->orgs().at(1).shortName, QStringLiteral("Новое имя"));
  EXPECT_EQ(lastShown().text, QStringLiteral("Updated"));

  // A blank full name is refused before anything is sent.
  backend.clearCalls();
  edited.fullName = QStringLiteral("   ");
  EXPECT_FALSE(runTask(controller->updateOrg(edited)));
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_EQ(lastShown().text, QStringLiteral("Enter the INN, the OGRN and the full name"));

  // When reading back fails the update still succeeds and the row keeps its values.
  zenmor::WsOrgResponse held;
  *held.mutable_org() = *wsOrgs().org(workspaceId, innOf(1));
  // Queued replies are used in order: the Get before the save receives a good organisation, and
  // the refusal is left for the Get after it. With the refusal alone, the read before the save
  // would fail instead.
  backend.queueReply("/zenmor.WsOrgsService/Get", held);
  backend.queueReply("/zenmor.WsOrgsService/Get", refusal());
  edited.fullName = QStringLiteral("ООО Ещё новее");
  EXPECT_TRUE(runTask(controller->updateOrg(edited)));
  // The row still has the name from the previous update, not the one just sent: it takes its
  // values from the organisation read back, not from the form.
  EXPECT_EQ(controller->orgs().at(1).fullName, QStringLiteral("ООО Новое"));
  EXPECT_EQ(lastShown().text, QStringLiteral("Updated"));
}

TEST_F(WsOrgListControllerTest, AddingCopiesFromTheRegistryAndContactChangesReadTheRowBack) {
  // Seeded in the registry alone; the workspace list stays empty until the copy is made.
  registry().seedOrg(org("7707083893", "Сбер"));
  EXPECT_EQ(runTask(controller->searchOrgsForAdd(QStringLiteral("Сбер"))).size(), 1);
  EXPECT_EQ(methods(), QStringList{QStringLiteral("OrgsService/Search")});

  EXPECT_TRUE(runTask(controller->createOrg(Org{.inn = QStringLiteral(" 7707083893 ")})));
  EXPECT_EQ(
      backend.lastCall("/zenmor.WsOrgsService/CopyGlobal")->requestAs<zenmor::CopyGlobalOrgRequest>().inn(),
      "7707083893");
  // createOrg asks for a reload through this flag, and the test then runs loadOrgs itself to get
  // the row.
  EXPECT_TRUE(controller->reloadRequested);
  runTask(controller->loadOrgs());
  ASSERT_EQ(controller->orgs().size(), 1);

  backend.clearCalls();
  EXPECT_TRUE(runTask(controller->createPhone(QStringLiteral("7707083893"), QStringLiteral("+74950000000"))));
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("WsOrgsService/CreatePhone"), QStringLiteral("WsOrgsService/Get")}));
  // The phone comes from the organisation read back by Get; the list itself is not fetched again.
  EXPECT_EQ(controller->orgs().at(0).phones, QStringList{QStringLiteral("+74950000000")});
  EXPECT_TRUE(controller->busyIds.isEmpty());

  // The sub-record lists come in the registry's shape.
  runTask(controller->createBankAccount(
      OrgBankAccount{.settlementAccount = QStringLiteral("40702810900000000001"),
                     .bankName = QStringLiteral("Банк")},
      QStringLiteral("7707083893")));
  const PaginatedBankAccounts accounts =
      runTask(controller->listBankAccounts(QStringLiteral("7707083893"), 20, 1, std::nullopt));
  ASSERT_EQ(accounts.items.size(), 1);
  EXPECT_EQ(accounts.items.at(0).bankName, QStringLiteral("Банк"));
  EXPECT_EQ(accounts.total, 1);
  const auto& created = backend.lastCall("/zenmor.WsOrgsService/CreateBankAccount")
                            ->requestAs<zenmor::CreateWsBankAccountRequest>();
  // An account without a BIK is still sent, with the field empty.
  EXPECT_EQ(created.bik(), "");
}

}  // namespace
