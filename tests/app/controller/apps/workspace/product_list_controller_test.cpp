// The product catalogue list against the fake service: manufacturers filled in from the directories,
// creation with a new manufacturer, activation, the pickers.

#include <gtest/gtest.h>

#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "api/pb/ws_units.pb.h"
#include "controller/apps/workspace/product_list_controller.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"

namespace {

using test::runTask;

// Runs ProductListController against the fake services and checks both sides: the rows and flags
// it keeps, and the exact sequence of calls it makes. Tests seed the product store, the global
// registry and the workspace's own organisations first, then run one operation to its end with
// runTask() and compare methods(), the journal of calls. Because the journal keeps growing,
// clearCalls() separates the steps within a test. Refusals are queued for one call ahead of the
// operation that is to meet them.
class ProductListControllerTest : public test::CatalogueControllerTest {
 protected:
  void SetUp() override {
    test::CatalogueControllerTest::SetUp();
    connectWorkspace();
    controller = std::make_unique<ProductListController>();
  }
  // A product whose manufacturer carries only an INN (or a short name too).
  std::string seedProduct(const std::string& name, const std::string& inn = {},
                          const std::string& shortName = {}, bool active = true) {
    // The manufacturer message is created by the first mutable_manufacturer() call, so a product
    // seeded without INN and short name has no manufacturer at all, not an empty one. The answer
    // is the id under which the store and the selection know the product.
    zenmor::WsProduct product;
    product.set_name(name);
    product.set_is_active(active);
    if (!inn.empty()) product.mutable_manufacturer()->set_inn(inn);
    if (!shortName.empty()) product.mutable_manufacturer()->set_short_name(shortName);
    return productStore().seedProduct(workspaceId, product);
  }
  // Gives nullopt both for a missing manufacturer and for one without a short name; a test that
  // must tell them apart looks at the manufacturer itself.
  static std::optional<QString> manufacturerName(const Product& product) {
    return product.manufacturer ? product.manufacturer->shortName : std::nullopt;
  }

  std::unique_ptr<ProductListController> controller;
};

TEST_F(ProductListControllerTest, ManufacturersWithoutAShortNameAreLookedUpOncePerInn) {
  // Three cases of look-up follow: an INN the registry knows, shared by two products, an INN found
  // just in the workspace, and two products that need none, one having its own short name and one
  // no manufacturer.
  registry().seedOrg(org("7707083893", "Реестр"));
  zenmor::WsOrg own;
  own.set_inn("7736050003");
  own.set_short_name("Своя");
  wsOrgs().seedOrg(workspaceId, own);
  seedProduct("болт", "7707083893");
  seedProduct("гайка", "7707083893");
  seedProduct("шайба", "7736050003");
  seedProduct("винт", "7707083893", "Своё имя");
  seedProduct("шуруп");

  const auto [rows, last] = runTask(controller->fetchPageForScroll(true));
  // The checks below index up to row 4, so a shorter list has to end the test here.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_TRUE(last);
  // X in the registry: one look-up for both rows; Y only in the workspace: the registry, then it.
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("WsProductsService/List"), QStringLiteral("OrgsService/Get"),
                         QStringLiteral("OrgsService/Get"), QStringLiteral("WsOrgsService/Get")}));
  EXPECT_EQ(manufacturerName(controller->products().at(0)), QStringLiteral("Реестр"));
  EXPECT_EQ(manufacturerName(controller->products().at(1)), QStringLiteral("Реестр"));
  EXPECT_EQ(manufacturerName(controller->products().at(2)), QStringLiteral("Своя"));
  // A short name that came with the product is kept, although the registry has another one for the
  // same INN.
  EXPECT_EQ(manufacturerName(controller->products().at(3)), QStringLiteral("Своё имя"));
  EXPECT_FALSE(controller->products().at(4).manufacturer);
  // The rows handed to the table are filled in like the controller's own list, and the full name
  // comes along with the short one.
  EXPECT_EQ(rows.at(0).manufacturer->fullName, QStringLiteral("ООО Реестр"));

  // Remembered: the next load asks nothing of the directories.
  backend.clearCalls();
  runTask(controller->loadProducts());
  EXPECT_EQ(methods(), QStringList{QStringLiteral("WsProductsService/List")});
  EXPECT_EQ(manufacturerName(controller->products().at(1)), QStringLiteral("Реестр"));
}

