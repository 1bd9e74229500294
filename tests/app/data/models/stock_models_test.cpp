#include "data/models/stock_models.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_stocks.pb.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

using nlohmann::ordered_json;
using test::j;

// The entities have no usable `==`, which is why the tests turn them into JSON through `render`
// first. Giving one of these types an equality operator stops the build here.
static_assert(!std::equality_comparable<Stock>);
static_assert(!std::equality_comparable<StockProductEntry>);
static_assert(!std::equality_comparable<StockJournal>);
static_assert(!std::equality_comparable<StockJournalFull>);

// The additional unit gets no full name, so the expected model JSON must show `"full_name":""` for
// it. The base unit sets all three texts.
void fillUnits(zenmor::UnitData* units) {
  units->mutable_base()->set_name("шт");
  units->mutable_base()->set_full_name("штука");
  units->mutable_base()->set_to_base("1");
  auto* box = units->add_additional();
  box->set_key("упак");
  box->mutable_value()->set_name("упак");
  box->mutable_value()->set_to_base("12");
  units->set_precision(0);
}

// Sets only three fields and leaves the rest at their defaults. The two document constants further
// down spell out what those defaults become, so a field added here has to be added there too.
void addStockDocument(google::protobuf::RepeatedPtrField<zenmor::DocumentMessage>* documents) {
  auto* document = documents->Add();
  document->set_id("doc-1");
  document->set_filename("акт.pdf");
  document->set_note("подписан");
}

// Adds an overload for optional units beside the imported `test::j`. Missing units become JSON
// null. Present ones are cut down to the base name, the `toBase` of each additional unit and the
// precision; the remaining unit texts are checked through the model JSON instead.
ordered_json j(const std::optional<UnitData>& units) {
  if (!units) return nullptr;
  // Starts as an explicit object because a default `ordered_json` is null. Units without
  // additional entries would otherwise render as `"additional":null` instead of `{}`.
  auto additional = ordered_json::object();
  for (const auto& [key, item] : units->additional) additional[key.toStdString()] = item.toBase.toStdString();
  return {{"base", j(units->base.name)}, {"additional", additional}, {"precision", units->precision}};
}

// The nested braces build an object whose keys keep the order written here, and the expected texts
// list them in that same order. Moving a line here without moving it there fails the comparison.
// The workspace id and the two dates are checked only in the model JSON.
ordered_json render(const Stock& s) {
  return {{"id", j(s.id)},
          {"inn", j(s.inn)},
          {"name", j(s.name)},
          {"path", j(s.path)},
          {"isProvider", s.isProvider},
          {"isBlocked", s.isBlocked},
          {"hasChildren", s.hasChildren}};
}

// `productUnits` goes through the local `j` overload, so a balance without units shows null while
// its other texts show an empty string.
ordered_json render(const StockProductEntry& e) {
  return {{"productId", j(e.productId)},
          {"productName", j(e.productName)},
          {"productFullName", j(e.productFullName)},
          {"productModel", j(e.productModel)},
          {"productArticle", j(e.productArticle)},
          {"manufacturerInn", j(e.manufacturerInn)},
          {"manufacturerName", j(e.manufacturerName)},
          {"productUnits", j(e.productUnits)},
          {"balance", j(e.balance)}};
}

// Optional texts keep two states apart: a field set to an empty string renders as "", and a field
// that was not carried renders as null. `fullEntry` and the empty case together exercise both for
// `note` and `productModel`.
ordered_json render(const StockJournal& e) {
  return {{"id", j(e.id)},
          {"productId", j(e.productId)},
          {"quantity", j(e.quantity)},
          {"stockDtId", j(e.stockDtId)},
          {"stockKtId", j(e.stockKtId)},
          {"isActive", e.isActive},
          {"isInventory", e.isInventory},
          {"isCancelled", e.isCancelled},
          {"note", j(e.note)},
          {"stornoId", j(e.stornoId)},
          {"createdAt", j(e.createdAt)},
          {"productName", j(e.productName)},
          {"productModel", j(e.productModel)},
          {"productArticle", j(e.productArticle)},
          {"documents", test::renderDocuments(e.documents)}};
}

