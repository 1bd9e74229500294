#include "data/models/supply_plan_models.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/ws_supply_plans.pb.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

using test::j;

// Without `==` on these entities, comparison goes through the `render` overloads. The build stops
// here if one of them becomes comparable.
static_assert(!std::equality_comparable<SupplyPlan>);
static_assert(!std::equality_comparable<SupplyPlanSubstitution>);
static_assert(!std::equality_comparable<SupplyPlanSubstitutionView>);

// Leaves the note unset on purpose of the expected texts below: the model JSON then has no `note`
// key, while the entity shows null.
void addPlanDocument(google::protobuf::RepeatedPtrField<zenmor::DocumentMessage>* documents) {
  auto* document = documents->Add();
  document->set_id("doc-1");
  document->set_filename("акт.pdf");
  document->set_size(12);
}

// Each field gets its own value, so two fields mixed up in the conversion cannot cancel each other
// out.
zenmor::SupplyPlanFullMessage fullSupplyPlan() {
  zenmor::SupplyPlanFullMessage m;
  m.set_id("plan-1");
  m.set_provider_id("stock-p");
  m.set_provider_name("Поставщик");
  m.set_target_id("stock-t");
  m.set_target_name("Объект");
  m.set_product_id("prod-1");
  m.set_product_name("Кабель");
  m.set_product_model("ВВГ 3x2.5");
  m.set_product_article("A-1");
  m.set_manufacturer_name("Завод");
  m.set_unit_name("м");
  m.set_planned_qty("1500.250");
  m.set_note("срочно");
  test::setTime(m.mutable_created_at());
  // One second after the epoch, unlike `created_at`, so that swapping the two dates changes the
  // output.
  test::setTime(m.mutable_updated_at(), 1, 0);
  addPlanDocument(m.mutable_documents());
  return m;
}

// Carries all the optional parts as well: operation id, reason and cancellation time. The empty
// case shows the same keys disappearing from the model JSON.
zenmor::SubstitutionMessage fullSubstitution() {
  zenmor::SubstitutionMessage m;
  m.set_id("sub-1");
  m.set_workspace_id("ws-1");
  m.set_plan_id("plan-1");
  m.set_substitute_product_id("prod-2");
  m.set_qty_planned("10");
  m.set_qty_substitute("12.5");
  m.set_operation_id("op-1");
  m.set_reason("нет в наличии");
  m.set_user_id("user-1");
  test::setTime(m.mutable_created_at());
  test::setTime(m.mutable_cancelled_at());
  addPlanDocument(m.mutable_documents());
  return m;
}

// Wraps a complete substitution and adds the names joined to it. Planned and substitute products
// have different names and models, which exposes a mix-up between them.
zenmor::SubstitutionViewMessage fullView() {
  zenmor::SubstitutionViewMessage m;
  *m.mutable_substitution() = fullSubstitution();
  m.set_planned_product_id("prod-1");
  m.set_planned_product_name("Кабель");
  m.set_planned_product_model("ВВГ");
  m.set_substitute_product_name("Провод");
  m.set_substitute_product_model("ПВС");
  m.set_target_id("stock-t");
  m.set_target_name("Объект");
  m.set_provider_id("stock-p");
  m.set_provider_name("Поставщик");
  m.set_user_name("Иван");
  // The nested substitution holds one document while this says 3. The expected output keeps 3, so
  // the count is carried from the message and not worked out from the list.
  m.set_document_count(3);
  return m;
}

// Keys appear in the order written here and must match the expected entity text. The target name,
// the dates and the documents are not rendered; the model JSON covers them.
nlohmann::ordered_json render(const SupplyPlan& plan) {
  return {{"id", j(plan.id)},
          {"providerId", j(plan.providerId)},
          {"providerName", j(plan.providerName)},
          {"targetId", j(plan.targetId)},
          {"productId", j(plan.productId)},
          {"productName", j(plan.productName)},
          {"productModel", j(plan.productModel)},
          {"productArticle", j(plan.productArticle)},
          {"manufacturerName", j(plan.manufacturerName)},
          {"unitName", j(plan.unitName)},
          {"plannedQty", j(plan.plannedQty)},
          {"note", j(plan.note)}};
}

