/*
 * Checks that organisation messages, from the registry and from a workspace, pass through their
 * models into the expected JSON and entities, and that paged replies keep their JSON layout. Both
 * kinds share a large set of fields, so one template fills them, one JSON fragment describes them
 * and one pair of templates checks the entities. Each round trip is tried with every shared field
 * set and with an empty message, under both device zones.
 */
#include "data/models/org_models.h"

#include <gtest/gtest.h>

#include "api/pb/orgs.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "support/round_trip.h"
#include "support/zoned_test.h"

namespace {

using test::expectLocal;
using test::kT1Micros;
using test::kT2Micros;

// Sets the fields that the registry and the workspace messages share, every one non-empty.
template <typename Message>
void fillRegistryFields(Message& org) {
  // Fits both message types because they name these fields alike; what just one of them has, such
  // as source or alias, is set by the test itself. Paired times get the different values T1 and
  // T2, so swapping the two would show.
  org.set_inn("7707083893");
  org.set_ogrn("1027700132195");
  org.set_kpp("773601001");
  org.set_full_name("ПАО \"Ромашка\"");
  org.set_short_name("Ромашка");
  org.set_management_full_name("Иванов Иван Иванович");
  org.set_management_short_name("Иванов И. И.");
  org.set_management_post("Президент");
  test::setT1(org.mutable_registration_date());
  test::setT2(org.mutable_ogrn_date());
  org.set_address_full("г Москва");
  org.set_actual_address("Москва, 1");
  org.set_okved("64.19");
  org.set_okved_type("2014");
  org.set_okpo("1");
  org.set_okato("2");
  org.set_oktmo("3");
  org.set_okogu("4");
  org.set_okfs("5");
  org.set_branch_count(2);
  auto* branch = org.add_branches();
  branch->set_kpp("1");
  branch->set_address_full("Тверь");
  test::setT1(branch->mutable_created_at());
  test::setT2(branch->mutable_updated_at());
  // With just kpp set, the other fields of this branch must stay absent: its JSON is {"kpp":"2"},
  // without empty texts or null times.
  org.add_branches()->set_kpp("2");
  auto* account = org.add_bank_accounts();
  account->set_kpp("1");
  account->set_settlement_account("40702810");
  account->set_bank_name("Банк");
  account->set_bik("044525225");
  account->set_correspondent_account("30101810");
  test::setT1(account->mutable_created_at());
  test::setT2(account->mutable_updated_at());
  org.add_phones("+7 495 000-00-00");
  // An empty phone isn't filtered out; it stays in the list as an item of its own.
  org.add_phones("");
  org.add_emails("info@example.ru");
  test::setT1(org.mutable_created_at());
  test::setT2(org.mutable_updated_at());
}

// A fragment without braces that ends in a comma, so a key must follow wherever it is used. The
// organisation's own created_at and updated_at are left to the callers, because source, or alias,
// is_own and notes, come before them in the output. @T1@ and @T2@ mark times whose text depends on
// the zone.
const std::string kRegistryJson =
    R"("inn":"7707083893","ogrn":"1027700132195","kpp":"773601001","full_name":"ПАО \"Ромашка\"",)"
    R"("short_name":"Ромашка","management_full_name":"Иванов Иван Иванович",)"
    R"("management_short_name":"Иванов И. И.","management_post":"Президент",)"
    R"("registration_date":"@T1@","ogrn_date":"@T2@","address_full":"г Москва","actual_address":"Москва, 1",)"
    R"("okved":"64.19","okved_type":"2014","okpo":"1","okato":"2","oktmo":"3","okogu":"4","okfs":"5",)"
    R"("branch_count":2,"branches":[{"kpp":"1","address_full":"Тверь","created_at":"@T1@","updated_at":"@T2@"},)"
    R"({"kpp":"2"}],"bank_accounts":[{"kpp":"1","settlement_account":"40702810","bank_name":"Банк",)"
    R"("bik":"044525225","correspondent_account":"30101810","created_at":"@T1@","updated_at":"@T2@"}],)"
    R"("phones":["+7 495 000-00-00",""],"emails":["info@example.ru"],)";