// Product, manufacturer and user texts come out as "" for an empty message, while the names, INNs
// and organisations of the two stocks come out as null. This differs from the short journal, where
// a missing product name is null.
ordered_json render(const StockJournalFull& e) {
  return {{"id", j(e.id)},
          {"quantity", j(e.quantity)},
          {"stockDtId", j(e.stockDtId)},
          {"stockKtId", j(e.stockKtId)},
          {"isActive", e.isActive},
          {"isInventory", e.isInventory},
          {"note", j(e.note)},
          {"stornoId", j(e.stornoId)},
          {"createdAt", j(e.createdAt)},
          {"productName", j(e.productName)},
          {"productFullName", j(e.productFullName)},
          {"productModel", j(e.productModel)},
          {"productArticle", j(e.productArticle)},
          {"manufacturerInn", j(e.manufacturerInn)},
          {"manufacturerShortName", j(e.manufacturerShortName)},
          {"stockDtName", j(e.stockDtName)},
          {"stockDtInn", j(e.stockDtInn)},
          {"stockDtOrgName", j(e.stockDtOrgName)},
          {"stockKtName", j(e.stockKtName)},
          {"stockKtInn", j(e.stockKtInn)},
          {"stockKtOrgName", j(e.stockKtOrgName)},
          {"userName", j(e.userName)},
          {"userEmail", j(e.userEmail)},
          {"productUnits", j(e.productUnits)},
          {"isCancelled", e.isCancelled},
          {"operationId", j(e.operationId)},
          {"documents", test::renderDocuments(e.documents)}};
}

// Gives each text a value and turns each flag on, because a field left at its default would look
// the same whether it was copied or dropped.
zenmor::StockMessage fullStock() {
  zenmor::StockMessage m;
  m.set_id("stock-1");
  m.set_workspace_id("ws-1");
  m.set_inn("7700000000");
  m.set_name("Главный склад");
  m.set_path("1.2");
  m.set_is_provider(true);
  m.set_is_blocked(true);
  m.set_has_children(true);
  // Without further arguments the helper sets one fixed moment, the one that the `{T}` marker
  // stands for in the expected texts. Both dates therefore share the same value here.
  test::setTime(m.mutable_created_at());
  test::setTime(m.mutable_updated_at());
  return m;
}

zenmor::StockProductEntry fullStockBalance() {
  zenmor::StockProductEntry m;
  m.set_product_id("prod-1");
  m.set_product_name("Болт");
  m.set_product_full_name("Болт М8");
  m.set_product_model("М8x40");
  m.set_product_article("B-8");
  m.set_manufacturer_inn("7800000000");
  m.set_manufacturer_name("Метиз");
  fillUnits(m.mutable_product_units());
  // The amount is text, and its trailing zeros must survive: the expected result is "1200.000",
  // not "1200".
  m.set_balance("1200.000");
  return m;
}

// A transfer: every optional text present, some of them empty.
zenmor::StockJournalMessage fullEntry() {
  zenmor::StockJournalMessage m;
  m.set_id("entry-1");
  m.set_workspace_id("ws-1");
  m.set_product_id("prod-1");
  // A small negative amount shows that sign and all three decimals pass through unchanged as text.
  m.set_quantity("-0.001");
  m.set_stock_dt_id("stock-2");
  m.set_stock_kt_id("stock-1");
  m.set_user_id("user-1");
  m.set_is_active(true);
  m.set_is_inventory(true);
  m.set_is_cancelled(true);
  // Setting an empty string still marks the optional field as present. The model JSON must then
  // contain `"note":""`, whereas an entry that does not set it has no `note` key at all.
  m.set_note("");
  m.set_storno_id("entry-0");
  test::setTime(m.mutable_created_at());
  m.set_operation_id("op-1");
  m.set_product_name("Болт");
  m.set_product_model("");
  m.set_product_article("B-8");
  addStockDocument(m.mutable_documents());
  return m;
}