// An unset reason, creation time or cancellation time appears as null, while the ids and
// quantities appear as empty strings.
nlohmann::ordered_json render(const SupplyPlanSubstitution& s) {
  return {{"id", j(s.id)},
          {"substituteProductId", j(s.substituteProductId)},
          {"qtyPlanned", j(s.qtyPlanned)},
          {"qtySubstitute", j(s.qtySubstitute)},
          {"reason", j(s.reason)},
          {"createdAt", j(s.createdAt)},
          {"cancelledAt", j(s.cancelledAt)},
          {"documents", test::renderDocuments(s.documents)}};
}

// The entity keeps the substitution as a nested object, although the model writes the same data
// flat. Reusing the overload above keeps the nested part identical to a substitution rendered
// alone.
nlohmann::ordered_json render(const SupplyPlanSubstitutionView& v) {
  return {{"substitution", render(v.substitution)},
          {"substituteProductName", j(v.substituteProductName)},
          {"substituteProductModel", j(v.substituteProductModel)},
          {"userName", j(v.userName)}};
}

// Expected model form of the document from `addPlanDocument`; a change in that builder has to be
// repeated in this text and in the entity text below.
constexpr const char* kPlanDocumentJson =
    R"({"id":"doc-1","workspace_id":"","filename":"акт.pdf","content_type":"","size":12,"sha256":"",
        "uploaded_by":"","links":[]})";
constexpr const char* kPlanDocumentEntity =
    R"({"id":"doc-1","workspaceId":"","filename":"акт.pdf","contentType":"","size":12,"sha256":"","note":null,
        "uploadedBy":"","createdAt":null,"links":[]})";

// Works on a copy and replaces only the document markers. The `{T}` markers stay in the text for
// `test::expectJson`.
std::string withDocument(const std::string& text) {
  std::string out = text;
  for (const auto& [marker, value] : {std::pair<std::string, std::string>{"{DOC}", kPlanDocumentJson},
                                      std::pair<std::string, std::string>{"{DOCE}", kPlanDocumentEntity}}) {
    // Searching again from the same position is fine as long as a value does not contain its own
    // marker; otherwise the loop would not end.
    for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
      out.replace(at, marker.size(), value);
    }
  }
  return out;
}

// Holds conversions as functions, so they run when the loop reaches the row and not while the
// table is being built.
struct PlanCase {
  const char* name;
  std::function<nlohmann::ordered_json()> modelJson;
  std::function<nlohmann::ordered_json()> entity;
  std::string expectedModel;
  std::string expectedEntity;
};

using SupplyPlanModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(SupplyPlanModelsTest);

