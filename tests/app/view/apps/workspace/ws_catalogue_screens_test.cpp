// The workspace products, organisations and members screens on their routes against the fake back end:
// a member of a workspace exports, imports, deletes and selects products, searches the global directory
// and adds, edits and re-reads organisations, and pages through the members with their pictures.

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "api/pb/orgs.pb.h"
#include "api/pb/user.pb.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "api/pb/ws_products.pb.h"
#include "controller/apps/workspace/product_list_controller.h"
#include "controller/apps/workspace/ws_members_controller.h"
#include "controller/apps/workspace/ws_org_list_controller.h"
#include "controller/page_overtaken.h"
#include "data/models/model_rules.h"
#include "fake_backend/fake_catalogue_records.h"
#include "fake_backend/fake_orgs.h"
#include "fake_backend/fake_root.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_orgs.h"
#include "fake_backend/fake_ws_products.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/csv_header_controller.h"
#include "helpers/utils/csv_io.h"
#include "helpers/utils/outside_image.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/round_fab_button.h"
#include "helpers/widgets/workspaces/ws_member_card_dialog.h"
#include "helpers/widgets/workspaces/ws_members_table_box.h"
#include "support/file_dialogs_double.h"
#include "support/heap_in_use.h"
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
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/workspace/admin_products_table_box.h"
#include "view/apps/workspace/ws_members_screen.h"
#include "view/apps/workspace/ws_org_list_screen.h"
#include "view/apps/workspace/ws_product_list_screen.h"

using namespace std::chrono_literals;

namespace {

const std::string kProducts = "/zenmor.WsProductsService/";
const std::string kWsOrgs = "/zenmor.WsOrgsService/";
const std::string kOrgsCreate = "/zenmor.OrgsService/Create";

const QByteArray kBom("\xEF\xBB\xBF");

// Types the text one character at a time, as keystrokes arrive (any alphabet).
void typeText(QLineEdit* edit, const QString& text) {
  for (const QChar c : text) {
    edit->insert(QString(c));
    QCoreApplication::processEvents();
  }
}

QByteArray utf8(const QString& text) {
  return text.toUtf8();
}

// ===== The products CSV file (no service)

class ProductsCsvTest : public ::testing::Test {
 protected:
  static void useLanguage(const QString& code) {
    const Language language(code, code, code == QStringLiteral("ru") ? 1 : 0);
    ThemeCustomizer::instance().currentLanguage = language;
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
  }
  void SetUp() override { useLanguage(QStringLiteral("en")); }
};

Product product(QString name, std::optional<QString> fullName = std::nullopt,
                std::optional<QString> description = std::nullopt) {
  Product p;
  p.id = name;
  p.name = std::move(name);
  p.fullName = std::move(fullName);
  p.description = std::move(description);
  return p;
}

TEST_F(ProductsCsvTest, ExportWritesTheNineColumnsWithTheirRulesAsExactBytes) {
  const QString header =
      QStringLiteral("Name;Full name;Model;Article;Description;Manufacturer INN;Unit;Planned quantity;Note");
  ASSERT_EQ(kStockAndPlanCsvHeaders.localizedHeaders().join(u';'), header);

  Product full = product(QStringLiteral("Болт"), QStringLiteral("Болт М6"), QStringLiteral("оцинкованный"));
  full.model = QStringLiteral("DIN 933");
  full.article = QStringLiteral("B-1");
  full.manufacturer = Org{};
  full.manufacturer->inn = QStringLiteral("7736207543");
  full.units = UnitData{UnitItem{QStringLiteral("шт"), QStringLiteral("штука"), QStringLiteral("1")}, {}, 0};
  Product noFullName = product(QStringLiteral("Гайка"), QString(), QStringLiteral("Гайка оцинкованная"));
  Product neither = product(QStringLiteral("Шайба"));
  Product quoted = product(QStringLiteral("Винт \"М6\"; длинный"));
  Product lineBreak = product(QStringLiteral("Трос"), std::nullopt, QStringLiteral("строка 1\nстрока 2"));
  Product bareUnit = product(QStringLiteral("Трос 6"));
  bareUnit.units = UnitData{UnitItem{QStringLiteral("м"), QString(), QStringLiteral("1")}, {}, 2};

  const struct {
    const char* what;
    Product product;
    QString line;
  } cases[] = {
      {"every field", full, QStringLiteral("Болт;Болт М6;DIN 933;B-1;оцинкованный;7736207543;шт/штука;;")},
      {"description stands for the full name", noFullName,
       QStringLiteral("Гайка;Гайка оцинкованная;;;Гайка оцинкованная;;;;")},
      {"the name twice", neither, QStringLiteral("Шайба;Шайба;;;;;;;")},
      {"delimiter and quotes", quoted,
       QStringLiteral("\"Винт \"\"М6\"\"; длинный\";\"Винт \"\"М6\"\"; длинный\";;;;;;;")},
      {"line break as CRLF inside quotes", lineBreak,
       QStringLiteral("Трос;\"строка 1\r\nстрока 2\";;;\"строка 1\r\nстрока 2\";;;;")},
      {"a base unit without full name", bareUnit, QStringLiteral("Трос 6;Трос 6;;;;;м/;;")},
  };
  QList<Product> all;
  QByteArray expectedAll = kBom + utf8(header) + "\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProductListScreen::buildCsvContent({c.product}),
              kBom + utf8(header) + "\r\n" + utf8(c.line) + "\r\n");
    all.append(c.product);
    expectedAll += utf8(c.line) + "\r\n";
  }
  EXPECT_EQ(ProductListScreen::buildCsvContent(all), expectedAll);

  // The Russian header when the interface speaks Russian.
  useLanguage(QStringLiteral("ru"));
  EXPECT_TRUE(ProductListScreen::buildCsvContent({neither}).startsWith(
      kBom + utf8(QStringLiteral("Наименование;Полное наименование;"))));
}

TEST_F(ProductsCsvTest, TheProposedFileNameKeepsOnlyAsciiLettersDigitsBlanksDashesAndUnderscores) {
  EXPECT_EQ(ProductListScreen::proposedFileName(QStringLiteral("Гайка M6")), QStringLiteral("_____ M6.csv"));
  EXPECT_EQ(ProductListScreen::proposedFileName(QStringLiteral("Bolt-6_x 2")),
            QStringLiteral("Bolt-6_x 2.csv"));
  EXPECT_EQ(ProductListScreen::proposedFileName(QStringLiteral("a/b:c*d.e")),
            QStringLiteral("a_b_c_d_e.csv"));
}

TEST(ProductsCsvSplitTest, ChunksStartWithTheHeaderAndKeepQuotedLineBreaksInTheirRecord) {
  const QByteArray header = "name,full_name,model,article,description,inn_manufacturer,unit";
  const QByteArray one = "Болт,,,,\"строка 1\r\n\r\nстрока 2\",,шт";
  const QByteArray two = "Гайка,,,,,,шт";
  const QByteArray three = "Шайба,,,,,,шт";
  const QByteArray file = header + "\r\n" + one + "\r\n\r\n" + two + "\n   \n" + three + "\n";
  const QByteArray oneLf = "Болт,,,,\"строка 1\n\nстрока 2\",,шт\n";

  // Everything fits: one chunk, blank lines outside quotes dropped, the quoted blank line kept.
  EXPECT_EQ(ProductListController::_splitCsvForUpload(file),
            QList<QByteArray>({header + "\n" + oneLf + two + "\n" + three + "\n"}));
  // Room for the header and about two records: a new chunk starts before a record would not fit.
  const qsizetype room = header.size() + 1 + oneLf.size() + two.size() + 1;
  EXPECT_EQ(ProductListController::_splitCsvForUpload(file, room),
            QList<QByteArray>({header + "\n" + oneLf + two + "\n", header + "\n" + three + "\n"}));
  // A record longer than the limit travels alone.
  EXPECT_EQ(ProductListController::_splitCsvForUpload(file, 10).size(), 3);
  // A header without records goes as the header alone.
  EXPECT_EQ(ProductListController::_splitCsvForUpload(header + "\n\n"), QList<QByteArray>{header + "\n"});
}

// ===== On the routes

class WsCatalogueScreensTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
    seed();
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.com")},
                   {QStringLiteral("password"), QStringLiteral("Secret-1")}})),
              std::nullopt);
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId), "Склад"));
    test::waitForLandingTreeLoad(backend);
    test::processEventsFor(50ms);
    backend.clearCalls();
    dialogs = test::FileDialogsDouble::install();
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
    test::processEventsFor(50ms);
    UiMessageLog::setSinkForTesting({});
    dialogs.reset();
    FileDialogs::setSharedForTesting(nullptr);
    test::SignInPagesTest::TearDown();
  }

  virtual void seed() {}

  template <typename Screen>
  Screen* openScreen(const QString& route) {
    open(route);
    auto* screen = qobject_cast<Screen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    return screen;
  }
  QDialog* openDialog(const QString& name) const {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == name && widget->isVisible()) return qobject_cast<QDialog*>(widget);
    return nullptr;
  }
  template <typename T>
  T* inDialog(const QString& dialog, const QString& name) const {
    QDialog* shown = openDialog(dialog);
    return shown ? shown->findChild<T*>(name) : nullptr;
  }
  template <typename Request>
  Request request(const std::string& path, int index = -1) const {
    const auto calls = backend.calls(path);
    const auto& call = index < 0 ? calls.back() : calls.at(size_t(index));
    return *static_cast<const Request*>(call.request.get());
  }

  std::string userId =
      backend.state().addAccount({.email = "anna@example.com", .password = "Secret-1", .name = "Анна"});
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  std::shared_ptr<test::FileDialogsDouble> dialogs;
  QStringList snackbars;
};

// ----- Products

class WsProductsScreenTest : public WsCatalogueScreensTest {
 protected:
  void seed() override {
    auto& products = backend.state().area<test::FakeWsProducts>();
    for (const char* name : {"Болт М6", "Гайка M6", "Шайба 6 мм"}) {
      zenmor::WsProduct p;
      p.set_name(name);
      p.set_full_name(std::string(name) + " оцинк.");
      p.set_is_active(true);
      p.mutable_units()->mutable_base()->set_name("шт");
      p.mutable_units()->mutable_base()->set_full_name("штука");
      p.mutable_units()->mutable_base()->set_to_base("1");
      ids.push_back(products.seedProduct(workspaceId, p));
    }
  }
  ProductListScreen* openProducts() {
    ProductListScreen* screen = openScreen<ProductListScreen>(QStringLiteral("/app/ws/products"));
    if (!screen) return nullptr;
    EXPECT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() == 3; }));
    test::processEventsFor(50ms);
    return screen;
  }
  std::vector<std::string> ids;
};

TEST_F(WsProductsScreenTest, ARussianSemicolonFileIsUploadedInCanonicalChunksAndTheOwnExportIsRefused) {
  ProductListScreen* screen = openProducts();
  ASSERT_NE(screen, nullptr);

  // A seven-column file with Russian headers and ";", as a spreadsheet program saves it.
  const QString file = QStringLiteral(
      "Наименование;Полное наименование;Модель;Артикул;Описание;ИНН производителя;Единица измерения\r\n"
      "Болт М8;Болт М8×40;DIN 933;BM8;\"Сталь, оцинкованная\";7736207543;шт\r\n"
      "Гайка М8;;;GM8;;;шт\r\n");
  dialogs->picked = {
      std::make_shared<test::BytesPickedFile>(QStringLiteral("products.csv"), kBom + utf8(file))};
  test::runTask(screen->importFromFile());
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kProducts + "CreateCSV") == 1; }));
  const auto uploads = backend.state().area<test::FakeWsProducts>().csvUploads(workspaceId);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(QString::fromStdString(uploads[0]),
            QStringLiteral("name,full_name,model,article,description,inn_manufacturer,unit\n"
                           "Болт М8,Болт М8×40,DIN 933,BM8,\"Сталь, оцинкованная\",7736207543,шт\n"
                           "Гайка М8,,,GM8,,,шт\n"));
  ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
  EXPECT_TRUE(snackbars.last().contains(tr_(QStringLiteral("admin_product_imported"))))
      << snackbars.last().toStdString();

  // The screen's own nine-column export, a file of other columns, one without a header row and one
  // whose line has more fields than a row may hold: all refused as not a product list, nothing uploaded.
  const QString badHeaders = tr_(QStringLiteral("admin_product_csv_bad_headers"));
  const QByteArray header = "name,full_name,model,article,description,inn_manufacturer,unit\n";
  for (const QByteArray& refused : {ProductListScreen::buildCsvContent({product(QStringLiteral("Болт М6"))}),
                                    QByteArray("name;price\nБолт;10\n"), QByteArray("\n \n"),
                                    header + QByteArray(CsvIo::kMaxFieldsPerLine + 1, ',') + '\n'}) {
    snackbars.clear();
    dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("export.csv"), refused)};
    test::runTask(screen->importFromFile());
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_TRUE(snackbars.last().endsWith(badHeaders)) << snackbars.last().toStdString();
  }
  EXPECT_EQ(backend.callCount(kProducts + "CreateCSV"), 1);
}

TEST_F(WsProductsScreenTest, SelectedProductsAreSavedInTheServicesOrderAndTheSelectionIsClearedEvenOnCancel) {
  ProductListScreen* screen = openProducts();
  ASSERT_NE(screen, nullptr);
  ProductListController* controller = screen->controller();
  const QString a = QString::fromStdString(ids[0]);
  const QString c = QString::fromStdString(ids[2]);
  controller->setProductSelected(a, true);
  controller->setProductSelected(c, true);
  EXPECT_TRUE(screen->saveSelectedButton()->isEnabled());
  backend.state().area<test::FakeWsProducts>().setGetBatchOrder({ids[2], ids[0]});

  QTemporaryDir dir;
  dialogs->savePath = dir.filePath(QStringLiteral("out.csv"));
  test::runTask(screen->saveSelectedProductsToFile());
  ASSERT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_EQ(dialogs->saveRequests[0].proposedName, QStringLiteral("products.csv"));
  EXPECT_EQ(dialogs->saveRequests[0].title, tr_(QStringLiteral("admin_product_save_selected_to_file")));
  QFile saved(*dialogs->savePath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = saved.readAll().split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[1].startsWith(utf8(QStringLiteral("Шайба 6 мм;")))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(utf8(QStringLiteral("Болт М6;")))) << lines[2].toStdString();
  EXPECT_FALSE(controller->hasSelectedProducts());
  EXPECT_FALSE(screen->saveSelectedButton()->isEnabled());

  // Cancelling the dialog clears the selection too.
  controller->setProductSelected(a, true);
  dialogs->savePath.reset();
  test::runTask(screen->saveSelectedProductsToFile());
  EXPECT_EQ(dialogs->saveRequests.size(), 2);
  EXPECT_FALSE(controller->hasSelectedProducts());

  // One product: its own file name.
  test::runTask(screen->saveProductToFile(controller->products().at(1)));
  EXPECT_EQ(dialogs->saveRequests.last().proposedName, QStringLiteral("_____ M6.csv"));
}

TEST_F(WsProductsScreenTest, ABatchDeleteWithOneRefusedProductEndsInAWarningWithTheErrorCount) {
  ProductListScreen* screen = openProducts();
  ASSERT_NE(screen, nullptr);
  backend.state().area<test::FakeWsProducts>().failInBatches(ids[0], "Товар используется в журнале");
  screen->controller()->setProductSelected(QString::fromStdString(ids[0]), true);
  screen->controller()->setProductSelected(QString::fromStdString(ids[1]), true);
  test::click(screen->deleteSelectedButton());
  QDialog* confirm = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (confirm = test::shownDialog(&window)) != nullptr; }));
  test::click(confirm->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kProducts + "DeleteBatch") == 1; }));
  ASSERT_TRUE(test::waitUntil([&] {
    return !snackbars.isEmpty() && snackbars.last().contains(tr_(QStringLiteral("admin_product_deleted")));
  }));
  EXPECT_TRUE(snackbars.last().startsWith("[WARN]")) << snackbars.last().toStdString();
  EXPECT_TRUE(snackbars.last().endsWith(", errors: 1")) << snackbars.last().toStdString();
  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 2; }));
  EXPECT_FALSE(screen->controller()->hasSelectedProducts());
}