// Fills the joined form of a journal entry, with names for the product, both stocks and the user.
// The two stocks get different values in each pair of fields, so swapping the dt and kt sides
// shows up in the result.
zenmor::StockJournalFullMessage fullJournalEntry() {
  zenmor::StockJournalFullMessage m;
  m.set_id("entry-1");
  m.set_workspace_id("ws-1");
  m.set_product_id("prod-1");
  m.set_quantity("5");
  m.set_stock_dt_id("stock-2");
  m.set_stock_kt_id("stock-1");
  m.set_user_id("user-1");
  m.set_is_active(true);
  m.set_is_inventory(true);
  m.set_note("перенос");
  // Present but empty, so it is expected as "" in both outputs rather than being left out or null.
  m.set_storno_id("");
  test::setTime(m.mutable_created_at());
  m.set_product_name("Болт");
  m.set_product_full_name("Болт М8");
  m.set_product_model("М8x40");
  m.set_product_article("B-8");
  m.set_manufacturer_inn("7800000000");
  m.set_manufacturer_short_name("Метиз");
  m.set_stock_dt_name("Цех");
  m.set_stock_dt_path("1.2");
  m.set_stock_dt_inn("7700000001");
  m.set_stock_dt_org_name("ООО Цех");
  m.set_stock_kt_name("Склад");
  m.set_stock_kt_path("1");
  m.set_stock_kt_inn("7700000000");
  m.set_stock_kt_org_name("ООО Склад");
  m.set_user_name("Иван");
  m.set_user_email("ivan@example.org");
  fillUnits(m.mutable_product_units());
  m.set_is_cancelled(true);
  m.set_operation_id("op-1");
  addStockDocument(m.mutable_documents());
  return m;
}

// Expected JSON for what `fillUnits` builds, in the model's snake_case form. It replaces `{U}` and
// has to change together with that builder.
constexpr const char* kUnitsJson =
    R"({"base":{"name":"шт","full_name":"штука","to_base":"1"},
        "additional":{"упак":{"name":"упак","full_name":"","to_base":"12"}},"precision":0})";
constexpr const char* kUnitsEntity = R"({"base":"шт","additional":{"упак":"12"},"precision":0})";
// Model form of the document from `addStockDocument`. Its creation time was not set, so no
// `created_at` key appears; the entity form below writes null for it instead.
constexpr const char* kStockDocumentJson =
    R"({"id":"doc-1","workspace_id":"","filename":"акт.pdf","content_type":"","size":0,"sha256":"",
        "note":"подписан","uploaded_by":"","links":[]})";
constexpr const char* kStockDocumentEntity =
    R"({"id":"doc-1","workspaceId":"","filename":"акт.pdf","contentType":"","size":0,"sha256":"",
        "note":"подписан","uploadedBy":"","createdAt":null,"links":[]})";

// Replaces the fragment markers, then passes the text to `test::expectJson` together with the
// local time expected for `{T}`. For example, `"product_units":{U}` becomes
// `"product_units":{"base":...}`.
std::string expandStock(std::string text, const std::string& local) {
  // The order of the markers does not matter. The closing brace is part of each one, so `{U}` does
  // not match inside `{UE}`, nor `{DOC}` inside `{DOCE}`.
  for (const auto& [marker, value] : {std::pair<std::string, std::string>{"{U}", kUnitsJson},
                                      std::pair<std::string, std::string>{"{UE}", kUnitsEntity},
                                      std::pair<std::string, std::string>{"{DOC}", kStockDocumentJson},
                                      std::pair<std::string, std::string>{"{DOCE}", kStockDocumentEntity}}) {
    // The search resumes at the start of the inserted value, not behind it. The loop ends only
    // because no value contains its own marker; a fragment that did would be expanded forever.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
      text.replace(at, marker.size(), value);
    }
  }
  return test::expectJson(text, local);
}

