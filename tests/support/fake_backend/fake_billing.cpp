/*
 * Answers the billing calls of a fake backend from maps of workspaces, plans and payments held in
 * memory, and lets a test fill and read the same records directly. A call enters through answer,
 * which takes the method name from the path and runs the matching branch under the state's lock;
 * the test-side methods take that same lock themselves. Both routes meet in _book and _subscribe,
 * which expect it to be held already. Amounts arrive as text, become exact decimals, are checked
 * for size and go out with two places. A payment moves money only when it is checked after its
 * status became "succeeded".
 */
#include "fake_backend/fake_billing.h"

#include "api/pb/billing.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/workspaces.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_paging.h"
#include "fake_backend/fake_service_state.h"
#include "helpers/utils/decimal_text.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace test {
namespace {

// Ends with the slash, so that cutting it off a call's path leaves the bare method name, such as
// "TopUp".
const std::string billingPrefix = "/zenmor.BillingService/";

using decimal_text::Decimal;

// The digits the service's money columns hold: eighteen in all, two of them after the point.
constexpr int kMoneyWholeDigits = 16;
constexpr int kMoneyPlaces = 2;

// Looks at the size and the places of the number but not at its sign, so a negative balance passes
// by the same rule as a positive one.
bool fitsMoney(const Decimal& amount) {
  // The exponent is the power of ten the digits are scaled by: digits 99050 with exponent -2 have
  // 5 - 2 = 3 digits before the point. Digits 5 with exponent -2 would give -1, which counts as 0.
  // The size is cast to int first, because adding a negative exponent to an unsigned size would
  // wrap around.
  const int whole = std::max(0, static_cast<int>(amount.digits.size()) + amount.exponent);
  return amount.exponent >= -kMoneyPlaces && whole <= kMoneyWholeDigits;
}

// An amount of money as the service stores it: a decimal number of roubles with at most two places and
// at most sixteen digits before the point; none for a text that is no such number or does not fit.
std::optional<Decimal> amountOf(const std::string& text) {
  const std::optional<Decimal> amount = decimal_text::parse(QString::fromStdString(text));
  if (!amount || !fitsMoney(*amount)) return std::nullopt;
  return amount;
}

// A movement of a balance: a positive amount the balance can still hold once moved by it.
std::optional<Decimal> movementOf(const std::string& text, const Decimal& balance, bool down) {
  // The result carries the direction as its sign, ready to be added to the balance. The caller
  // must hold the lock from here until it books the change, or the balance tested here may no
  // longer be the one that is moved.
  const std::optional<Decimal> amount = amountOf(text);
  // A sign in the text is refused, so the direction comes from `down` alone.
  if (!amount || amount->negative || amount->isZero()) return std::nullopt;
  Decimal change = *amount;
  if (down) change.negative = true;
  // The sum is only tested here and then dropped; _book computes it again. With a balance of
  // 100.00, moving 30 down tests 70.00 and returns -30. Taking 130 down tests -30.00, which fits
  // too, since a balance may fall below zero.
  if (!fitsMoney(decimal_text::add(balance, change))) return std::nullopt;
  return change;
}

// Pads to the two places clients expect, so a balance of 990 goes out as "990.00".
std::string moneyText(const Decimal& amount) {
  return decimal_text::toFixed(amount, 2).toStdString();
}

// Zero keeps its sign, so that no negative zero comes about.
Decimal negated(Decimal amount) {
  if (!amount.isZero()) amount.negative = !amount.negative;
  return amount;
}

// The last argument names the request field the violation is reported on.
FakeReply invalidAmount() {
  return fakeBadRequest("Invalid amount", "Некорректная сумма", "amount");
}

// A plan's price is an amount of money as well, never below nothing (a free plan costs 0); the service
// keeps no plan priced with anything else.
bool validPrice(const std::string& text) {
  // Unlike movementOf, this lets zero pass.
  const std::optional<Decimal> price = amountOf(text);
  return price && !price->negative;
}

FakeReply invalidPrice() {
  return fakeBadRequest("Invalid price", "Некорректная цена", "price");
}

FakeReply planNotFound() {
  return FakeReply::serviceError({.code = 40400,
                                  .http = 404,
                                  .grpc = grpc::StatusCode::NOT_FOUND,
                                  .messageEn = "Plan not found",
                                  .messageRu = "Тариф не найден"});
}

// The plan catalogue is the administrators' own: root (bit 1) or admin (bit 2) of the fake's role list.
bool isPrivileged(const FakeModel& model, const FakeCaller& caller) {
  // A caller without an account in the model has no rights. The mask is 2 + 4 = 6, so an acl of 4
  // passes, while an acl of 8 or 1 gives 0 and is refused.
  const auto it = model.accounts.find(caller.userId);
  return it != model.accounts.end() && (it->second.acl & ((int64_t{1} << 1) | (int64_t{1} << 2))) != 0;
}

FakeReply notPrivileged() {
  return FakeReply::serviceError({.code = 40300,
                                  .http = 403,
                                  .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                  .messageEn = "Insufficient rights",
                                  .messageRu = "Недостаточно прав"});
}

// Shared by GetBalance, the payment check and writeDetail, so that a balance reads the same
// wherever it is sent.
void writeBalance(const std::string& workspaceId, const FakeBilling::Workspace& workspace,
                  zenmor::WorkspaceBalanceMessage* balance) {
  balance->set_workspace_id(workspaceId);
  balance->set_amount(moneyText(workspace.balance));
}

}  // namespace