// A member's edit as the demo offers it: the pencil of a row, a description typed into the form, Save.
// Every text goes out as the form read it (heap data, released by the call road), through the real
// refreshing client to the fake, and the reloaded list holds the new description.
TEST_F(WsProductsScreenTest, ADescriptionTypedIntoTheEditFormIsSavedAndTheListShowsIt) {
  ProductListScreen* screen = openProducts();
  ASSERT_NE(screen, nullptr);
  const QString id = QString::fromStdString(ids[0]);
  GenericTable* grid = screen->table()->table();
  const int row = test::tableRowOf(grid, id);
  ASSERT_GE(row, 0);
  // The row's buttons: edit, deactivate, save, analogs, delete.
  test::clickTableAction(grid, row, 0, std::vector<PagedTableAction>(5));
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("productFormDialog")) != nullptr; }));
  auto* description = inDialog<org_form::FormTextField>("productFormDialog", "productDescription");
  auto* model = inDialog<org_form::FormTextField>("productFormDialog", "productModel");
  ASSERT_TRUE(description && model);
  QTest::keyClicks(description->input(), QStringLiteral("Zinc plated, box of 200"));
  QTest::keyClicks(model->input(), QStringLiteral("DIN 933"));
  test::click(inDialog<QWidget>("productFormDialog", "saveButton"));

  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kProducts + "Update") == 1; }));
  const auto sent = request<zenmor::UpdateProductRequest>(kProducts + "Update");
  EXPECT_EQ(sent.id(), ids[0]);
  EXPECT_EQ(sent.name(), "Болт М6");
  EXPECT_EQ(sent.full_name(), "Болт М6 оцинк.");
  EXPECT_EQ(sent.model(), "DIN 933");
  EXPECT_EQ(sent.article(), "");
  EXPECT_EQ(sent.description(), "Zinc plated, box of 200");
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("productFormDialog")) == nullptr; }));
  ASSERT_TRUE(test::waitUntil([&] {
    for (const Product& product : screen->controller()->products())
      if (product.id == id) return product.description == QStringLiteral("Zinc plated, box of 200");
    return false;
  }));
  EXPECT_EQ(grid->loadedRowCount(), 3);
}

// A product whose description another member wrote as a megabyte without a break: the edit form opens
// on it within the bound, read-only in its text area, saying that it is too long to edit here, and a
// save without touching it sends the description as it came.
TEST_F(WsProductsScreenTest, AMegabyteDescriptionOpensTheEditFormInTimeAndGoesBackAsItCame) {
  const QString description = test::outsideFieldText();
  zenmor::WsProduct p;
  p.set_name("Анкер");
  p.set_description(description.toStdString());
  p.set_is_active(true);
  p.mutable_units()->mutable_base()->set_name("шт");
  p.mutable_units()->mutable_base()->set_full_name("штука");
  p.mutable_units()->mutable_base()->set_to_base("1");
  const std::string id = backend.state().area<test::FakeWsProducts>().seedProduct(workspaceId, p);
  ProductListScreen* screen = openScreen<ProductListScreen>(QStringLiteral("/app/ws/products"));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() == 4; }));
  test::processEventsFor(50ms);
  GenericTable* grid = screen->table()->table();
  const int row = test::tableRowOf(grid, QString::fromStdString(id));
  ASSERT_GE(row, 0);
  const qint64 started = test::threadCpuMs();
  test::clickTableAction(grid, row, 0, std::vector<PagedTableAction>(5));
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("productFormDialog")) != nullptr; }));
  auto* field = inDialog<org_form::FormTextField>("productFormDialog", "productDescription");
  ASSERT_NE(field, nullptr);
  (void)openDialog(QStringLiteral("productFormDialog"))->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the product form with a megabyte description: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kOutsideFieldBoundMs);
  EXPECT_TRUE(test::showsTooLongToEdit(qobject_cast<QPlainTextEdit*>(field->input()), description));

  test::click(inDialog<QWidget>("productFormDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kProducts + "Update") == 1; }));
  const auto sent = request<zenmor::UpdateProductRequest>(kProducts + "Update");
  EXPECT_EQ(sent.id(), id);
  EXPECT_TRUE(sent.description() == description.toStdString())
      << sent.description().size() << " bytes sent of " << description.toStdString().size();
}

// Products that name their manufacturers by INN alone: the page reads each from the registry for its
// rows. A registry record holds every requisite, and a broken or hostile service sends each of them as
// 256 KB of short lines (6 MB a record, 12 MB once decoded): the page keeps what its rows show, the
// name, and no more, and the edit of a manufacturer reads the whole record when it opens.
class WsProductManufacturersTest : public WsProductsScreenTest {
 protected:
  std::string seedMadeBy(const std::string& name, const std::string& inn) {
    zenmor::WsProduct p;
    p.set_name(name);
    p.set_is_active(true);
    p.mutable_manufacturer()->set_inn(inn);
    return backend.state().area<test::FakeWsProducts>().seedProduct(workspaceId, p);
  }
  // Every text of the record `text`, but its INN and short name.
  static zenmor::Org registryRecord(const std::string& inn, const std::string& shortName,
                                    const std::string& text) {
    zenmor::Org org;
    const auto* descriptor = org.GetDescriptor();
    const auto* reflection = org.GetReflection();
    for (int i = 0; i < descriptor->field_count(); ++i) {
      const auto* field = descriptor->field(i);
      if (field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_STRING) continue;
      if (field->is_repeated()) {
        reflection->AddString(&org, field, text);
      } else {
        reflection->SetString(&org, field, text);
      }
    }
    org.set_inn(inn);
    org.set_short_name(shortName);
    return org;
  }
  // The manufacturer's name as the product form's box shows it.
  QString formManufacturerName() const {
    QDialog* form = openDialog(QStringLiteral("productFormDialog"));
    if (!form) return QStringLiteral("<no form>");
    for (auto* widget : form->findChildren<QWidget*>(QStringLiteral("manufacturerName"))) {
      if (!widget->isVisible()) continue;
      if (auto* text = qobject_cast<MyText*>(widget)) return text->displayText();
      if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    }
    return QStringLiteral("<none>");
  }
  const Product* shown(ProductListScreen* screen, const std::string& id) const {
    for (const Product& product : screen->controller()->products())
      if (product.id == QString::fromStdString(id)) return &product;
    return nullptr;
  }
};

TEST_F(WsProductManufacturersTest, RowsKeepTheManufacturersNamesNotTheirWholeRecords) {
  // The page once, and another, so that what any first opening makes (fonts, styles) is made.
  ASSERT_NE(openProducts(), nullptr);
  open(QStringLiteral("/app/ws/orgs"));
  test::processEventsFor(50ms);
  std::string lines;
  while (lines.size() < 256 * 1024) lines += "x\n";
  std::vector<std::string> made;
  for (int i = 0; i < 4; ++i) {
    const std::string inn = "77070838" + std::to_string(10 + i);
    backend.state().area<test::FakeOrgs>().seedOrg(
        registryRecord(inn, "Завод №" + std::to_string(i) + "\n" + lines, lines));
    made.push_back(seedMadeBy("Станок " + std::to_string(i), inn));
  }
  const qint64 heapBefore = test::heapInUse();
  const qint64 started = test::threadCpuMs();
  ProductListScreen* screen = openScreen<ProductListScreen>(QStringLiteral("/app/ws/products"));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([&] {
    const Product* last = shown(screen, made.back());
    return last && last->manufacturer && last->manufacturer->shortName;
  }));
  test::processEventsFor(50ms);
  const qint64 spent = test::threadCpuMs() - started;
  EXPECT_EQ(backend.callCount("/zenmor.OrgsService/Get"), 4);
  backend.clearCalls();  // the fake's record of every answer it sent is not the page's
  const qint64 kept = test::heapInUse() - heapBefore;
  std::cout << "  the products page with four manufacturers of 6 MB records: " << spent << " ms, heap +"
            << kept / (1024 * 1024) << " MiB" << std::endl;
  EXPECT_LT(spent, test::kOutsideFieldBoundMs);
  // The four records decoded whole are 48 MB; the page itself, its rows and its table, a few.
  EXPECT_LT(kept, qint64(12) << 20);
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    const Product* product = shown(screen, made[i]);
    ASSERT_TRUE(product && product->manufacturer && product->manufacturer->shortName);
    const Org& maker = *product->manufacturer;
    EXPECT_TRUE(maker.shortName->startsWith(QStringLiteral("Завод №%1\nx\n").arg(i)));
    // A shown name's bound and its ellipsis.
    EXPECT_LE(maker.shortName->size(), kShownNameLength + 1);
    EXPECT_LE(maker.fullName.size(), kShownNameLength + 1);
    EXPECT_FALSE(maker.addressFull || maker.okved || maker.phones || maker.branches) << "no other requisite";
  }
}