// One table row: two ways to produce a result and the text expected from each. The results are
// functions, so conversion runs inside the test loop, where a failure is reported under the name
// of its row.
struct StockCase {
  const char* name;
  std::function<ordered_json()> modelJson;
  std::function<ordered_json()> entity;
  std::string expectedModel;
  std::string expectedEntity;
};

using StockModelsTest = test::ZonedTest;
// Runs the parameterized test under the supplied time zones, since local times in the output
// depend on the zone.
INSTANTIATE_ZONED_TEST_SUITE(StockModelsTest);

// Follows each message down two paths from the same model, one to its JSON and one to the entity.
// Every kind of message appears twice, once filled and once empty, so both copied values and
// defaults are pinned.
TEST_P(StockModelsTest, RoundTripFromMessageToModelJsonAndEntity) {
  // These wrappers fix the message type, so `{}` in a row below means an empty message of that
  // kind.
  const auto stock = [](const zenmor::StockMessage& m) { return StockModel::fromProto(m); };
  const auto balance = [](const zenmor::StockProductEntry& m) {
    return StockProductEntryModel::fromProto(m);
  };
  const auto entry = [](const zenmor::StockJournalMessage& m) { return StockJournalModel::fromProto(m); };
  const auto full = [](const zenmor::StockJournalFullMessage& m) {
    return StockJournalFullModel::fromProto(m);
  };

  // The empty rows record how absence is written, and it is not uniform. Plain texts stay as "",
  // while unset dates and optional ids are left out of the model JSON. Missing units are written
  // as null for a balance but left out for a full journal entry. Documents are written as `[]` in
  // both journal forms. In the entity, an absent optional value is null. The lambdas capture the
  // wrappers by reference, so the table must not outlive this test.
  const StockCase cases[] = {
      {"stock, every field", [&] { return stock(fullStock()).toJson(); },
       [&] { return render(stock(fullStock()).toDomain()); },
       R"({"id":"stock-1","workspace_id":"ws-1","inn":"7700000000","name":"Главный склад","path":"1.2",
           "is_provider":true,"is_blocked":true,"has_children":true,"created_at":"{T}","updated_at":"{T}"})",
       R"({"id":"stock-1","inn":"7700000000","name":"Главный склад","path":"1.2","isProvider":true,
           "isBlocked":true,"hasChildren":true})"},
      {"stock, empty: texts stay empty, dates are left out", [&] { return stock({}).toJson(); },
       [&] { return render(stock({}).toDomain()); },
       R"({"id":"","workspace_id":"","inn":"","name":"","path":"","is_provider":false,"is_blocked":false,
           "has_children":false})",
       R"({"id":"","inn":"","name":"","path":"","isProvider":false,"isBlocked":false,"hasChildren":false})"},
      {"balance, every field", [&] { return balance(fullStockBalance()).toJson(); },
       [&] { return render(balance(fullStockBalance()).toDomain()); },
       R"({"product_id":"prod-1","product_name":"Болт","product_full_name":"Болт М8","product_model":"М8x40",
           "product_article":"B-8","manufacturer_inn":"7800000000","manufacturer_name":"Метиз",
           "product_units":{U},"balance":"1200.000"})",
       R"({"productId":"prod-1","productName":"Болт","productFullName":"Болт М8","productModel":"М8x40",
           "productArticle":"B-8","manufacturerInn":"7800000000","manufacturerName":"Метиз",
           "productUnits":{UE},"balance":"1200.000"})"},
      {"balance, empty: units written as null", [&] { return balance({}).toJson(); },
       [&] { return render(balance({}).toDomain()); },
       R"({"product_id":"","product_name":"","product_full_name":"","product_model":"","product_article":"",
           "manufacturer_inn":"","manufacturer_name":"","product_units":null,"balance":""})",
       R"({"productId":"","productName":"","productFullName":"","productModel":"","productArticle":"",
           "manufacturerInn":"","manufacturerName":"","productUnits":null,"balance":""})"},
      {"journal entry, every field", [&] { return entry(fullEntry()).toJson(); },
       [&] { return render(entry(fullEntry()).toDomain()); },
       R"({"id":"entry-1","workspace_id":"ws-1","product_id":"prod-1","quantity":"-0.001","stock_dt_id":"stock-2",
           "stock_kt_id":"stock-1","user_id":"user-1","is_active":true,"is_inventory":true,"is_cancelled":true,
           "note":"","storno_id":"entry-0","created_at":"{T}","operation_id":"op-1","product_name":"Болт",
           "product_model":"","product_article":"B-8","documents":[{DOC}]})",
       R"({"id":"entry-1","productId":"prod-1","quantity":"-0.001","stockDtId":"stock-2","stockKtId":"stock-1",
           "isActive":true,"isInventory":true,"isCancelled":true,"note":"","stornoId":"entry-0","createdAt":"{T}",
           "productName":"Болт","productModel":"","productArticle":"B-8","documents":[{DOCE}]})"},
      {"journal entry, empty: documents still written", [&] { return entry({}).toJson(); },
       [&] { return render(entry({}).toDomain()); },
       R"({"id":"","workspace_id":"","product_id":"","quantity":"","user_id":"","is_active":false,
           "is_inventory":false,"is_cancelled":false,"documents":[]})",
       R"({"id":"","productId":"","quantity":"","stockDtId":null,"stockKtId":null,"isActive":false,
           "isInventory":false,"isCancelled":false,"note":null,"stornoId":null,"createdAt":null,"productName":null,
           "productModel":null,"productArticle":null,"documents":[]})"},
      {"full journal entry, every field", [&] { return full(fullJournalEntry()).toJson(); },
       [&] { return render(full(fullJournalEntry()).toDomain()); },
       R"({"id":"entry-1","workspace_id":"ws-1","product_id":"prod-1","quantity":"5","stock_dt_id":"stock-2",
           "stock_kt_id":"stock-1","user_id":"user-1","is_active":true,"is_inventory":true,"note":"перенос",
           "storno_id":"","created_at":"{T}","product_name":"Болт","product_full_name":"Болт М8",
           "product_model":"М8x40","product_article":"B-8","manufacturer_inn":"7800000000",
           "manufacturer_short_name":"Метиз","stock_dt_name":"Цех","stock_dt_path":"1.2",
           "stock_dt_inn":"7700000001","stock_dt_org_name":"ООО Цех","stock_kt_name":"Склад","stock_kt_path":"1",
           "stock_kt_inn":"7700000000","stock_kt_org_name":"ООО Склад","user_name":"Иван",
           "user_email":"ivan@example.org","product_units":{U},"is_cancelled":true,"operation_id":"op-1",
           "documents":[{DOC}]})",
       R"({"id":"entry-1","quantity":"5","stockDtId":"stock-2","stockKtId":"stock-1","isActive":true,
           "isInventory":true,"note":"перенос","stornoId":"","createdAt":"{T}","productName":"Болт",
           "productFullName":"Болт М8","productModel":"М8x40","productArticle":"B-8",
           "manufacturerInn":"7800000000","manufacturerShortName":"Метиз","stockDtName":"Цех",
           "stockDtInn":"7700000001","stockDtOrgName":"ООО Цех","stockKtName":"Склад","stockKtInn":"7700000000",
           "stockKtOrgName":"ООО Склад","userName":"Иван","userEmail":"ivan@example.org","productUnits":{UE},
           "isCancelled":true,"operationId":"op-1","documents":[{DOCE}]})"},
      {"full journal entry, empty: units left out", [&] { return full({}).toJson(); },
       [&] { return render(full({}).toDomain()); },
       R"({"id":"","workspace_id":"","product_id":"","quantity":"","user_id":"","is_active":false,
           "is_inventory":false,"product_name":"","product_full_name":"","product_model":"","product_article":"",
           "manufacturer_inn":"","manufacturer_short_name":"","user_name":"","user_email":"",
           "is_cancelled":false,"documents":[]})",
       R"({"id":"","quantity":"","stockDtId":null,"stockKtId":null,"isActive":false,"isInventory":false,
           "note":null,"stornoId":null,"createdAt":null,"productName":"","productFullName":"","productModel":"",
           "productArticle":"","manufacturerInn":"","manufacturerShortName":"","stockDtName":null,"stockDtInn":null,
           "stockDtOrgName":null,"stockKtName":null,"stockKtInn":null,"stockKtOrgName":null,"userName":"",
           "userEmail":"","productUnits":null,"isCancelled":false,"operationId":null,"documents":[]})"},
  };
  // The same instant reads differently in each zone, so the text for `{T}` is chosen to match the
  // zone of the current run: UTC first, Kiritimati second.
  const std::string local = pick<std::string>(test::kLocalUtc, test::kLocalKiritimati);
  for (const StockCase& c : cases) {
    // All rows share the same two checks, so the row name is needed to tell which one failed. The
    // checks do not abort, and later rows still run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.modelJson().dump(), expandStock(c.expectedModel, local));
    EXPECT_EQ(c.entity().dump(), expandStock(c.expectedEntity, local));
  }
}