// The plan is stored under its own id, as the other writers of _plans do; lookups go by the map
// key, while replies carry the id inside the message, so the two must agree.
FakeBilling::FakeBilling(FakeServiceState& state) : FakeArea(state) {
  zenmor::BillingPlan plan;
  plan.set_id(basicPlanId);
  plan.set_name("Базовый");
  plan.set_description("Один склад");
  plan.set_price("990.00");
  plan.set_period_days(30);
  plan.set_is_active(true);
  _plans[plan.id()] = plan;
}
FakeBilling::~FakeBilling() = default;

// The token waits until one payment creation takes it. Setting another before then replaces it,
// and an empty one brings back the generated tokens.
void FakeBilling::setNextConfirmationToken(const std::string& token) {
  state.locked([&](FakeModel&) { _nextConfirmationToken = token; });
}

// The text is kept as given and echoed by the payment check. Only "succeeded" does more: it makes
// the next check credit the payment, unless that has happened already.
void FakeBilling::setPaymentStatus(const std::string& paymentId, const std::string& status) {
  state.locked([&](FakeModel&) { _payments[paymentId].status = status; });
}

int FakeBilling::planCount() {
  return state.locked([&](FakeModel&) { return static_cast<int>(_plans.size()); });
}

std::string FakeBilling::balance(const std::string& workspaceId) {
  // Asking for the balance of an unknown workspace creates its record with a zero balance, and
  // from then on writeDetail writes a balance for it.
  return state.locked([&](FakeModel&) { return moneyText(_workspaces[workspaceId].balance); });
}

// Moves the balance and records the transaction in one step, so the two cannot drift apart. The
// caller holds the lock and has checked the amount, since nothing is refused here. The returned
// copy is what the replies carry.
zenmor::BalanceTransaction FakeBilling::_book(const std::string& workspaceId, const std::string& type,
                                              const Decimal& change, const std::string& description,
                                              const std::string& userId) {
  Workspace& workspace = _workspaces[workspaceId];
  // The balance has to move before balance_after is written below. From 100.00, a change of -30
  // gives amount "30.00" and balance_after "70.00".
  workspace.balance = decimal_text::add(workspace.balance, change);
  zenmor::BalanceTransaction transaction;
  transaction.set_id(FakeModel::newId());
  transaction.set_workspace_id(workspaceId);
  transaction.set_type(type);
  // The amount is recorded without its sign; the type tells the direction.
  transaction.set_amount(moneyText(change.negative ? negated(change) : change));
  transaction.set_balance_after(moneyText(workspace.balance));
  if (!description.empty()) transaction.set_description(description);
  if (!userId.empty()) transaction.set_user_id(userId);
  transaction.mutable_created_at()->set_seconds(nowSeconds());
  // Appending keeps the list oldest first, which ListTransactions relies on when it reads from the
  // end.
  workspace.transactions.push_back(transaction);
  return transaction;
}

void FakeBilling::book(const std::string& workspaceId, const std::string& amount,
                       const std::string& description) {
  // The sign of the text picks the direction here: "-30" books a "topdown" of 30.00. Zero is
  // accepted and booked as a "topup". Text that is no amount throws before the lock is taken,
  // leaving the records untouched.
  const std::optional<Decimal> change = amountOf(amount);
  if (!change) throw std::invalid_argument("fake billing: not an amount: " + amount);
  state.locked([&](FakeModel&) {
    // The empty user id leaves the transaction without one, as no caller stands behind it.
    _book(workspaceId, change->negative ? "topdown" : "topup", *change, description, {});
  });
}