TEST_F(ProductListControllerTest, AManufacturerKnownToNeitherDirectoryIsAskedForAgainOnTheNextPage) {
  // One INN for all 21 products, so the number of look-ups shows pages, not rows; 21 are enough to
  // need a second page.
  for (int i = 0; i < 21; ++i) seedProduct("товар " + std::to_string(i), "5000000000");
  runTask(controller->fetchPageForScroll(true));
  EXPECT_EQ(backend.callCount(rpc::kOrgsGet), 1);
  EXPECT_EQ(backend.callCount(rpc::kWsOrgsGet), 1);
  EXPECT_FALSE(manufacturerName(controller->products().at(0)));
  // A failed look-up leaves the manufacturer in place with its INN, so the row still has something
  // to show.
  EXPECT_EQ(controller->products().at(0).manufacturer->inn, QStringLiteral("5000000000"));

  const auto [rows, last] = runTask(controller->fetchPageForScroll(false));
  EXPECT_TRUE(last);
  EXPECT_EQ(controller->products().size(), 21);
  // The counts run on from the first page: one more question to each directory. Found names are
  // remembered, failed look-ups are not, so an organisation registered in the meantime can still
  // turn up.
  EXPECT_EQ(backend.callCount(rpc::kOrgsGet), 2);
  EXPECT_EQ(backend.callCount(rpc::kWsOrgsGet), 2);
  EXPECT_TRUE(shown.empty()) << "a failed look-up is silent";
}