// The product form's edit of a manufacturer shows the registry's whole record, read when it opens, and
// its save sends the requisites as the registry holds them with the one change made.
TEST_F(WsProductManufacturersTest, TheManufacturersEditShowsAndSavesTheWholeRecord) {
  zenmor::Org record;
  record.set_inn("7707083893");
  record.set_ogrn("1027700132195");
  record.set_full_name("ПУБЛИЧНОЕ АКЦИОНЕРНОЕ ОБЩЕСТВО «РОМАШКА»");
  record.set_short_name("ПАО «Ромашка»");
  record.set_address_full("г. Москва, ул. Вавилова, д. 19");
  record.set_okved("25.94");
  record.set_management_post("Генеральный директор");
  backend.state().area<test::FakeOrgs>().seedOrg(record);
  const std::string id = seedMadeBy("Анкер", "7707083893");
  ProductListScreen* screen = openScreen<ProductListScreen>(QStringLiteral("/app/ws/products"));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([&] {
    const Product* product = shown(screen, id);
    return product && product->manufacturer && product->manufacturer->shortName;
  }));
  test::processEventsFor(50ms);
  EXPECT_FALSE(shown(screen, id)->manufacturer->addressFull) << "the row keeps the names alone";
  backend.clearCalls();

  GenericTable* grid = screen->table()->table();
  const int row = test::tableRowOf(grid, QString::fromStdString(id));
  ASSERT_GE(row, 0);
  test::clickTableAction(grid, row, 0, std::vector<PagedTableAction>(5));
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("productFormDialog")) != nullptr; }));
  EXPECT_EQ(formManufacturerName(), QStringLiteral("ПАО «Ромашка»"));
  test::click(inDialog<QWidget>("productFormDialog", "manufacturerEditButton"));
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("orgEditDialog")) != nullptr; }));
  EXPECT_EQ(backend.callCount("/zenmor.OrgsService/Get"), 1);
  const auto field = [this](const char* key) {
    auto* f = inDialog<org_form::FormTextField>("orgEditDialog", QStringLiteral("orgField_") + key);
    return f ? f->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(field("ogrn"), QStringLiteral("1027700132195"));
  EXPECT_EQ(field("addressFull"), QStringLiteral("г. Москва, ул. Вавилова, д. 19"));
  EXPECT_EQ(field("managementPost"), QStringLiteral("Генеральный директор"));
  auto* shortName = inDialog<org_form::FormTextField>("orgEditDialog", "orgField_shortName");
  ASSERT_NE(shortName, nullptr);
  shortName->edit()->clear();
  typeText(shortName->edit(), QStringLiteral("ПАО «Ромашка-2»"));
  test::click(inDialog<QWidget>("orgEditDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount("/zenmor.OrgsService/Update") == 1; }));
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("orgEditDialog")) == nullptr; }));
  const auto sent = request<zenmor::UpdateOrgRequest>("/zenmor.OrgsService/Update");
  EXPECT_EQ(sent.inn(), "7707083893");
  EXPECT_EQ(sent.ogrn(), "1027700132195");
  EXPECT_EQ(sent.full_name(), record.full_name());
  EXPECT_EQ(sent.short_name(), "ПАО «Ромашка-2»");
  EXPECT_EQ(sent.address_full(), record.address_full());
  EXPECT_EQ(sent.okved(), "25.94");
  EXPECT_EQ(sent.management_post(), record.management_post());
  test::processEventsFor(20ms);
  EXPECT_EQ(formManufacturerName(), QStringLiteral("ПАО «Ромашка-2»"));
}

TEST_F(WsProductsScreenTest, WhileAProductIsBusyTheToolbarRefreshAndSpeedDialFollowTheController) {
  ProductListScreen* screen = openProducts();
  ASSERT_NE(screen, nullptr);
  ProductListController* controller = screen->controller();
  controller->setProductSelected(QString::fromStdString(ids[0]), true);
  for (QToolButton* button :
       {screen->activateSelectedButton(), screen->deactivateSelectedButton(), screen->saveSelectedButton(),
        screen->deleteSelectedButton(), screen->refreshButton()})
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

  controller->beginProductBusy(QString::fromStdString(ids[1]));
  for (QToolButton* button :
       {screen->activateSelectedButton(), screen->deactivateSelectedButton(), screen->saveSelectedButton(),
        screen->deleteSelectedButton(), screen->refreshButton()})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  controller->endProductBusy(QString::fromStdString(ids[1]));

  // A create or import in flight: the speed dial cannot be opened.
  EXPECT_FALSE(screen->fab()->isOpen());
  test::click(screen->fab()->mainButton());
  EXPECT_TRUE(screen->fab()->isOpen());
  test::click(screen->fab()->mainButton());
  controller->beginProductBusy(ProductListController::kCreateMark);
  EXPECT_TRUE(screen->fab()->isBusy());
  screen->fab()->toggle();
  EXPECT_FALSE(screen->fab()->isOpen());
  EXPECT_FALSE(screen->fab()->mainButton()->isEnabled());
  controller->endProductBusy(ProductListController::kCreateMark);
  EXPECT_TRUE(screen->fab()->mainButton()->isEnabled());
}

// ----- Organisations

zenmor::Org directoryOrg(const std::string& inn, const std::string& name, const std::string& source = "db") {
  zenmor::Org org;
  org.set_inn(inn);
  org.set_ogrn("10277000" + inn.substr(0, 5));
  org.set_full_name("Общество с ограниченной ответственностью «" + name + "»");
  org.set_short_name("ООО «" + name + "»");
  org.set_address_full("г. Москва");
  org.set_source(source);
  return org;
}

class WsOrgsScreenTest : public WsCatalogueScreensTest {
 protected:
  void seed() override {
    auto& registry = backend.state().area<test::FakeOrgs>();
    registry.seedOrg(directoryOrg("7736207543", "Метиз-Про"));
    registry.seedOrg(directoryOrg("7707083893", "Метизный двор"));
    zenmor::WsOrg own;
    own.set_inn("5029069967");
    own.set_ogrn("1035005516105");
    own.set_full_name("Акционерное общество «Северсталь-Метиз»");
    own.set_short_name("АО «Северсталь-Метиз»");
    own.set_alias("Наш поставщик");
    own.set_notes("Звонить до 12");
    own.set_is_own(true);
    backend.state().area<test::FakeWsOrgs>().seedOrg(workspaceId, own);
  }
  WsOrgListScreen* openOrgs() {
    WsOrgListScreen* screen = openScreen<WsOrgListScreen>(QStringLiteral("/app/ws/orgs"));
    if (!screen) return nullptr;
    EXPECT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() == 1; }));
    test::processEventsFor(50ms);
    return screen;
  }
  // Opens the add dialog (the search of the global directory).
  void openSearch(WsOrgListScreen* screen) {
    test::click(screen->createButton());
    ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("orgSearchDialog")) != nullptr; }));
  }
  QLineEdit* searchEdit() const {
    QDialog* dialog = openDialog(QStringLiteral("orgSearchDialog"));
    return dialog ? dialog->findChild<QLineEdit*>() : nullptr;
  }
  PickerListView* results() const { return inDialog<PickerListView>("orgSearchDialog", "orgSearchList"); }
  QStringList resultTitles() const {
    QStringList titles;
    for (const PickerRow& row : results()->pickerModel()->rows()) titles << row.title;
    return titles;
  }
};