// A plan whose id is already taken replaces the one stored under it. The price is stored as given,
// without the check that CreatePlan makes.
std::string FakeBilling::addPlan(zenmor::BillingPlan plan) {
  return state.locked([&](FakeModel&) {
    if (plan.id().empty()) plan.set_id(FakeModel::newId());
    _plans[plan.id()] = plan;
    return plan.id();
  });
}

// Sets no period, so a subscription to such a plan runs for the default 30 days.
std::string FakeBilling::addPlan(const std::string& name, const std::string& price,
                                 std::optional<int> maxMembers) {
  return state.locked([&](FakeModel&) {
    zenmor::BillingPlan plan;
    plan.set_id(FakeModel::newId());
    plan.set_name(name);
    plan.set_price(price);
    plan.set_is_active(true);
    if (maxMembers) plan.set_max_members(*maxMembers);
    _plans[plan.id()] = plan;
    return plan.id();
  });
}

// Needs the lock held by the caller. The plan need not exist; an unknown one counts as a plan
// without a period.
void FakeBilling::_subscribe(const std::string& workspaceId, const std::string& planId,
                             std::optional<int64_t> expiresAtSeconds) {
  Workspace& workspace = _workspaces[workspaceId];
  workspace.planId = planId;
  const auto plan = _plans.find(planId);
  // The period in seconds, multiplied in 64 bits: 30 days make 30 * 86400 = 2592000.
  const int64_t period =
      int64_t(plan != _plans.end() && plan->second.has_period_days() ? plan->second.period_days() : 30) *
      86400;
  // A subscription runs for its plan's period up to its end: one given an end (seeded history) began a
  // period before it, and never later than now.
  int64_t startedAt = nowSeconds();
  // Three cases: without a given end the subscription runs from now for one period; an end of 0
  // means it starts now and has no end; any other end sets the start one period earlier, capped at
  // now. For a 30-day plan, an end 10 days ahead gives a start 20 days ago, while an end 40 days
  // ahead gives a start of now.
  if (expiresAtSeconds) {
    workspace.expiresAtSeconds = *expiresAtSeconds;
    if (*expiresAtSeconds != 0) startedAt = std::min(startedAt, *expiresAtSeconds - period);
  } else {
    workspace.expiresAtSeconds = startedAt + period;
  }
  // The earlier subscription ends here; the new one is the active one.
  for (zenmor::Subscription& earlier : workspace.subscriptions) {
    // Has to run before the new subscription is appended, or that one would be cancelled too.
    if (earlier.status() == "active") earlier.set_status("cancelled");
  }
  zenmor::Subscription subscription;
  subscription.set_id(FakeModel::newId());
  subscription.set_workspace_id(workspaceId);
  subscription.set_plan_id(planId);
  subscription.set_status("active");
  subscription.mutable_started_at()->set_seconds(startedAt);
  // Left unset rather than sent as 0, which a client would read as an end in 1970.
  if (workspace.expiresAtSeconds != 0)
    subscription.mutable_expires_at()->set_seconds(workspace.expiresAtSeconds);
  workspace.subscriptions.push_back(subscription);
}

void FakeBilling::subscribe(const std::string& workspaceId, const std::string& planId,
                            std::optional<int64_t> expiresAtSeconds) {
  state.locked([&](FakeModel&) { _subscribe(workspaceId, planId, expiresAtSeconds); });
}

void FakeBilling::writeDetail(const std::string& workspaceId, zenmor::WorkspaceDetail* detail) {
  state.locked([&](FakeModel&) {
    // Uses find rather than the index operator, so that listing workspaces creates no billing
    // records; an unknown workspace leaves the detail untouched.
    const auto it = _workspaces.find(workspaceId);
    if (it == _workspaces.end()) return;
    const Workspace& workspace = it->second;
    writeBalance(workspaceId, workspace, detail->mutable_balance());
    if (workspace.planId.empty()) return;
    zenmor::Subscription* subscription = detail->mutable_subscription();
    subscription->set_workspace_id(workspaceId);
    subscription->set_plan_id(workspace.planId);
    subscription->set_status("active");
    subscription->set_auto_renew(workspace.autoRenew);
    // The last entry is the current subscription, because _subscribe appends.
    if (!workspace.subscriptions.empty())
      *subscription->mutable_started_at() = workspace.subscriptions.back().started_at();
    if (workspace.expiresAtSeconds != 0)
      subscription->mutable_expires_at()->set_seconds(workspace.expiresAtSeconds);
    // A plan that was deleted or never known is left out, while the subscription still names its
    // id.
    if (const auto plan = _plans.find(workspace.planId); plan != _plans.end())
      *detail->mutable_plan() = plan->second;
  });
}

