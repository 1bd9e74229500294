/*
 * Checks that billing protobuf messages keep their values on the way through the models into JSON
 * and domain entities. Builder functions fill complete messages, and matching JSON constants state
 * what they must turn into; both are reused where a plan, balance or transaction sits inside a
 * larger reply. Most cases give expectRoundTrips a name, a message, the expected JSON and a check
 * on the entity. The recurring theme is presence: an optional field that was set to an empty or
 * zero value must stay distinct from one that was not set. List replies are compared directly at
 * the end.
 */
#include "data/models/billing_models.h"

#include <gtest/gtest.h>

#include "api/pb/billing.pb.h"
#include "support/round_trip.h"
#include "support/zoned_test.h"

namespace {

using test::expectLocal;
using test::kT1Micros;
using test::kT2Micros;

// The price is text with a space and a comma. It must come back as "1 990,00" in both the entity
// and the JSON, so nothing on the way may parse or reformat it. The description is empty but its
// key is still expected.
zenmor::BillingPlan fullPlan() {
  zenmor::BillingPlan plan;
  plan.set_id("pl-1");
  plan.set_name("Старт");
  plan.set_description("");
  plan.set_price("1 990,00");
  plan.set_period_days(30);
  plan.set_max_members(5);
  plan.set_is_active(true);
  test::setT1(plan.mutable_created_at());
  test::setT2(plan.mutable_updated_at());
  return plan;
}

// @T1@ and @T2@ mark the places of the times set by setT1 and setT2. Where this text is compared
// without expectRoundTrips, it has to pass through localJson() first. The keys must stand in the
// order the model writes them.
const std::string kFullPlanJson =
    R"({"id":"pl-1","name":"Старт","description":"","price":"1 990,00","period_days":30,"max_members":5,)"
    R"("is_active":true,"created_at":"@T1@","updated_at":"@T2@"})";

// A negative amount with a trailing zero, kept as text: a trip through a number could turn "-0.50"
// into -0.5. The same message is used alone and inside the payment check reply.
zenmor::WorkspaceBalanceMessage fullBalance() {
  zenmor::WorkspaceBalanceMessage balance;
  balance.set_workspace_id("ws-1");
  balance.set_amount("-0.50");
  test::setT1(balance.mutable_updated_at());
  return balance;
}

// The amounts "100", "100.00" and "1e2" are equal as numbers but differ as texts, so converting
// them to a number and back would change at least one and fail the comparison. The description is
// set to an empty string, which marks it as present.
zenmor::BalanceTransaction fullTransaction() {
  zenmor::BalanceTransaction t;
  t.set_id("tr-1");
  t.set_workspace_id("ws-1");
  t.set_type("topup");
  t.set_amount("100");
  t.set_balance_after("100.00");
  t.set_description("");
  t.set_reference_id("ref");
  t.set_user_id("u-1");
  t.set_email("a@b.ru");
  t.set_payment_id("pay-1");
  t.set_receipt("rc");
  t.set_currency("RUB");
  t.set_refund_id("rf-1");
  t.set_refund_amount("1e2");
  t.set_refund_status("done");
  t.set_refund_type("full");
  t.set_refund_email("c@d.ru");
  test::setT2(t.mutable_created_at());
  return t;
}

const std::string kFullTransactionJson =
    R"({"id":"tr-1","workspace_id":"ws-1","type":"topup","amount":"100","balance_after":"100.00",)"
    R"("description":"","reference_id":"ref","user_id":"u-1","email":"a@b.ru","payment_id":"pay-1",)"
    R"("receipt":"rc","currency":"RUB","refund_id":"rf-1","refund_amount":"1e2","refund_status":"done",)"
    R"("refund_type":"full","refund_email":"c@d.ru","created_at":"@T2@"})";
// These five keys are written even when the message is empty. The others in the full text above
// are left out when unset, while a description set to "" keeps its key.
const std::string kEmptyTransactionJson =
    R"({"id":"","workspace_id":"","type":"","amount":"","balance_after":""})";

using BillingModelsTest = test::ZonedTest;
// GoogleTest runs a TEST_P body only for the parameters of an instantiated suite, so the tests
// below depend on this line.
INSTANTIATE_ZONED_TEST_SUITE(BillingModelsTest);

TEST_P(BillingModelsTest, PlanRoundTrip) {
  // Setting the member limit to 0 still makes the field present, so "max_members":0 has to appear
  // in the JSON. In the empty case, where it was never set, the key is missing.
  zenmor::BillingPlan zeroMembers;
  zeroMembers.set_max_members(0);
  test::expectRoundTrips<BillingPlanModel, zenmor::BillingPlan>({
      {"every field", fullPlan(), kFullPlanJson,
       [](const BillingPlan& p) {
         EXPECT_EQ(p.id, "pl-1");
         EXPECT_EQ(p.name, QStringLiteral("Старт"));
         EXPECT_TRUE(p.description.isEmpty());
         EXPECT_EQ(p.price, "1 990,00");
         EXPECT_EQ(p.periodDays, 30);
         EXPECT_EQ(p.maxMembers, 5);
         EXPECT_TRUE(p.isActive);
         expectLocal(p.createdAt, kT1Micros);
       }},
      {"member limit 0 present", zeroMembers,
       R"({"id":"","name":"","description":"","price":"","max_members":0,"is_active":false})",
       [](const BillingPlan& p) {
         // An empty optional is not equal to 0, so this checks that the limit is present as well
         // as its value.
         EXPECT_EQ(p.maxMembers, 0);
         EXPECT_FALSE(p.periodDays.has_value());
       }},
      {"empty",
       {},
       R"({"id":"","name":"","description":"","price":"","is_active":false})",
       [](const BillingPlan& p) {
         EXPECT_FALSE(p.periodDays.has_value());
         EXPECT_FALSE(p.maxMembers.has_value());
         EXPECT_FALSE(p.createdAt.has_value());
       }},
  });
  // A plan wrapped in a reply must give the same JSON as the bare plan message.
  zenmor::PlanResponse reply;
  *reply.mutable_plan() = fullPlan();
  EXPECT_EQ(BillingPlanModel::fromProto(reply).toJson().dump(), test::localJson(kFullPlanJson));
}

// The start and expiry times differ, as do the creation and update times, so swapping the two
// within either pair changes the expected JSON.
TEST_P(BillingModelsTest, SubscriptionRoundTrip) {
  zenmor::Subscription full;
  full.set_id("s-1");
  full.set_workspace_id("ws-1");
  full.set_plan_id("pl-1");
  full.set_status("active");
  test::setT1(full.mutable_started_at());
  test::setT2(full.mutable_expires_at());
  full.set_auto_renew(true);
  test::setT1(full.mutable_created_at());
  test::setT2(full.mutable_updated_at());
  full.set_created_by("u-1");
  full.set_created_by_email("");
  test::expectRoundTrips<BillingSubscriptionModel, zenmor::Subscription>({
      {"every field, e-mail present and empty", full,
       R"({"id":"s-1","workspace_id":"ws-1","plan_id":"pl-1","status":"active","started_at":"@T1@",)"
       R"("expires_at":"@T2@","auto_renew":true,"created_at":"@T1@","updated_at":"@T2@","created_by":"u-1",)"
       R"("created_by_email":""})",
       [](const BillingSubscription& s) {
         EXPECT_EQ(s.planId, "pl-1");
         EXPECT_EQ(s.status, "active");
         expectLocal(s.startedAt, kT1Micros);
         expectLocal(s.expiresAt, kT2Micros);
         EXPECT_TRUE(s.autoRenew);
         // Passes only for an e-mail that is present and empty, since an optional without a value
         // never equals a QString. The empty case below expects no value at all.
         EXPECT_EQ(s.createdByEmail, QString());
       }},
      {"empty",
       {},
       R"({"id":"","workspace_id":"","plan_id":"","status":"","auto_renew":false})",
       [](const BillingSubscription& s) {
         EXPECT_FALSE(s.createdByEmail.has_value());
         EXPECT_FALSE(s.startedAt.has_value());
       }},
  });
}

TEST_P(BillingModelsTest, BalanceAndTransactionRoundTrip) {
  test::expectRoundTrips<WorkspaceBalanceModel, zenmor::WorkspaceBalanceMessage>({
      {"every field", fullBalance(), R"({"workspace_id":"ws-1","amount":"-0.50","updated_at":"@T1@"})",
       [](const WorkspaceBalance& b) { EXPECT_EQ(b.amount, "-0.50"); }},
      {"empty",
       {},
       R"({"workspace_id":"","amount":""})",
       [](const WorkspaceBalance& b) { EXPECT_TRUE(b.amount.isEmpty()); }},
  });
  test::expectRoundTrips<BalanceTransactionModel, zenmor::BalanceTransaction>({
      {"every field", fullTransaction(), kFullTransactionJson,
       [](const BalanceTransaction& t) {
         EXPECT_EQ(t.type, "topup");
         EXPECT_EQ(t.balanceAfter, "100.00");
         // As with the subscription's e-mail, present but empty is expected here, and no value in
         // the empty case.
         EXPECT_EQ(t.description, QString());
         EXPECT_EQ(t.paymentId, "pay-1");
         EXPECT_EQ(t.refundId, "rf-1");
         EXPECT_EQ(t.refundAmount, "1e2");
         EXPECT_EQ(t.refundStatus, "done");
         EXPECT_EQ(t.refundType, "full");
         EXPECT_EQ(t.refundEmail, "c@d.ru");
         expectLocal(t.createdAt, kT2Micros);
       }},
      {"empty",
       {},
       kEmptyTransactionJson,
       [](const BalanceTransaction& t) {
         EXPECT_FALSE(t.description.has_value());
         EXPECT_FALSE(t.refundId.has_value());
         EXPECT_FALSE(t.refundAmount.has_value());
         EXPECT_FALSE(t.refundStatus.has_value());
         EXPECT_FALSE(t.refundType.has_value());
         EXPECT_FALSE(t.refundEmail.has_value());
       }},
  });
}

// The first half covers creating a payment, the second checking one. In a created payment the
// currency is written even when empty, unlike in a transaction; the payer keys are left out when
// unset, but a payer name set to "" stays.
TEST_P(BillingModelsTest, YooKassaRoundTrips) {
  zenmor::CreateYooKassaPaymentResponse created;
  created.set_payment_id("pay-1");
  created.set_confirmation_token("ct-secret");
  created.set_status("pending");
  created.set_amount("500.00");
  created.set_currency("RUB");
  created.set_payer_type("legal");
  created.set_payer_display_name("");
  created.set_payer_inn("7707083893");
  test::expectRoundTrips<YooKassaCreatePaymentResultModel, zenmor::CreateYooKassaPaymentResponse>({
      {"every field", created,
       R"({"payment_id":"pay-1","confirmation_token":"ct-secret","status":"pending","amount":"500.00",)"
       R"("currency":"RUB","payer_type":"legal","payer_display_name":"","payer_inn":"7707083893"})",
       [](const YooKassaPaymentSession& s) {
         EXPECT_EQ(s.paymentId, "pay-1");
         EXPECT_EQ(s.confirmationToken, "ct-secret");
       }},
      {"empty",
       {},
       R"({"payment_id":"","confirmation_token":"","status":"","amount":"","currency":""})",
       [](const YooKassaPaymentSession& s) { EXPECT_TRUE(s.paymentId.isEmpty()); }},
  });

  // The reply nests a whole balance and a whole transaction, and the expected text is put together
  // from the same JSON constant the transaction test uses.
  zenmor::CheckYooKassaPaymentResponse credited;
  credited.set_status("succeeded");
  credited.set_balance_updated(true);
  *credited.mutable_balance() = fullBalance();
  *credited.mutable_transaction() = fullTransaction();
  // The flag does not depend on the nested message: balance_updated stays true while the entity
  // has no balance and the JSON has no balance key.
  zenmor::CheckYooKassaPaymentResponse withoutBalance;
  withoutBalance.set_balance_updated(true);
  test::expectRoundTrips<YooKassaCheckPaymentResultModel, zenmor::CheckYooKassaPaymentResponse>({
      {"every field", credited,
       R"({"status":"succeeded","balance_updated":true,)"
       R"("balance":{"workspace_id":"ws-1","amount":"-0.50","updated_at":"@T1@"},"transaction":)" +
           kFullTransactionJson + "}",
       [](const YooKassaCheckResult& r) {
         EXPECT_EQ(r.status, "succeeded");
         EXPECT_TRUE(r.balanceUpdated);
         // ASSERT leaves the lambda on failure, so the dereference below never touches an empty
         // optional.
         ASSERT_TRUE(r.balance.has_value());
         EXPECT_EQ(r.balance->amount, "-0.50");
       }},
      {"credited without a balance", withoutBalance, R"({"status":"","balance_updated":true})",
       [](const YooKassaCheckResult& r) { EXPECT_FALSE(r.balance.has_value()); }},
      {"empty",
       {},
       R"({"status":"","balance_updated":false})",
       [](const YooKassaCheckResult& r) { EXPECT_FALSE(r.balanceUpdated); }},
  });
}

// Plans and transactions carry paging keys after the list, while subscriptions are written as a
// bare list in an object. An empty reply still writes [] and, where there is paging, zeros.
TEST_P(BillingModelsTest, ListsKeepTheirShapes) {
  zenmor::ListPlansResponse plans;
  *plans.add_plans() = fullPlan();
  plans.set_total(1);
  plans.set_page(1);
  plans.set_limit(200);
  plans.set_total_pages(1);
  EXPECT_EQ(ListPlansResponseDto::fromProto(plans).toJson().dump(),
            test::localJson(R"({"plans":[)" + kFullPlanJson +
                            R"(],"total":1,"page":1,"limit":200,"total_pages":1})"));
  EXPECT_EQ(ListTransactionsResponseDto::fromProto({}).toJson().dump(),
            R"({"transactions":[],"total":0,"page":0,"limit":0,"total_pages":0})");

  zenmor::ListSubscriptionsResponse subscriptions;
  subscriptions.add_subscriptions()->set_plan_id("pl-1");
  subscriptions.add_subscriptions()->set_plan_id("pl-2");
  const auto dto = ListSubscriptionsResponseDto::fromProto(subscriptions);
  // The size is asserted first because reading index 1 of a shorter list would be out of range.
  ASSERT_EQ(dto.subscriptions.size(), 2);
  EXPECT_EQ(dto.subscriptions[1].planId, "pl-2");
  EXPECT_EQ(ListSubscriptionsResponseDto::fromProto({}).toJson().dump(), R"({"subscriptions":[]})");
}

}  // namespace