TEST_F(WsOrgsScreenTest, QuickTypingSendsOneActiveSearchAndAnOlderAnswerDoesNotReplaceANewerList) {
  WsOrgListScreen* screen = openOrgs();
  ASSERT_NE(screen, nullptr);
  openSearch(screen);
  test::DelayWindow pending(400ms);
  typeText(searchEdit(), QStringLiteral("Мет"));
  test::processEventsFor(300ms);
  if (pending.open()) {
    EXPECT_EQ(backend.callCount(rpc::kOrgsSearch), 0);
  }
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kOrgsSearch) == 1; }));
  test::processEventsFor(500ms);
  EXPECT_EQ(backend.callCount(rpc::kOrgsSearch), 1);
  const auto sent = request<zenmor::SearchOrgsRequest>(rpc::kOrgsSearch);
  EXPECT_EQ(sent.query(), "Мет");
  ASSERT_EQ(sent.status_size(), 1);
  EXPECT_EQ(sent.status(0), "ACTIVE");
  ASSERT_TRUE(test::waitUntil([&] { return resultTitles().size() == 2; }));

  // "Метиз" is answered late; "Метизный" overtakes it.
  test::FakeGate gate = backend.gate(rpc::kOrgsSearch);
  typeText(searchEdit(), QStringLiteral("из"));
  ASSERT_TRUE(gate.waitForHeld(1));
  typeText(searchEdit(), QStringLiteral("ный"));
  ASSERT_TRUE(gate.waitForHeld(2));
  gate.releaseNewest();
  ASSERT_TRUE(test::waitUntil([&] { return resultTitles() == QStringList{"ООО «Метизный двор»"}; }));
  gate.releaseOne();
  test::processEventsFor(300ms);
  EXPECT_EQ(resultTitles(), QStringList{"ООО «Метизный двор»"});
  gate.release();

  // Blanks: no call, the not-found text.
  const int searches = backend.callCount(rpc::kOrgsSearch);
  searchEdit()->clear();
  typeText(searchEdit(), QStringLiteral("   "));
  // The search of the blanks runs after its delay and ends in the not-found text, with no call.
  ASSERT_TRUE(test::waitUntil([&] {
    return inDialog<MyText>("orgSearchDialog", "orgSearchMessage")->displayText() ==
           tr_(QStringLiteral("admin_org_not_found"));
  }));
  EXPECT_EQ(backend.callCount(rpc::kOrgsSearch), searches);
}

TEST_F(WsOrgsScreenTest, TwoQuickPicksOfADirectoryOrganisationCopyItOnce) {
  WsOrgListScreen* screen = openOrgs();
  ASSERT_NE(screen, nullptr);
  openSearch(screen);
  typeText(searchEdit(), QStringLiteral("Метиз-Про"));
  ASSERT_TRUE(test::waitUntil([&] { return resultTitles().size() == 1; }));
  EXPECT_TRUE(results()->pickerModel()->rows().at(0).enabled)
      << "an organisation the directory holds can be picked";

  // Both picks reach the list before the dialog is gone.
  PickerListView* list = results();
  emit list->rowActivated(0);
  emit list->rowActivated(0);
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kWsOrgs + "CopyGlobal") == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 2; }));
  test::processEventsFor(200ms);
  EXPECT_EQ(backend.callCount(kWsOrgs + "CopyGlobal"), 1);
  EXPECT_EQ(request<zenmor::CopyGlobalOrgRequest>(kWsOrgs + "CopyGlobal").inn(), "7736207543");
  EXPECT_EQ(openDialog(QStringLiteral("orgSearchDialog")), nullptr);
  EXPECT_FALSE(screen->isAdding());
  EXPECT_TRUE(screen->createButton()->isEnabled());
}

// A company the search found in the outside source is not in the registry, and only a registry
// organisation can be copied into a workspace: the pick stores it in the registry with the data the
// search gave, then copies it, and the list shows it.
TEST_F(WsOrgsScreenTest, APickedCompanyOfTheOutsideSourceIsStoredInTheRegistryAndCopied) {
  backend.state().area<test::FakeOrgs>().seedOutside(directoryOrg("7709876543", "Крепёж-Снаб", "egrul"));
  WsOrgListScreen* screen = openOrgs();
  ASSERT_NE(screen, nullptr);
  openSearch(screen);
  typeText(searchEdit(), QStringLiteral("Крепёж"));
  ASSERT_TRUE(test::waitUntil([&] { return resultTitles() == QStringList{"ООО «Крепёж-Снаб»"}; }));
  snackbars.clear();
  emit results()->rowActivated(0);

  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 2; }))
      << snackbars.join(" | ").toStdString();
  const auto created = request<zenmor::CreateOrgRequest>(kOrgsCreate);
  EXPECT_EQ(created.inn(), "7709876543");
  EXPECT_EQ(created.full_name(), "Общество с ограниченной ответственностью «Крепёж-Снаб»");
  EXPECT_EQ(created.short_name(), "ООО «Крепёж-Снаб»");
  EXPECT_EQ(request<zenmor::CopyGlobalOrgRequest>(kWsOrgs + "CopyGlobal").inn(), "7709876543");
  ASSERT_TRUE(backend.state().area<test::FakeWsOrgs>().org(workspaceId, "7709876543"));
  ASSERT_FALSE(snackbars.isEmpty());
  EXPECT_TRUE(snackbars.last().startsWith("[INFO]")) << snackbars.join(" | ").toStdString();
  ASSERT_NE(AppTooltipNotifier::instance().currentSnackbar(), nullptr);
  EXPECT_EQ(AppTooltipNotifier::instance().currentSnackbar()->texts(),
            QStringList{tr_(QStringLiteral("admin_org_created"))});

  // A registry organisation is copied without storing it again.
  backend.clearCalls();
  openSearch(screen);
  typeText(searchEdit(), QStringLiteral("Метизный"));
  ASSERT_TRUE(test::waitUntil([&] { return resultTitles().size() == 1; }));
  emit results()->rowActivated(0);
  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 3; }));
  EXPECT_EQ(backend.callCount(kOrgsCreate), 0);
  EXPECT_EQ(backend.callCount(kWsOrgs + "CopyGlobal"), 1);
}

// The service deletes some of the organisations and says why it kept the others: its reasons stay on
// screen, in red, with the number it deleted beside them in green, instead of being replaced by a green
// count of the rows asked for.
TEST_F(WsOrgsScreenTest, ABatchDeleteShowsTheServicesReasonsTogetherWithTheNumberItDeleted) {
  auto& orgs = backend.state().area<test::FakeWsOrgs>();
  for (const auto& [inn, name] : std::vector<std::pair<std::string, std::string>>{
           {"7701000001", "Альфа"}, {"7701000002", "Бета"}, {"7701000003", "Гамма"}}) {
    zenmor::WsOrg org;
    org.set_inn(inn);
    org.set_full_name("ООО «" + name + "»");
    orgs.seedOrg(workspaceId, org);
  }
  orgs.failInBatches("7701000001", "Организация используется в журнале: 7701000001");
  orgs.failInBatches("7701000002", "Организация используется в журнале: 7701000002");
  WsOrgListScreen* screen = openScreen<WsOrgListScreen>(QStringLiteral("/app/ws/orgs"));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() == 4; }));
  for (const Org& org : screen->controller()->orgs()) screen->controller()->setOrgSelected(org.inn, true);
  test::click(screen->deleteSelectedButton());
  QDialog* confirm = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (confirm = test::shownDialog(&window)) != nullptr; }));
  test::click(confirm->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kWsOrgs + "DeleteBatch") == 1; }));
  const QString reasons = QStringLiteral(
      "Организация используется в журнале: 7701000001, Организация используется в журнале: 7701000002");
  const QString count = tr_(QStringLiteral("admin_org_deleted")) + QStringLiteral(" (2)");
  // The message shown over the confirmation moves to the window a turn after the confirmation has
  // closed, hidden meanwhile.
  ASSERT_TRUE(test::waitUntil([&] {
    const AppSnackbar* now = AppTooltipNotifier::instance().currentSnackbar();
    return snackbarText().contains(tr_(QStringLiteral("admin_org_deleted"))) && now->isVisible();
  })) << snackbarText().toStdString();
  const QList<AppSnackbar*> shown = AppTooltipNotifier::instance().snackbars();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0]->texts(), QStringList{reasons});
  EXPECT_EQ(shown[0]->status(), AppMessageStatus::error);
  EXPECT_EQ(shown[1]->texts(), QStringList{count});
  EXPECT_EQ(shown[1]->status(), AppMessageStatus::info);
  for (const AppSnackbar* box : shown) {
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->backgroundColor(), AppSnackbar::backgroundFor(box->status()));
  }
  // The two it kept are listed again.
  ASSERT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() == 2; }));
}