TEST_F(ProductListControllerTest, CreatingRegistersAManufacturerFromTheOutsideSource) {
  // The organisation is known to the outside source but not yet stored in the registry, which is
  // why the first creation has to start with OrgsService/Create.
  registry().seedOutside(org("7707083893", "Внешняя"));
  Org hit;
  hit.inn = QStringLiteral("7707083893");
  hit.ogrn = QStringLiteral("1027700132195");
  hit.fullName = QStringLiteral("ПАО Внешняя");
  hit.source = QStringLiteral("egrul");
  // Article and name carry spaces on purpose; the request checked below must hold them trimmed.
  // The manufacturer is the one thing that varies between the calls.
  const auto draft = [&](std::optional<Org> manufacturer) {
    return ProductListController::NewProduct{.article = QStringLiteral(" A-1 "),
                                             .manufacturer = std::move(manufacturer),
                                             .model = QStringLiteral("M"),
                                             .name = QStringLiteral(" Болт ")};
  };

  EXPECT_TRUE(runTask(controller->createProduct(draft(hit))));
  // The order matters: the organisation is stored in the registry, then copied from there into the
  // workspace, and then the product refers to it by INN.
  EXPECT_EQ(methods(),
            (QStringList{QStringLiteral("OrgsService/Create"), QStringLiteral("WsOrgsService/CopyGlobal"),
                         QStringLiteral("WsProductsService/Create")}));
  const auto& sent =
      backend.lastCall("/zenmor.WsProductsService/Create")->requestAs<zenmor::CreateProductRequest>();
  EXPECT_EQ(sent.inn_manufacturer(), "7707083893");
  EXPECT_EQ(sent.name(), "Болт");
  EXPECT_EQ(sent.article(), "A-1");
  EXPECT_TRUE(controller->reloadRequested);
  EXPECT_EQ(lastShown().text, QStringLiteral("Product created"));
  EXPECT_FALSE(controller->isCreateProductSubmitting());

  // Stored already ("db"): no registry create; the workspace copy exists, its refusal is ignored.
  hit.source = QStringLiteral("db");
  backend.clearCalls();
  EXPECT_TRUE(runTask(controller->createProduct(draft(hit))));
  EXPECT_EQ(methods(), (QStringList{QStringLiteral("WsOrgsService/CopyGlobal"),
                                    QStringLiteral("WsProductsService/Create")}));

  // A failing registry create ends the whole operation.
  hit.inn = QStringLiteral("7736050003");
  hit.source = QStringLiteral("egrul");
  backend.queueReply("/zenmor.OrgsService/Create", refusal());
  // Clears the journal of calls but not the queued replies, so the refusal set just before still
  // meets the next create.
  backend.clearCalls();
  EXPECT_FALSE(runTask(controller->createProduct(draft(hit))));
  // Neither the workspace copy nor the product is attempted after the refusal, so no product is
  // left pointing to an unregistered INN.
  EXPECT_EQ(methods(), QStringList{QStringLiteral("OrgsService/Create")});
  EXPECT_TRUE(shownFailure(QStringLiteral("root.create_product.failed")));

  // No manufacturer: no INN; a blank name: nothing at all.
  backend.clearCalls();
  EXPECT_TRUE(runTask(controller->createProduct(draft(std::nullopt))));
  EXPECT_EQ(methods(), QStringList{QStringLiteral("WsProductsService/Create")});
  // An unset string field of a protobuf message reads as "", so this is how a product without a
  // manufacturer looks in the request.
  EXPECT_EQ(backend.lastCall("/zenmor.WsProductsService/Create")
                ->requestAs<zenmor::CreateProductRequest>()
                .inn_manufacturer(),
            "");
  backend.clearCalls();
  EXPECT_FALSE(runTask(controller->createProduct({.name = QStringLiteral("   ")})));
  EXPECT_EQ(backend.callCount(), 0);

  // The manufacturer's contacts change in the registry, without a busy mark or a row.
  EXPECT_TRUE(runTask(controller->createEmail(QStringLiteral("a@x.ru"), QStringLiteral("7707083893"))));
  // Read from the fake registry itself, which shows that the address was stored there and not just
  // in the controller.
  EXPECT_EQ(registry().org("7707083893")->emails(0), "a@x.ru");
  backend.queueReply("/zenmor.OrgsService/DeletePhone", refusal());
  // The INN comes first here, whereas createEmail() takes it second. Both are strings, so the
  // compiler would not notice a swap.
  EXPECT_FALSE(runTask(controller->deletePhone(QStringLiteral("7707083893"), QStringLiteral("+7"))));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.update_org.failed")));
  EXPECT_FALSE(controller->hasBusyProducts());
}

TEST_F(ProductListControllerTest, ActivationChangesTheRowAndBatchesReadTheirAnswer) {
  // One inactive and one active product, so that the single activation and the batch deactivation
  // each have a row they really change.
  const std::string bolt = seedProduct("болт", {}, {}, false);
  const std::string nut = seedProduct("гайка");
  runTask(controller->fetchPageForScroll(true));

  EXPECT_TRUE(runTask(controller->activateProduct(controller->products().at(0))));
  EXPECT_TRUE(controller->products().at(0).isActive);
  EXPECT_TRUE(controller->products().at(0).updatedAt);
  EXPECT_TRUE(productStore().product(workspaceId, bolt)->is_active());
  // A single change asks for the rows to be synchronised; the changed row is already in the
  // controller's list at this point.
  EXPECT_TRUE(controller->rowSyncRequested);
  EXPECT_EQ(lastShown().text, QStringLiteral("Activated"));

  controller->setProductSelected(QString::fromStdString(nut), true);
  // An id that no product has: the selection takes ids without looking for them among the rows,
  // and the service then fails on this one.
  controller->setProductSelected(QStringLiteral("gone"), true);
  EXPECT_EQ(controller->selectedProductsCount(), 2);
  runTask(controller->deactivateSelectedProducts());
  EXPECT_EQ(lastShown().status, QStringLiteral("warn"));
  // One id of two went through, so the message is a warning with both counts. The selection is
  // emptied all the same, the failed id included.
  EXPECT_EQ(lastShown().text, QStringLiteral("Deactivated (1), errors: 1"));
  EXPECT_FALSE(controller->hasSelectedProducts());
  EXPECT_FALSE(productStore().product(workspaceId, nut)->is_active());
  EXPECT_FALSE(controller->hasBusyProducts());

  // A failing single change keeps the row.
  backend.queueReply("/zenmor.WsProductsService/SetActive", refusal());
  // The first row was activated above. After the refusal it must still be active, so the change is
  // not left in the row when the service says no.
  EXPECT_FALSE(runTask(controller->deactivateProduct(controller->products().at(0))));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.deactivate_product.failed")));
  EXPECT_TRUE(controller->products().at(0).isActive);

  // Select-all without a search: every id of the workspace.
  backend.clearCalls();
  // The ids come from ListIDs, not from the loaded rows. The second product is inactive by now and
  // is selected too, so activity does not narrow the selection.
  runTask(controller->selectAllFiltered());
  EXPECT_EQ(controller->selectedProductIds(),
            (QStringList{QString::fromStdString(bolt), QString::fromStdString(nut)}));
  EXPECT_EQ(methods(), QStringList{QStringLiteral("WsProductsService/ListIDs")});
}