// Each row checks one message twice, once as model JSON and once as entity, because the two forms
// differ in key names, in fields and in how absence is written.
TEST_P(SupplyPlanModelsTest, RoundTripFromMessageToModelJsonAndEntity) {
  const auto plan = [](const zenmor::SupplyPlanFullMessage& m) { return SupplyPlanFullModel::fromProto(m); };
  const auto substitution = [](const zenmor::SubstitutionMessage& m) {
    return SubstitutionModel::fromProto(m);
  };
  const auto view = [](const zenmor::SubstitutionViewMessage& m) {
    return SubstitutionViewModel::fromProto(m);
  };
  // Local text for one second after the epoch. Kiritimati was 10 hours 40 minutes behind UTC in
  // 1970, so 00:00:01 becomes 13:20:01 on the previous day. A fixed present-day offset would give
  // the wrong date.
  const std::string epochPlusOne = pick<std::string>("1970-01-01T00:00:01.000", "1969-12-31T13:20:01.000");

  // The view rows show that the model JSON puts the substitution's keys first and the joined ones
  // after them, in a single object. A view without a substitution still writes those keys with
  // their defaults, and its entity holds an empty substitution rather than null. Unset dates and
  // optional texts are left out of the model JSON. `epochPlusOne` is spliced into the first row
  // because `{T}` stands for one moment only.
  const PlanCase cases[] = {
      {"plan, every field", [&] { return plan(fullSupplyPlan()).toJson(); },
       [&] { return render(plan(fullSupplyPlan()).toDomain()); },
       R"({"id":"plan-1","provider_id":"stock-p","provider_name":"Поставщик","target_id":"stock-t",
           "target_name":"Объект","product_id":"prod-1","product_name":"Кабель","product_model":"ВВГ 3x2.5",
           "product_article":"A-1","manufacturer_name":"Завод","unit_name":"м","planned_qty":"1500.250",
           "note":"срочно","created_at":"{T}","updated_at":")" +
           epochPlusOne + R"(","documents":[{DOC}]})",
       R"({"id":"plan-1","providerId":"stock-p","providerName":"Поставщик","targetId":"stock-t",
           "productId":"prod-1","productName":"Кабель","productModel":"ВВГ 3x2.5","productArticle":"A-1",
           "manufacturerName":"Завод","unitName":"м","plannedQty":"1500.250","note":"срочно"})"},
      {"plan, empty", [&] { return plan({}).toJson(); }, [&] { return render(plan({}).toDomain()); },
       R"({"id":"","provider_id":"","provider_name":"","target_id":"","target_name":"","product_id":"",
           "product_name":"","product_model":"","product_article":"","manufacturer_name":"","unit_name":"",
           "planned_qty":"","documents":[]})",
       R"({"id":"","providerId":"","providerName":"","targetId":"","productId":"","productName":"",
           "productModel":"","productArticle":"","manufacturerName":"","unitName":"","plannedQty":"","note":null})"},
      {"substitution, every field", [&] { return substitution(fullSubstitution()).toJson(); },
       [&] { return render(substitution(fullSubstitution()).toDomain()); },
       R"({"id":"sub-1","workspace_id":"ws-1","plan_id":"plan-1","substitute_product_id":"prod-2",
           "qty_planned":"10","qty_substitute":"12.5","operation_id":"op-1","reason":"нет в наличии",
           "user_id":"user-1","created_at":"{T}","cancelled_at":"{T}","documents":[{DOC}]})",
       R"({"id":"sub-1","substituteProductId":"prod-2","qtyPlanned":"10","qtySubstitute":"12.5",
           "reason":"нет в наличии","createdAt":"{T}","cancelledAt":"{T}","documents":[{DOCE}]})"},
      {"substitution, empty", [&] { return substitution({}).toJson(); },
       [&] { return render(substitution({}).toDomain()); },
       R"({"id":"","workspace_id":"","plan_id":"","substitute_product_id":"","qty_planned":"",
           "qty_substitute":"","user_id":"","documents":[]})",
       R"({"id":"","substituteProductId":"","qtyPlanned":"","qtySubstitute":"","reason":null,
           "createdAt":null,"cancelledAt":null,"documents":[]})"},
      {"view, every field: one flat object", [&] { return view(fullView()).toJson(); },
       [&] { return render(view(fullView()).toDomain()); },
       R"({"id":"sub-1","workspace_id":"ws-1","plan_id":"plan-1","substitute_product_id":"prod-2",
           "qty_planned":"10","qty_substitute":"12.5","operation_id":"op-1","reason":"нет в наличии",
           "user_id":"user-1","created_at":"{T}","cancelled_at":"{T}","documents":[{DOC}],
           "planned_product_id":"prod-1","planned_product_name":"Кабель","planned_product_model":"ВВГ",
           "substitute_product_name":"Провод","substitute_product_model":"ПВС","target_id":"stock-t",
           "target_name":"Объект","provider_id":"stock-p","provider_name":"Поставщик","user_name":"Иван",
           "document_count":3})",
       R"({"substitution":{"id":"sub-1","substituteProductId":"prod-2","qtyPlanned":"10","qtySubstitute":"12.5",
           "reason":"нет в наличии","createdAt":"{T}","cancelledAt":"{T}","documents":[{DOCE}]},
           "substituteProductName":"Провод","substituteProductModel":"ПВС","userName":"Иван"})"},
      {"view without its substitution", [&] { return view({}).toJson(); },
       [&] { return render(view({}).toDomain()); },
       R"({"id":"","workspace_id":"","plan_id":"","substitute_product_id":"","qty_planned":"",
           "qty_substitute":"","user_id":"","documents":[],"planned_product_id":"","planned_product_name":"",
           "planned_product_model":"","substitute_product_name":"","substitute_product_model":"","target_id":"",
           "target_name":"","provider_id":"","provider_name":"","user_name":"","document_count":0})",
       R"({"substitution":{"id":"","substituteProductId":"","qtyPlanned":"","qtySubstitute":"","reason":null,
           "createdAt":null,"cancelledAt":null,"documents":[]},
           "substituteProductName":"","substituteProductModel":"","userName":""})"},
  };
  const std::string local = pick<std::string>(test::kLocalUtc, test::kLocalKiritimati);
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Markers for documents are expanded first, so that the text given to `expectJson` is ordinary
    // JSON with time markers only inside strings.
    EXPECT_EQ(c.modelJson().dump(), test::expectJson(withDocument(c.expectedModel), local));
    EXPECT_EQ(c.entity().dump(), test::expectJson(withDocument(c.expectedEntity), local));
  }
}