TEST_F(WsOrgsScreenTest, AnEditKeepsTheAliasNotesAndOwnFlagAndARowRefreshReadsTheCopyAgain) {
  WsOrgListScreen* screen = openOrgs();
  ASSERT_NE(screen, nullptr);
  const Org row = screen->controller()->orgs().first();
  auto edit = screen->showEditOrgDialog(row);
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("orgEditDialog")) != nullptr; }));
  auto* shortName = inDialog<org_form::FormTextField>("orgEditDialog", "orgField_shortName");
  ASSERT_NE(shortName, nullptr);
  shortName->edit()->clear();
  typeText(shortName->edit(), QStringLiteral("АО «СС-Метиз»"));
  test::click(inDialog<QWidget>("orgEditDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(kWsOrgs + "Update") == 1; }));
  test::runTask(std::move(edit));
  const auto stored = backend.state().area<test::FakeWsOrgs>().org(workspaceId, "5029069967");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->short_name(), "АО «СС-Метиз»");
  EXPECT_EQ(stored->alias(), "Наш поставщик");
  EXPECT_EQ(stored->notes(), "Звонить до 12");
  EXPECT_TRUE(stored->is_own());

  // Someone else changes the copy; the row's refresh reads it back with one Get and nothing else.
  zenmor::WsOrg changed = *stored;
  changed.set_management_full_name("Иванов Иван Иванович");
  zenmor::WsOrgResponse answer;
  *answer.mutable_org() = changed;
  backend.queueReply(kWsOrgs + "Get", answer);
  backend.clearCalls();
  test::runTask(screen->refreshOrg(screen->controller()->orgs().first()));
  EXPECT_EQ(backend.callCount(), 1);
  EXPECT_EQ(backend.callCount(kWsOrgs + "Get"), 1);
  EXPECT_EQ(screen->controller()->orgs().first().managementFullName, QStringLiteral("Иванов Иван Иванович"));
}

// The service's answer for an organisation that is gone names it in the interface's language: no
// English record name inside the Russian message.
TEST_F(WsOrgsScreenTest, AVanishedOrganisationIsReportedInTheLanguageOfTheInterface) {
  WsOrgListScreen* screen = openOrgs();
  ASSERT_NE(screen, nullptr);
  const struct {
    const char* code;
    const char* message;
  } cases[] = {{"ru", "Не найдено: организация 5029069967"}, {"en", "organisation 5029069967 not found"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    test::runTask(
        ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(c.code))));
    backend.queueReply(kWsOrgs + "Update", test::catalogue::notFound("organisation 5029069967"));
    snackbars.clear();
    EXPECT_FALSE(test::runTask(screen->controller()->updateOrg(screen->controller()->orgs().first())));
    ASSERT_FALSE(snackbars.isEmpty());
    EXPECT_TRUE(snackbars.last().endsWith(QString::fromUtf8(c.message))) << snackbars.last().toStdString();
  }
}

// The edit dialog's branches and bank accounts list the workspace organisation's records, 20 a page
// from the first.
TEST_F(WsOrgsScreenTest, TheEditDialogListsTheBranchesAndBankAccountsOfTheOrganisation) {
  WsOrgListScreen* screen = openOrgs();
  ASSERT_NE(screen, nullptr);
  auto edit = screen->showEditOrgDialog(screen->controller()->orgs().first());
  ASSERT_TRUE(test::waitUntil([this] { return openDialog(QStringLiteral("orgEditDialog")) != nullptr; }));
  const auto listed = [&](const std::string& method, const char* button, const char* dialog) {
    SCOPED_TRACE(method);
    backend.clearCalls();
    test::click(inDialog<QWidget>("orgEditDialog", button));
    ASSERT_TRUE(backend.waitForCalls(kWsOrgs + method, 1));
    const auto* request = backend.lastCall(kWsOrgs + method)->request.get();
    const auto* descriptor = request->GetDescriptor();
    const auto* reflection = request->GetReflection();
    EXPECT_EQ(reflection->GetString(*request, descriptor->FindFieldByName("inn")), "5029069967");
    EXPECT_EQ(reflection->GetInt32(*request, descriptor->FindFieldByName("page")), 1);
    EXPECT_EQ(reflection->GetInt32(*request, descriptor->FindFieldByName("limit")), 20);
    ASSERT_TRUE(test::waitUntil([&] { return openDialog(QString::fromLatin1(dialog)) != nullptr; }));
    openDialog(QString::fromLatin1(dialog))->reject();
    ASSERT_TRUE(test::waitUntil([&] { return openDialog(QString::fromLatin1(dialog)) == nullptr; }));
  };
  listed("ListBranches", "orgBranchesButton", "orgBranchesDialog");
  listed("ListBankAccounts", "orgBankAccountsButton", "orgBankAccountsDialog");
  openDialog(QStringLiteral("orgEditDialog"))->reject();
  test::runTask(std::move(edit));
}

// ----- Members

class WsMembersScreenTest : public WsCatalogueScreensTest {
 protected:
  void seed() override {
    auto& root = backend.state().area<test::FakeRoot>();
    std::vector<std::string> members;
    for (int i = 1; i <= 44; ++i) {
      const std::string n = std::to_string(i);
      const std::string id = backend.state().addAccount(
          {.email = "member" + n + "@example.com", .name = (i == 3 ? "" : "Участник " + n)});
      // Every fifth has a picture; its id is no content id, so every download reaches the service.
      if (i % 5 == 0) root.seedAvatar(id, "picture-" + n, "av-" + n);
      members.push_back(id);
    }
    backend.state().locked([&](test::FakeModel& model) {
      test::FakeWorkspace& workspace = model.workspaces[workspaceId];
      for (std::size_t i = 0; i < members.size(); ++i) {
        workspace.memberIds.push_back(members[i]);
        workspace.memberAcls[members[i]] = i == 0 ? 0 : (int64_t{1} << 1) | (i % 2 ? int64_t{1} << 2 : 0);
        if (i % 3 == 0) workspace.onlineIds.insert(members[i]);
      }
    });
  }
  WsMembersScreen* openMembers() {
    WsMembersScreen* screen = openScreen<WsMembersScreen>(QStringLiteral("/app/ws/users"));
    if (!screen) return nullptr;
    // A window taller than twenty rows goes on to the next page at once.
    EXPECT_TRUE(test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() >= 20; }));
    test::processEventsFor(100ms);
    return screen;
  }
  void scrollToEnd(WsMembersScreen* screen) {
    QTableView* grid = screen->table()->table()->gridView();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  }
  // No picture is under way, in the box or at the service.
  bool picturesSettled(WsMembersTableBox* box) const {
    for (int n = 5; n <= 44; n += 5)
      if (box->isDownloading(QStringLiteral("av-%1").arg(n))) return false;
    for (const test::FakeCall& call : backend.calls(rpc::kUserDownloadAvatar))
      if (!call.endedAt) return false;
    return true;
  }
  // No page of members is under way at the service.
  bool pagesSettled() const {
    for (const test::FakeCall& call : backend.calls(rpc::kWorkspaceListMembers))
      if (!call.endedAt) return false;
    return true;
  }
  // The member `n`'s picture becomes `bytes`, under the id "av-<n>".
  void seedPicture(int n, const QByteArray& bytes) {
    const std::string email = "member" + std::to_string(n) + "@example.com";
    std::string id;
    backend.state().locked([&](test::FakeModel& model) {
      for (const auto& [accountId, account] : model.accounts)
        if (account.email == email) id = accountId;
    });
    backend.state().area<test::FakeRoot>().seedAvatar(id, bytes.toStdString(), "av-" + std::to_string(n));
  }
  // Downloads per picture id so far.
  std::map<std::string, int> downloads() const {
    std::map<std::string, int> counts;
    for (const auto& call : backend.calls(rpc::kUserDownloadAvatar))
      ++counts[static_cast<const zenmor::DownloadAvatarRequest*>(call.request.get())->user_id()];
    return counts;
  }
};