// Covers an entry with only one stock, then the model fields that the rendered entities do not
// show.
TEST(StockJournalTest, ReceiptWithoutCreditStockAndModelOnlyFields) {
  zenmor::StockJournalMessage receipt;
  // Only the dt side is set. The kt side must stay absent in the model and in the entity, not turn
  // into an empty id.
  receipt.set_stock_dt_id("stock-1");
  const StockJournalModel model = StockJournalModel::fromProto(receipt);
  EXPECT_FALSE(model.stockKtId.has_value());
  EXPECT_FALSE(model.toDomain().stockKtId.has_value());
  // The field is optional, and comparing it with a plain string is false when it holds nothing, so
  // this also proves that the id is present.
  EXPECT_EQ(model.toDomain().stockDtId, QStringLiteral("stock-1"));
  // Checks for the key itself, because a `stock_kt_id` written as null would also be wrong.
  EXPECT_FALSE(model.toJson().contains("stock_kt_id"));

  // The workspace, user and operation ids are not part of the rendered `StockJournal`, so they are
  // read straight from the model.
  const StockJournalModel full = StockJournalModel::fromProto(fullEntry());
  EXPECT_EQ(full.workspaceId, QStringLiteral("ws-1"));
  EXPECT_EQ(full.userId, QStringLiteral("user-1"));
  EXPECT_EQ(full.operationId, QStringLiteral("op-1"));

  // The product id and both stock paths are likewise missing from the rendered full entry. The two
  // paths differ, which reveals a swap.
  const StockJournalFullModel joined = StockJournalFullModel::fromProto(fullJournalEntry());
  EXPECT_EQ(joined.productId, QStringLiteral("prod-1"));
  EXPECT_EQ(joined.stockDtPath, QStringLiteral("1.2"));
  EXPECT_EQ(joined.stockKtPath, QStringLiteral("1"));
}