TEST_F(ProductListControllerTest, PickersOfferActiveProductsAndNeverFailForUnits) {
  seedProduct("активный");
  seedProduct("спящий", {}, {}, false);
  // The limit comes first, then the page, both plain numbers.
  const PaginatedProducts active = runTask(controller->listProductsForPicker(10, 1));
  EXPECT_EQ(active.items.size(), 1);
  // The sleeping product is left out by the service: the client asks for active ones in the
  // request instead of filtering the answer.
  EXPECT_TRUE(backend.lastCall("/zenmor.WsProductsService/List")
                  ->requestAs<zenmor::ListProductsRequest>()
                  .only_active());

  backend.queueReply("/zenmor.UnitsService/List", refusal());
  const PaginatedUnits failed = runTask(controller->listUnitsForPicker());
  EXPECT_TRUE(shownFailure(QStringLiteral("root.units_list.failed")));
  // A refused list still gives a usable value, an empty first page with the default limit of 20,
  // so the picker has no error case of its own to handle.
  EXPECT_TRUE(failed.items.isEmpty());
  EXPECT_EQ(failed.page, 1);
  EXPECT_EQ(failed.limit, 20);
  EXPECT_EQ(failed.total, 0);
  EXPECT_EQ(failed.totalPages, 0);

  // The handler returns the page it was asked for, so finding page 2 in the result proves that the
  // number travelled to the service and back. 41 units in pages of 20 make the 3 pages.
  backend.on<zenmor::ListWsUnitsRequest>("/zenmor.WsUnitsService/List",
                                         [](const zenmor::ListWsUnitsRequest& r) {
                                           zenmor::ListWsUnitsResponse response;
                                           auto* unit = response.add_units();
                                           unit->set_id(7);
                                           unit->set_workspace_id("ws");
                                           unit->set_name("литры");
                                           // Differs from the id 7, so taking one for the other
                                           // would be caught by the id check below.
                                           unit->set_source_id(3);
                                           response.set_page(r.page());
                                           response.set_limit(r.limit());
                                           response.set_total(41);
                                           response.set_total_pages(3);
                                           return test::FakeReply::message(response);
                                         });
  const PaginatedUnits units = runTask(controller->listWsUnitsForPicker(20, 2, QStringLiteral("л")));
  ASSERT_EQ(units.items.size(), 1);
  EXPECT_EQ(units.items.at(0).id, 7);
  EXPECT_EQ(units.items.at(0).name, QStringLiteral("литры"));
  EXPECT_EQ(units.page, 2);
  EXPECT_EQ(units.total, 41);
  EXPECT_EQ(units.totalPages, 3);
}

}  // namespace