// A substitution is cancelled when its message carries a nonzero cancellation time. A timestamp
// that is present but zero counts as absent, and a time before the epoch still counts as a
// cancellation.
TEST(SubstitutionModelTest, ActiveWhileNoCancellationTimeIsCarried) {
  struct PlanCase {
    const char* name;
    // Prepares the message for one row. Calling `mutable_cancelled_at()` alone is enough to make
    // the field present with zero seconds and zero nanoseconds.
    std::function<void(zenmor::SubstitutionMessage*)> cancel;
    // The last two rows sit right beside zero. 500 nanoseconds would vanish if the time were cut
    // to microseconds before the zero test, and -1 second plus 999999000 nanoseconds is -0.000001
    // seconds, so the sign must not matter either.
    bool cancelled;
  } cases[] = {
      {"field not carried", [](zenmor::SubstitutionMessage*) {}, false},
      {"zero timestamp", [](zenmor::SubstitutionMessage* m) { m->mutable_cancelled_at(); }, false},
      {"half a microsecond after the epoch",
       [](zenmor::SubstitutionMessage* m) { test::setTime(m->mutable_cancelled_at(), 0, 500); }, true},
      {"a microsecond before the epoch",
       [](zenmor::SubstitutionMessage* m) { test::setTime(m->mutable_cancelled_at(), -1, 999999000); }, true},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new message for each row, so a time set by one row cannot reach the next.
    zenmor::SubstitutionMessage message;
    c.cancel(&message);
    EXPECT_EQ(SubstitutionModel::fromProto(message).toDomain().cancelledAt.has_value(), c.cancelled);
  }
}

// Looks at the two paged replies in turn, then at an empty one. The totals are compared as text
// after the item array has been blanked out.
TEST(SupplyPlanListsTest, PagesKeepOrderTotalsAndWhatTheirResultsCarry) {
  zenmor::ListSupplyPlansPaginatedResponse plans;
  plans.add_plans()->set_id("a");
  plans.add_plans()->set_id("b");
  plans.set_total(3000000000);  // above 2^31 - 1
  plans.set_page(2);
  plans.set_limit(1000);
  // Consistent with 3000000000 / 1000, though the conversion is only expected to copy it.
  plans.set_total_pages(3000000);
  const auto plansDto = ListSupplyPlansPaginatedResponseDto::fromProto(plans);
  // Stops the test on a wrong count, because the next line reads the second item.
  ASSERT_EQ(plansDto.items.size(), 2);
  EXPECT_EQ(plansDto.items[1].id, QStringLiteral("b"));
  auto plansJson = plansDto.toJson();
  EXPECT_EQ(plansJson["plans"].size(), 2u);
  // The items are already counted; replacing them with null leaves just the paging numbers and
  // their key order to compare.
  plansJson["plans"] = nullptr;
  EXPECT_EQ(plansJson.dump(),
            R"({"plans":null,"total":3000000000,"page":2,"limit":1000,"total_pages":3000000})");

  zenmor::ListSubstitutionsPaginatedResponse substitutions;
  substitutions.add_substitutions()->mutable_substitution()->set_id("s1");
  substitutions.add_substitutions();  // no substitution inside
  substitutions.set_total(2);
  substitutions.set_page(1);
  substitutions.set_limit(100);
  substitutions.set_total_pages(1);
  const auto substitutionsDto = ListSubstitutionsPaginatedResponseDto::fromProto(substitutions);
  // Takes the page one step further, to the domain type, where each item must still hold its
  // nested substitution.
  const PaginatedSubstitutions page = substitutionsDto.toDomain();
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[0].substitution.id, QStringLiteral("s1"));
  // The item without a substitution keeps its place in the page and has an empty id. Dropping it
  // would make the page shorter than its total of 2.
  EXPECT_EQ(page.items[1].substitution.id, QString());
  auto json = substitutionsDto.toJson();
  EXPECT_EQ(json["substitutions"].size(), 2u);
  json["substitutions"] = nullptr;
  EXPECT_EQ(json.dump(), R"({"substitutions":null,"total":2,"page":1,"limit":100,"total_pages":1})");

  // An empty reply must give an empty list, written as `[]` and not as null, with all four numbers
  // present as 0.
  const auto empty = ListSubstitutionsPaginatedResponseDto::fromProto({});
  EXPECT_TRUE(empty.toDomain().items.isEmpty());
  EXPECT_EQ(empty.toJson().dump(), R"({"substitutions":[],"total":0,"page":0,"limit":0,"total_pages":0})");
}

}  // namespace