// Converts four kinds of list reply and checks the items and the paging numbers separately: the
// item array is counted, blanked out, and the rest is compared as exact text.
TEST(StockListsTest, ListRepliesKeepItemsInOrderAndEveryNumberWhole) {
  struct StockCase {
    const char* name;
    std::function<ordered_json()> json;
    const char* itemsKey;
    size_t items;
    // Expected text after the item array, including the closing brace of the whole object.
    const char* tail;
  };
  zenmor::ListStockProductsResponse products;
  *products.add_products() = fullStockBalance();
  // A second item with a different id makes the order visible; the checks at the end of the test
  // read both positions.
  products.add_products()->set_product_id("prod-2");
  // This is 2^31, one more than a signed 32-bit integer can hold, so narrowing the total on the
  // way would change the printed number.
  products.set_total(2147483648);
  products.set_page(1);
  products.set_limit(50);
  // Agrees with 2147483648 / 50 = 42949672.96 rounded up, but it is set by hand and only has to be
  // carried over.
  products.set_total_pages(42949673);
  zenmor::ListJournalResponse journal;
  *journal.add_entries() = fullEntry();
  // Page and total pages are not set for this reply and are expected as 0, not left out.
  journal.set_total(1);
  journal.set_limit(100);
  zenmor::ListJournalFullResponse fullJournal;
  *fullJournal.add_entries() = fullJournalEntry();
  // A negative total has to keep its sign; nothing may clamp it to zero.
  fullJournal.set_total(-1);
  fullJournal.set_page(3);
  fullJournal.set_limit(20);
  fullJournal.set_total_pages(4);
  zenmor::ListActivityJournalResponse activity;
  auto* event = activity.add_events();
  event->set_id("ev-1");
  event->set_action("member_joined");
  activity.add_events()->set_id("ev-2");
  // The largest signed 64-bit value, 2^63 - 1. A double cannot hold it exactly, so a detour
  // through floating point would alter the digits.
  activity.set_total(9223372036854775807);

  const StockCase cases[] = {
      {"stock products", [&] { return ListStockProductsResponseDto::fromProto(products).toJson(); },
       "products", 2, R"("total":2147483648,"page":1,"limit":50,"total_pages":42949673})"},
      {"short journal", [&] { return ListJournalResponseDto::fromProto(journal).toJson(); }, "entries", 1,
       R"("total":1,"page":0,"limit":100,"total_pages":0})"},
      {"full journal", [&] { return ListJournalFullResponseDto::fromProto(fullJournal).toJson(); }, "entries",
       1, R"("total":-1,"page":3,"limit":20,"total_pages":4})"},
      {"activity journal", [&] { return ListActivityJournalResponseDto::fromProto(activity).toJson(); },
       "events", 2, R"("total":9223372036854775807,"page":0,"limit":0,"total_pages":0})"},
      {"empty reply", [&] { return ListJournalResponseDto::fromProto({}).toJson(); }, "entries", 0,
       R"("total":0,"page":0,"limit":0,"total_pages":0})"},
  };
  for (const StockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json json = c.json();
    // This has to stop the test when it fails. Indexing a missing key below would insert a null of
    // size 0, and the empty reply would then pass its count by accident.
    ASSERT_EQ(json.begin().key(), c.itemsKey);
    EXPECT_EQ(json[c.itemsKey].size(), c.items);
    // Overwriting the value keeps the key in its place, so the text compared next still begins
    // with the item key.
    json[c.itemsKey] = nullptr;
    // For the stock products this builds
    // `{"products":null,"total":2147483648,"page":1,"limit":50,"total_pages":42949673}`.
    EXPECT_EQ(json.dump(), std::string(R"({")") + c.itemsKey + R"(":null,)" + c.tail);
  }

  // The JSON check counts the items without looking at them, so their order and content are
  // checked on the converted objects.
  const auto productsDto = ListStockProductsResponseDto::fromProto(products);
  EXPECT_EQ(productsDto.items[0].productId, QStringLiteral("prod-1"));
  EXPECT_EQ(productsDto.items[1].productId, QStringLiteral("prod-2"));
  EXPECT_EQ(productsDto.total, 2147483648);
  const auto activityDto = ListActivityJournalResponseDto::fromProto(activity);
  EXPECT_EQ(activityDto.items[0].action, QStringLiteral("member_joined"));
  EXPECT_EQ(activityDto.items[1].id, QStringLiteral("ev-2"));
}

// Pins the key order and the text form of the quantity for both line types: "0.500" keeps its last
// zeros.
TEST(StockProductLinesTest, BothKindsWriteProductIdThenQuantity) {
  const MoveProductItemDto move{.productId = QStringLiteral("prod-1"), .quantity = QStringLiteral("0.500")};
  // A null `QString` must be written as an empty string, so the `quantity` key is present even
  // when no amount was given.
  const InventoryItemDto counted{.productId = QStringLiteral("prod-2"), .quantity = QString()};
  EXPECT_EQ(move.toJson().dump(), R"({"product_id":"prod-1","quantity":"0.500"})");
  EXPECT_EQ(counted.toJson().dump(), R"({"product_id":"prod-2","quantity":""})");
}

}  // namespace