TEST_F(WsMembersScreenTest, FortyFiveMembersComeInThreePagesWithTheTotalCountedThroughout) {
  window.resize(1280, 800);
  WsMembersScreen* screen = openMembers();
  ASSERT_NE(screen, nullptr);
  WsMembersTableBox* box = screen->table();
  EXPECT_TRUE(box->counterText().endsWith(" / 45")) << box->counterText().toStdString();
  const auto first = request<zenmor::ListMembersRequest>(rpc::kWorkspaceListMembers, 0);
  EXPECT_EQ(first.workspace_id(), workspaceId);
  EXPECT_EQ(first.page(), 1);
  EXPECT_EQ(first.limit(), 20);
  EXPECT_EQ(first.search(), "");

  for (const int rows : {40, 45}) {
    scrollToEnd(screen);
    ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() == rows; })) << rows;
    test::processEventsFor(100ms);
    EXPECT_TRUE(box->counterText().endsWith(" / 45")) << box->counterText().toStdString();
  }
  scrollToEnd(screen);
  test::processEventsFor(300ms);
  std::vector<int> pages;
  for (int i = 0; i < backend.callCount(rpc::kWorkspaceListMembers); ++i)
    pages.push_back(request<zenmor::ListMembersRequest>(rpc::kWorkspaceListMembers, i).page());
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(screen->controller()->loadedMembers().size(), 45);

  // The cells: roles by bit name (bit 0 for none), the online state.
  const auto& rows = box->table()->gridRows();
  EXPECT_EQ(rows[3].value(u"name").toString(), QString());
  EXPECT_EQ(rows[1].value(u"role").toString(), WsMembersController::roleLabel(0));
  EXPECT_EQ(rows[2].value(u"role").toString(),
            WsMembersController::roleLabel(int64_t{1} << 1 | int64_t{1} << 2));
  EXPECT_TRUE(rows[2].value(u"role").toString().contains(u", "));
  EXPECT_EQ(rows[1].value(u"status").toString(), "online");
  EXPECT_EQ(rows[2].value(u"status").toString(), "offline");
}

// A member's roles, the status and the titles read whole in either language: the roles take the room
// the table has instead of being cut beside a blank strip.
TEST_F(WsMembersScreenTest, TheRolesAndStatusesReadWholeInEitherLanguage) {
  window.resize(1280, 800);
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    WsMembersScreen* screen = openMembers();
    ASSERT_NE(screen, nullptr);
    for (const test::CutText& cut : test::cutInterfaceTexts(screen->table())) ADD_FAILURE() << cut.describe();
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(WsMembersScreenTest, EachPictureIsDownloadedOnceUntilARefreshFetchesPageOneAndThePicturesAgain) {
  window.resize(1280, 1400);
  WsMembersScreen* screen = openMembers();
  ASSERT_NE(screen, nullptr);
  WsMembersTableBox* box = screen->table();
  // The pictures of the rows drawn (every fifth member has one) are downloaded.
  ASSERT_TRUE(test::waitUntil([&] { return !downloads().empty() && picturesSettled(box); }));
  ASSERT_TRUE(test::waitUntil([&] { return pagesSettled(); }));
  for (int i = 0; i < 5; ++i) {
    box->syncRowsToGrid();
    box->table()->gridView()->viewport()->repaint();
    test::processEventsFor(30ms);
  }
  // Nothing still travelling may reach the service after the count is cleared. A page that came
  // in late may have drawn more rows, so the pictures drawn are counted once all is still.
  ASSERT_TRUE(test::waitUntil([&] { return picturesSettled(box); }));
  const std::size_t drawn = downloads().size();
  for (const auto& [user, count] : downloads()) EXPECT_EQ(count, 1) << user;
  EXPECT_TRUE(box->hasAvatarEntry("av-5"));

  backend.clearCalls();
  test::click(screen->refreshButton());
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kWorkspaceListMembers) >= 1; }));
  EXPECT_EQ(request<zenmor::ListMembersRequest>(rpc::kWorkspaceListMembers, 0).page(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return downloads().size() >= drawn && picturesSettled(box); }));
  test::processEventsFor(200ms);
  EXPECT_EQ(downloads().size(), drawn);
  for (const auto& [user, count] : downloads()) EXPECT_EQ(count, 1) << user;
  EXPECT_TRUE(screen->refreshButton()->isEnabled());
}

TEST_F(WsMembersScreenTest, ARowOpensTheReadOnlyCardWithItsPicture) {
  window.resize(1280, 800);
  WsMembersScreen* screen = openMembers();
  ASSERT_NE(screen, nullptr);
  WsMembersTableBox* box = screen->table();
  QTableView* grid = box->table()->gridView();
  // The member 5 (row 6) has a picture; the member 3 (row 4) no name.
  const auto clickRow = [&](int row) {
    const QRect rect = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  };
  // A download of the table still travelling would be joined by the card's and not counted.
  ASSERT_TRUE(test::waitUntil([&] { return pagesSettled() && picturesSettled(box); }));
  backend.clearCalls();
  clickRow(5);
  ASSERT_TRUE(test::waitUntil([&] { return openDialog(QStringLiteral("wsMemberCardDialog")) != nullptr; }));
  auto* body = inDialog<WsMemberCardBody>("wsMemberCardDialog", "wsMemberCardBody");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->member().email, QStringLiteral("member5@example.com"));
  ASSERT_TRUE(test::waitUntil([&] { return !body->isAvatarLoading(); }));
  EXPECT_EQ(backend.callCount(rpc::kUserDownloadAvatar), 1);
  test::click(inDialog<QWidget>("wsMemberCardDialog", "memberCardClose"));
  ASSERT_TRUE(test::waitUntil([&] { return openDialog(QStringLiteral("wsMemberCardDialog")) == nullptr; }));

  clickRow(3);
  ASSERT_TRUE(test::waitUntil([&] { return openDialog(QStringLiteral("wsMemberCardDialog")) != nullptr; }));
  body = inDialog<WsMemberCardBody>("wsMemberCardDialog", "wsMemberCardBody");
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->isAvatarLoading()) << "no picture, no download";
  EXPECT_EQ(inDialog<QLabel>("wsMemberCardDialog", "memberCardName")->text(), QStringLiteral("—"));
  EXPECT_EQ(backend.callCount(rpc::kUserDownloadAvatar), 1);
  body->resize(500, body->height());
  EXPECT_FALSE(body->isWide());
  EXPECT_EQ(body->avatarRadius(), 56);
}

// A PNG of 100 KB can state 5600 × 5600 pixels, 125 MB once decoded, and the table kept each such
// picture whole (twenty of them: 2.4 GB). The table and the card keep a picture at the size of its
// circle, and still show it.
TEST_F(WsMembersScreenTest, LargePicturesAreKeptAtTheSizeOfTheirCircle) {
  QByteArray png;
  {
    QImage image(5600, 5600, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x80, 0x6A));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  ASSERT_LT(png.size(), 1024 * 1024);
  for (int n = 5; n <= 20; n += 5) seedPicture(n, png);
  window.resize(1280, 1400);
  WsMembersScreen* screen = openMembers();
  ASSERT_NE(screen, nullptr);
  WsMembersTableBox* box = screen->table();
  ASSERT_TRUE(test::waitUntil(
      [&] { return box->hasAvatarEntry("av-20") && pagesSettled() && picturesSettled(box); }, 60s));
  QTableView* grid = box->table()->gridView();
  const QImage shot = grid->viewport()->grab().toImage();
  // What the table keeps of each picture: at most its 24 pixel circle at the screen's pixel ratio.
  const int rowSide = int(std::ceil(24 * box->devicePixelRatioF()));
  for (int n = 5; n <= 20; n += 5) {
    const QString id = QStringLiteral("av-%1").arg(n);
    SCOPED_TRACE(id.toStdString());
    const QSize kept = box->avatarSize(id);
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_LE(kept.width(), rowSide);
    EXPECT_LE(kept.height(), rowSide);
  }
  // The circle of the fifth member (row 6, the name column; the cell's padding before it) is filled
  // with the picture's colour across its middle, 24 pixels less its smoothed rim, where a member
  // without a picture shows an icon on a faint circle.
  const QRect cell = grid->visualRect(grid->model()->index(5, 0));
  const qreal ratio = shot.devicePixelRatio();
  const int middle = int(cell.center().y() * ratio);
  int coloured = 0;
  for (int x = int(cell.left() * ratio); x < int((cell.right() + 1) * ratio); ++x)
    if (shot.pixelColor(QPoint(x, middle)).name() == QStringLiteral("#12806a")) ++coloured;
  EXPECT_GE(coloured, int(21 * ratio));
  EXPECT_LE(coloured, int(24 * ratio));

  const QRect rect = grid->visualRect(grid->model()->index(5, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(test::waitUntil([&] { return openDialog(QStringLiteral("wsMemberCardDialog")) != nullptr; }));
  auto* body = inDialog<WsMemberCardBody>("wsMemberCardDialog", "wsMemberCardBody");
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !body->isAvatarLoading(); }, 30s));
  EXPECT_TRUE(body->hasPicture());
  // The card keeps it at most at its larger circle.
  const int cardSide = int(std::ceil(2 * WsMemberCardBody::kWideAvatarRadius * body->devicePixelRatioF()));
  EXPECT_LE(body->pictureSize().width(), cardSide) << "the card kept its picture whole";
  EXPECT_LE(body->pictureSize().height(), cardSide) << "the card kept its picture whole";
  test::click(inDialog<QWidget>("wsMemberCardDialog", "memberCardClose"));
}