// Yields none when there is no caller, when the path belongs to another service or when no branch
// knows the method. Each call runs wholly under one lock, so a check and the booking that follows
// it see the same balance.
std::optional<FakeReply> FakeBilling::answer(const FakeCall& call, const FakeCaller* caller) {
  if (!caller || call.path.rfind(billingPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(billingPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    // Hides the member of the same name: inside the branches `book` goes to _book, which needs the
    // lock already held, and stamps the transaction with the caller's id.
    const auto book = [&](const std::string& workspaceId, const std::string& type, const Decimal& change,
                          const std::string& description) {
      return _book(workspaceId, type, change, description, caller->userId);
    };
    const auto transactionReply = [](const zenmor::BalanceTransaction& transaction) {
      zenmor::BalanceTransactionResponse response;
      *response.mutable_transaction() = transaction;
      return FakeReply::message(response);
    };
    // The plan batches: each known id is changed and counted, each unknown one gets an error text.
    const auto batch = [&](const auto& change) {
      // `change` gets the iterator of each plan found. An id listed twice is handled and counted
      // twice.
      zenmor::BatchResponse response;
      for (const std::string& id : call.requestAs<zenmor::UUIDArrayRequest>().ids()) {
        const auto it = _plans.find(id);
        if (it == _plans.end()) {
          response.add_errors("plan " + id + ": not found");
          continue;
        }
        change(it);
        response.set_count(response.count() + 1);
      }
      return FakeReply::message(response);
    };
    const auto setActive = [&](const std::string& id, bool active) -> FakeReply {
      // An unknown id changes nothing and gets the same success reply as a known one.
      if (const auto it = _plans.find(id); it != _plans.end()) it->second.set_is_active(active);
      return fakeMessageReply(active ? "Plan activated" : "Plan deactivated");
    };

    if (method == "Subscribe") {
      const auto& request = call.requestAs<zenmor::SubscribeRequest>();
      _subscribe(request.workspace_id(), request.plan_id(), std::nullopt);
      zenmor::SubscriptionResponse response;
      zenmor::Subscription* subscription = response.mutable_subscription();
      subscription->set_workspace_id(request.workspace_id());
      subscription->set_plan_id(request.plan_id());
      subscription->set_status("active");
      // Read back from the record _subscribe has just written, so the reply matches what is
      // stored. No end was passed in, so the value is now plus the period.
      subscription->mutable_expires_at()->set_seconds(_workspaces[request.workspace_id()].expiresAtSeconds);
      return FakeReply::message(response);
    }
    if (method == "ListSubscriptions") {
      const std::string& workspaceId = call.requestAs<zenmor::ListSubscriptionsRequest>().workspace_id();
      zenmor::ListSubscriptionsResponse response;
      const auto& all = _workspaces[workspaceId].subscriptions;
      for (auto it = all.rbegin(); it != all.rend(); ++it) *response.add_subscriptions() = *it;
      return FakeReply::message(response);
    }
    if (method == "EnableAutoRenew" || method == "DisableAutoRenew") {
      Workspace& workspace = _workspaces[call.requestAs<zenmor::AutoRenewRequest>().workspace_id()];
      workspace.autoRenew = method == "EnableAutoRenew";
      // The flag is kept in two places: writeDetail reads the workspace's, ListSubscriptions sends
      // the one on the subscription itself. Both must change together.
      if (!workspace.subscriptions.empty())
        workspace.subscriptions.back().set_auto_renew(workspace.autoRenew);
      return fakeMessageReply(workspace.autoRenew ? "Auto-renewal enabled" : "Auto-renewal disabled");
    }
    if (method == "GetBalance") {
      const std::string& workspaceId = call.requestAs<zenmor::GetBalanceRequest>().workspace_id();
      zenmor::WorkspaceBalanceResponse response;
      writeBalance(workspaceId, _workspaces[workspaceId], response.mutable_balance());
      return FakeReply::message(response);
    }
    // A movement of the balance takes a positive amount of roubles and kopecks that the balance holds
    // once moved; anything else is refused as bad input and books nothing.
    if (method == "TopUp") {
      const auto& request = call.requestAs<zenmor::TopUpRequest>();
      const std::optional<Decimal> change =
          movementOf(request.amount(), _workspaces[request.workspace_id()].balance, false);
      if (!change) return invalidAmount();
      return transactionReply(book(request.workspace_id(), "topup", *change, request.description()));
    }
    if (method == "TopDown") {
      const auto& request = call.requestAs<zenmor::TopDownRequest>();
      // The change comes back negative; _book adds it to the balance and records its size without
      // the sign.
      const std::optional<Decimal> change =
          movementOf(request.amount(), _workspaces[request.workspace_id()].balance, true);
      if (!change) return invalidAmount();
      return transactionReply(book(request.workspace_id(), "topdown", *change, request.description()));
    }
    if (method == "ListTransactions") {
      const auto& request = call.requestAs<zenmor::ListTransactionsRequest>();
      const auto& all = _workspaces[request.workspace_id()].transactions;
      // A missing limit or page arrives as 0 and is raised to 1, which also keeps the division for
      // the page count away from zero.
      const int limit = std::max(1, request.limit());
      const int page = std::max(1, request.page());
      zenmor::ListTransactionsResponse response;
      // `i` counts from the newest. With 5 transactions, limit 2 and page 2, it takes 2 and 3,
      // which are the entries at index 2 and 1. A page past the end comes back empty, with the
      // totals still filled in.
      for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
           i < all.size() && response.transactions_size() < limit; ++i) {
        *response.add_transactions() = all[all.size() - 1 - i];
      }
      response.set_total(static_cast<int64_t>(all.size()));
      response.set_page(page);
      response.set_limit(limit);
      // Division rounded up: 5 transactions at 2 a page give (5 + 2 - 1) / 2 = 3 pages, and none
      // give 0.
      response.set_total_pages(static_cast<int>((all.size() + static_cast<std::size_t>(limit) - 1) /
                                                static_cast<std::size_t>(limit)));
      return FakeReply::message(response);
    }
    if (method == "GetPlan") {
      const auto it = _plans.find(call.requestAs<zenmor::GetPlanRequest>().id());
      if (it == _plans.end()) return planNotFound();
      zenmor::PlanResponse response;
      *response.mutable_plan() = it->second;
      return FakeReply::message(response);
    }
    if (method == "ListPlans") {
      // Searched in name and description, ignoring case; by name.
      const auto& request = call.requestAs<zenmor::ListPlansRequest>();
      // Pointers into the map spare copying each plan; they hold because the lock is kept until
      // the reply is built.
      std::vector<const zenmor::BillingPlan*> found;
      for (const auto& [id, plan] : _plans) {
        if (request.search().empty() || containsFolded(plan.name(), request.search()) ||
            containsFolded(plan.description(), request.search()))
          found.push_back(&plan);
      }
      // The map yields plans in order of id and the sort is stable, so plans with equal names keep
      // that order and pages stay the same from call to call.
      std::stable_sort(found.begin(), found.end(),
                       [](const auto* a, const auto* b) { return a->name() < b->name(); });
      return FakeReply::message(fakePage<zenmor::ListPlansResponse>(
          found, request.page(), request.limit(),
          [](const zenmor::BillingPlan* plan, zenmor::ListPlansResponse& response) {
            *response.add_plans() = *plan;
          }));
    }
    // Changing the catalogue needs the administrators' rights.
    static const std::set<std::string> planChanges = {
        "CreatePlan", "UpdatePlan",        "ActivatePlan",        "DeActivatePlan",
        "DeletePlan", "ActivatePlanBatch", "DeActivatePlanBatch", "DeletePlanBatch"};
    // Stands before all the branches that change plans; a new one must be added to the set and
    // placed below this line to be guarded. The reading calls have returned above and need no such
    // rights.
    if (planChanges.count(method) && !isPrivileged(model, *caller)) return notPrivileged();
    if (method == "CreatePlan") {
      const auto& request = call.requestAs<zenmor::CreatePlanRequest>();
      if (!validPrice(request.price())) return invalidPrice();
      zenmor::BillingPlan plan;
      plan.set_id(FakeModel::newId());
      plan.set_name(request.name());
      plan.set_description(request.description());
      plan.set_price(request.price());
      // 0 means not given, and the field stays unset, so that _subscribe sees no period and takes
      // its default.
      if (request.period_days()) plan.set_period_days(request.period_days());
      if (request.max_members()) plan.set_max_members(request.max_members());
      plan.set_is_active(true);
      plan.mutable_created_at()->set_seconds(nowSeconds());
      _plans[plan.id()] = plan;
      return fakeMessageReply("Plan created");
    }
    if (method == "UpdatePlan") {
      const auto& request = call.requestAs<zenmor::UpdatePlanRequest>();
      // Checked before the plan is looked up, so a bad price is refused even for an unknown id.
      if (!validPrice(request.price())) return invalidPrice();
      const auto it = _plans.find(request.id());
      if (it == _plans.end()) return fakeMessageReply("Plan updated");  // passed over, as the others do
      zenmor::BillingPlan& plan = it->second;
      // The request replaces these fields as a whole: an empty name or description overwrites the
      // old one, and a 0 below clears the period or the member limit. Subscriptions already made
      // keep their end, since the period is read when subscribing.
      plan.set_name(request.name());
      plan.set_description(request.description());
      plan.set_price(request.price());
      if (request.period_days()) {
        plan.set_period_days(request.period_days());
      } else {
        plan.clear_period_days();
      }
      if (request.max_members()) {
        plan.set_max_members(request.max_members());
      } else {
        plan.clear_max_members();
      }
      plan.mutable_updated_at()->set_seconds(nowSeconds());
      return fakeMessageReply("Plan updated");
    }
    if (method == "ActivatePlan") return setActive(call.requestAs<zenmor::ActivatePlanRequest>().id(), true);
    if (method == "DeActivatePlan")
      return setActive(call.requestAs<zenmor::DeActivatePlanRequest>().id(), false);
    if (method == "DeletePlan") {
      // Workspaces subscribed to the plan keep its id and their subscription.
      _plans.erase(call.requestAs<zenmor::DeletePlanRequest>().id());
      return fakeMessageReply("Plan deleted");
    }
    if (method == "ActivatePlanBatch") return batch([](auto it) { it->second.set_is_active(true); });
    if (method == "DeActivatePlanBatch") return batch([](auto it) { it->second.set_is_active(false); });
    if (method == "DeletePlanBatch") {
      std::vector<std::string> deleted;
      // The ids are gathered first and erased after the batch, so an id listed twice is found both
      // times: two mentions of one plan give a count of 2 and no error, and the second erase does
      // nothing.
      FakeReply reply = batch([&](auto it) { deleted.push_back(it->first); });
      for (const std::string& id : deleted) _plans.erase(id);
      return reply;
    }
    if (method == "CreateYooKassaPayment") {
      const auto& request = call.requestAs<zenmor::CreateYooKassaPaymentRequest>();
      // Only tests that the amount could be credited to the balance as it stands now; nothing is
      // booked until the payment is checked as "succeeded".
      if (!movementOf(request.amount(), _workspaces[request.workspace_id()].balance, false))
        return invalidAmount();
      const std::string id = FakeModel::newId();
      _payments[id] = Payment{.workspaceId = request.workspace_id(), .amount = request.amount()};
      zenmor::CreateYooKassaPaymentResponse response;
      response.set_payment_id(id);
      // The exchange empties the stored token as it is used, so the payment after this one gets
      // "ct-" and its own id again.
      response.set_confirmation_token(
          _nextConfirmationToken.empty() ? "ct-" + id : std::exchange(_nextConfirmationToken, {}));
      response.set_status("pending");
      response.set_amount(request.amount());
      response.set_currency("RUB");
      if (!request.payer_type().empty()) response.set_payer_type(request.payer_type());
      return FakeReply::message(response);
    }
    if (method == "CheckYooKassaPayment") {
      const auto& request = call.requestAs<zenmor::CheckYooKassaPaymentRequest>();
      auto it = _payments.find(request.payment_id());
      // An unknown payment is stored as pending with amount "0", so that a status set for it later
      // is found by the next check.
      if (it == _payments.end())
        it = _payments.emplace(request.payment_id(), Payment{request.workspace_id(), "0"}).first;
      Payment& payment = it->second;
      zenmor::CheckYooKassaPaymentResponse response;
      response.set_status(payment.status);
      if (payment.status == "succeeded") {
        // Credits once however often the client polls: later checks still report the updated
        // balance but carry no transaction. The money goes to the workspace stored with the
        // payment, not to the one named in this request.
        if (!payment.credited) {
          payment.credited = true;
          *response.mutable_transaction() =
              book(payment.workspaceId, "topup", amountOf(payment.amount).value_or(Decimal{}), "");
        }
        response.set_balance_updated(true);
        writeBalance(payment.workspaceId, _workspaces[payment.workspaceId], response.mutable_balance());
      }
      return FakeReply::message(response);
    }
    return std::nullopt;
  });
}

}  // namespace test