// The entity fields that the registry and the workspace entities share.
template <typename Entity>
void expectRegistryFields(const Entity& org) {
  // Fields such as okved and okpo aren't compared here; the JSON of the round trip covers them.
  EXPECT_EQ(org.inn, "7707083893");
  EXPECT_EQ(org.ogrn, "1027700132195");
  EXPECT_EQ(org.kpp, "773601001");
  EXPECT_EQ(org.fullName, QStringLiteral("ПАО \"Ромашка\""));
  EXPECT_EQ(org.shortName, QStringLiteral("Ромашка"));
  EXPECT_EQ(org.managementPost, QStringLiteral("Президент"));
  expectLocal(org.registrationDate, kT1Micros);
  expectLocal(org.ogrnDate, kT2Micros);
  EXPECT_EQ(org.okfs, "5");
  EXPECT_EQ(org.branchCount, 2);
  // A failed ASSERT leaves just this helper, before the optional is dereferenced; the caller's
  // remaining checks still run.
  ASSERT_TRUE(org.branches.has_value());
  ASSERT_EQ(org.branches->size(), 2);
  EXPECT_EQ((*org.branches)[0].addressFull, QStringLiteral("Тверь"));
  expectLocal((*org.branches)[0].updatedAt, kT2Micros);
  EXPECT_FALSE((*org.branches)[1].addressFull.has_value());
  ASSERT_TRUE(org.bankAccounts.has_value());
  EXPECT_EQ((*org.bankAccounts)[0].bik, "044525225");
  EXPECT_EQ((*org.bankAccounts)[0].correspondentAccount, "30101810");
  EXPECT_EQ(org.phones, (QStringList{"+7 495 000-00-00", ""}));
  EXPECT_EQ(org.emails, QStringList{"info@example.ru"});
  expectLocal(org.createdAt, kT1Micros);
  expectLocal(org.updatedAt, kT2Micros);
}

template <typename Entity>
void expectNoRegistryFields(const Entity& org) {
  // There are two kinds of empty here: inn and fullName are plain texts and come back empty, while
  // the others are optional and have no value. An unset branchCount is therefore absent and not 0,
  // and a list without items is absent and not an empty list.
  EXPECT_TRUE(org.inn.isEmpty());
  EXPECT_TRUE(org.fullName.isEmpty());
  EXPECT_FALSE(org.kpp.has_value());
  EXPECT_FALSE(org.okfs.has_value());
  EXPECT_FALSE(org.registrationDate.has_value());
  EXPECT_FALSE(org.branchCount.has_value());
  EXPECT_FALSE(org.branches.has_value());
  EXPECT_FALSE(org.bankAccounts.has_value());
  EXPECT_FALSE(org.phones.has_value());
  EXPECT_FALSE(org.emails.has_value());
}

using OrgModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(OrgModelsTest);

TEST_P(OrgModelsTest, OrgRoundTrip) {
  zenmor::Org full;
  fillRegistryFields(full);
  full.set_source("db");
  // Each case holds a message, its expected JSON and a check on the entity. For an empty message
  // inn, ogrn and full_name are still written, while the optional keys are left out and not set to
  // null.
  test::expectRoundTrips<OrgModel, zenmor::Org>({
      {"every field", full, "{" + kRegistryJson + R"("source":"db","created_at":"@T1@","updated_at":"@T2@"})",
       [](const Org& org) {
         expectRegistryFields(org);
         EXPECT_EQ(org.source, "db");
       }},
      {"empty",
       {},
       R"({"inn":"","ogrn":"","full_name":""})",
       [](const Org& org) {
         expectNoRegistryFields(org);
         EXPECT_FALSE(org.source.has_value());
       }},
  });
}