// Avatars that cost a decoder far more than their bytes suggest: three progressive JPEGs of 1,000 scans
// (12 KB, seconds of decoding each), two GIFs of 35 bytes whose logical screen of 8000 x 4000 dwarfs
// their one pixel (decoded whole: 122 MiB and a second or two each, too large for the table's cache,
// so that every paint decoded them again, both picture threads at full load for as long as the screen
// was open) and a PNG cut short (it fails once most of it is decoded). The members screen opens and
// shows them as the placeholder, as missing pictures, with the interface thread's work within its
// bound, and an ordinary picture beside them still shows. Left open, the picture threads idle after the
// first decodes; a refresh and the card of a member decode none of them again.
TEST_F(WsMembersScreenTest, HostilePicturesShowAsThePlaceholderWithinTheInterfaceThreadsBound) {
  const QByteArray hostile = test::progressiveJpeg({2000, 2000}, 1000);
  ASSERT_EQ(test::jpegScanCount(hostile), 1000);
  const QByteArray gif = test::gifScreenDwarfingItsImage({8000, 4000});
  ASSERT_EQ(gif.size(), 35);
  for (const int n : {5, 10, 15}) seedPicture(n, hostile);
  seedPicture(20, test::progressiveJpeg({200, 200}, 0));
  for (const int n : {6, 7}) seedPicture(n, gif);
  seedPicture(8, test::pngCutShort({3000, 3000}));
  const QStringList refused = {"av-5", "av-6", "av-7", "av-8", "av-10", "av-15"};
  window.resize(1280, 1400);
  // The peak of the heap, read every 10 ms while the screen is open, off the interface thread whose time
  // is measured.
  test::HeapPeakSampler heap;
  // The bound of the shapes, 1 s, scaled as the project scales timing bounds under sanitizers.
  const qint64 boundMs = test::kHostileBoundMs / 5;
  const test::NamedThreadsCpu pictureThreads(kOutsidePicturePoolName);
  const qint64 started = test::threadCpuMs();
  WsMembersScreen* screen = openMembers();
  ASSERT_NE(screen, nullptr);
  WsMembersTableBox* box = screen->table();
  const auto allKnown = [&] {
    for (const QString& id : refused)
      if (!box->hasAvatarEntry(id)) return false;
    return box->hasAvatarEntry("av-20") && pagesSettled() && picturesSettled(box);
  };
  ASSERT_TRUE(test::waitUntil([&] { return box->hasAvatarEntry("av-20") && pagesSettled(); }, 60s));
  const bool settled = test::waitUntil(allKnown, 10s);
  const qint64 spent = test::threadCpuMs() - started;
  const qint64 pictureThreadsOpening = pictureThreads.elapsedMs();

  // Ten seconds open: nothing is decoded again, nothing turns.
  const test::NamedThreadsCpu pictureThreadsOpen(kOutsidePicturePoolName);
  const qint64 openStarted = test::threadCpuMs();
  test::processEventsFor(10s);
  const qint64 spentOpen = test::threadCpuMs() - openStarted;
  const qint64 pictureThreadsIdle = pictureThreadsOpen.elapsedMs();
  std::cout << "  the members screen with hostile pictures: opening " << spent
            << " ms of the interface thread and " << pictureThreadsOpening
            << " ms of the picture threads; then 10 s open: " << spentOpen << " ms of the interface thread, "
            << pictureThreadsIdle << " ms of the picture threads; heap peak " << heap.growth() / (1024 * 1024)
            << " MiB over its start" << std::endl;
  EXPECT_TRUE(settled) << "every picture known and none under way";
  EXPECT_LT(spent, boundMs);
  EXPECT_LT(spentOpen, boundMs / 2);
  EXPECT_LT(pictureThreadsIdle, 100);
  // A decoder's whole screen (122 MiB) is never made.
  EXPECT_LT(heap.growth(), 64 * 1024 * 1024);
  for (const QString& id : refused) {
    EXPECT_TRUE(box->hasAvatarEntry(id)) << id.toStdString();
    EXPECT_FALSE(box->hasAvatarPicture(id)) << id.toStdString();
  }
  EXPECT_TRUE(box->hasAvatarPicture("av-20"));

  // The refused pictures are remembered by their bytes: neither a refresh of the table nor the card of
  // the member whose picture failed decodes one again. The refresh asks for every picture again and
  // decodes the ordinary one again (its member may have changed it), nothing else.
  const qint64 decodesBefore = outsidePicturesDecodedInBackground();
  const test::NamedThreadsCpu pictureThreadsAgain(kOutsidePicturePoolName);
  backend.clearCalls();
  test::click(screen->refreshButton());
  // The seven pictures of the first 20 members are downloaded again.
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount(rpc::kUserDownloadAvatar) >= 7 && allKnown(); }, 30s));
  QTableView* grid = box->table()->gridView();
  const QRect rect = grid->visualRect(grid->model()->index(8, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(test::waitUntil([&] { return openDialog(QStringLiteral("wsMemberCardDialog")) != nullptr; }));
  auto* body = inDialog<WsMemberCardBody>("wsMemberCardDialog", "wsMemberCardBody");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->member().email, QStringLiteral("member8@example.com"));
  ASSERT_TRUE(test::waitUntil([&] { return !body->isAvatarLoading(); }, 30s));
  EXPECT_FALSE(body->hasPicture());
  const qint64 pictureThreadsRefreshed = pictureThreadsAgain.elapsedMs();
  std::cout << "  a refresh and a member's card: " << pictureThreadsRefreshed << " ms of the picture threads"
            << std::endl;
  EXPECT_EQ(outsidePicturesDecodedInBackground() - decodesBefore, 1) << "decoded again";
  heap.stop();
  test::click(inDialog<QWidget>("wsMemberCardDialog", "memberCardClose"));
  for (const QString& id : refused) EXPECT_FALSE(box->hasAvatarPicture(id)) << id.toStdString();
  EXPECT_TRUE(box->hasAvatarPicture("av-20"));
}

TEST_F(WsMembersScreenTest, WithoutAWorkspaceIdNothingIsAskedAndAnOlderAnswerChangesNoList) {
  WsMembersController controller;
  // An answer to the first search arrives after the search changed: it is dropped.
  test::FakeGate gate = backend.gate(rpc::kWorkspaceListMembers);
  auto fetch = controller.fetchPageForScroll(true);
  ASSERT_TRUE(gate.waitForHeld(1));
  controller.resetSearchState(QStringLiteral("Участник 1"));
  gate.release();
  EXPECT_THROW(test::runTask(std::move(fetch)), PageOvertaken) << "the table drops it too";
  EXPECT_TRUE(controller.loadedMembers().isEmpty());
  EXPECT_EQ(controller.total(), 0);

  const auto found = test::runTask(controller.fetchPageForScroll(true));
  EXPECT_EQ(request<zenmor::ListMembersRequest>(rpc::kWorkspaceListMembers).search(), "Участник 1");
  EXPECT_EQ(controller.total(), 11);  // 1 and 10 to 19
  EXPECT_EQ(found.first.size(), 11);
  EXPECT_TRUE(found.second);

  backend.clearCalls();
  WorkspaceSessionService::instance().dropLocally();
  const auto none = test::runTask(controller.fetchPageForScroll(true));
  EXPECT_TRUE(none.first.isEmpty());
  EXPECT_TRUE(none.second);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceListMembers), 0);
}

}  // namespace