TEST_P(OrgModelsTest, WsOrgRoundTrip) {
  zenmor::WsOrg full;
  full.set_id("wo-1");
  full.set_workspace_id("ws-1");
  fillRegistryFields(full);
  full.set_alias("Наши");
  full.set_is_own(true);
  full.set_notes("заметка");
  // Here id, workspace_id and is_own are also written when unset, so an empty message prints
  // is_own as false.
  test::expectRoundTrips<WsOrgModel, zenmor::WsOrg>({
      {"every field", full,
       R"({"id":"wo-1","workspace_id":"ws-1",)" + kRegistryJson +
           R"("alias":"Наши","is_own":true,"notes":"заметка","created_at":"@T1@","updated_at":"@T2@"})",
       [](const WsOrg& org) { expectRegistryFields(org); }},
      {"empty",
       {},
       R"({"id":"","workspace_id":"","inn":"","ogrn":"","full_name":"","is_own":false})",
       [](const WsOrg& org) { expectNoRegistryFields(org); }},
  });
  // The entity checks above cover just the shared fields, so isOwn and alias are read from the
  // model.
  const WsOrgModel model = WsOrgModel::fromProto(full);
  EXPECT_TRUE(model.isOwn);
  EXPECT_EQ(model.alias, QStringLiteral("Наши"));
}

TEST_P(OrgModelsTest, PagesKeepTheirShapes) {
  // The dumps are compared as text, so key order counts, and it differs between the DTOs: those
  // named Paginated write page and limit before total, while the search result and the ListWs
  // responses write total first.
  zenmor::OrgsListResponse orgs;
  orgs.add_orgs()->set_inn("1");
  orgs.set_total(5);
  orgs.set_page(2);
  orgs.set_limit(1);
  orgs.set_total_pages(5);
  EXPECT_EQ(
      OrgsListPaginatedDto::fromProto(orgs).toJson().dump(),
      R"({"orgs":[{"inn":"1","ogrn":"","full_name":""}],"page":2,"limit":1,"total":5,"total_pages":5})");

  zenmor::SearchOrgsResponse search;
  // Page, limit and page count are left unset here, yet they are written as 0.
  search.set_total(3);
  search.set_db_count(1);
  search.set_dadata_count(2);
  EXPECT_EQ(SearchOrgsResultDto::fromProto(search).toJson().dump(),
            R"({"orgs":[],"total":3,"page":0,"limit":0,"total_pages":0,"db_count":1,"dadata_count":2})");

  zenmor::ListWsBranchesResponse branches;
  branches.add_branches()->set_kpp("9");
  branches.set_total(1);
  branches.set_page(1);
  branches.set_limit(20);
  branches.set_total_pages(1);
  EXPECT_EQ(ListWsBranchesResponseDto::fromProto(branches).toJson().dump(),
            R"({"branches":[{"kpp":"9"}],"total":1,"page":1,"limit":20,"total_pages":1})");

  // In a page an empty list is written as [], whereas a list inside an organisation is left out
  // when it has no items.
  EXPECT_EQ(BankAccountsListPaginatedDto::fromProto({}).toJson().dump(),
            R"({"bank_accounts":[],"page":0,"limit":0,"total":0,"total_pages":0})");
  EXPECT_EQ(BranchesListPaginatedDto::fromProto({}).toJson().dump(),
            R"({"branches":[],"page":0,"limit":0,"total":0,"total_pages":0})");
  EXPECT_EQ(ListWsOrgsResponseDto::fromProto({}).toJson().dump(),
            R"({"orgs":[],"total":0,"page":0,"limit":0,"total_pages":0})");
  EXPECT_EQ(ListWsBankAccountsResponseDto::fromProto({}).toJson().dump(),
            R"({"bank_accounts":[],"total":0,"page":0,"limit":0,"total_pages":0})");
}

}  // namespace
