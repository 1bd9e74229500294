#include "fake_backend/fake_billing.h"

#include "api/pb/billing.pb.h"
#include "api/pb/common.pb.h"
#include "api/pb/workspaces.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_paging.h"
#include "fake_backend/fake_service_state.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace test {
namespace {

const std::string billingPrefix = "/zenmor.BillingService/";

// "100.50" → 10050; digits past the second place are dropped.
long long centsOf(const std::string& amount) {
  const bool negative = !amount.empty() && amount[0] == '-';
  const std::string digits = negative ? amount.substr(1) : amount;
  const auto dot = digits.find('.');
  const long long whole = std::atoll(digits.substr(0, dot).c_str());
  std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  fraction = (fraction + "00").substr(0, 2);
  const long long cents = whole * 100 + std::atoll(fraction.c_str());
  return negative ? -cents : cents;
}

std::string textOf(long long cents) {
  char text[32];
  const long long magnitude = cents < 0 ? -cents : cents;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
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

void writeBalance(const std::string& workspaceId, const FakeBilling::Workspace& workspace,
                  zenmor::WorkspaceBalanceMessage* balance) {
  balance->set_workspace_id(workspaceId);
  balance->set_amount(textOf(workspace.cents));
}

}  // namespace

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

void FakeBilling::setNextConfirmationToken(const std::string& token) {
  state.locked([&](FakeModel&) { _nextConfirmationToken = token; });
}

void FakeBilling::setPaymentStatus(const std::string& paymentId, const std::string& status) {
  state.locked([&](FakeModel&) { _payments[paymentId].status = status; });
}

std::string FakeBilling::balance(const std::string& workspaceId) {
  return state.locked([&](FakeModel&) { return textOf(_workspaces[workspaceId].cents); });
}

zenmor::BalanceTransaction FakeBilling::_book(const std::string& workspaceId, const std::string& type,
                                              long long cents, const std::string& description,
                                              const std::string& userId) {
  Workspace& workspace = _workspaces[workspaceId];
  workspace.cents += cents;
  zenmor::BalanceTransaction transaction;
  transaction.set_id(FakeModel::newId());
  transaction.set_workspace_id(workspaceId);
  transaction.set_type(type);
  transaction.set_amount(textOf(cents < 0 ? -cents : cents));
  transaction.set_balance_after(textOf(workspace.cents));
  if (!description.empty()) transaction.set_description(description);
  if (!userId.empty()) transaction.set_user_id(userId);
  transaction.mutable_created_at()->set_seconds(nowSeconds());
  workspace.transactions.push_back(transaction);
  return transaction;
}

void FakeBilling::book(const std::string& workspaceId, const std::string& amount,
                       const std::string& description) {
  state.locked([&](FakeModel&) {
    const long long cents = centsOf(amount);
    _book(workspaceId, cents < 0 ? "topdown" : "topup", cents, description, {});
  });
}

std::string FakeBilling::addPlan(zenmor::BillingPlan plan) {
  return state.locked([&](FakeModel&) {
    if (plan.id().empty()) plan.set_id(FakeModel::newId());
    _plans[plan.id()] = plan;
    return plan.id();
  });
}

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

void FakeBilling::_subscribe(const std::string& workspaceId, const std::string& planId,
                             std::optional<int64_t> expiresAtSeconds) {
  Workspace& workspace = _workspaces[workspaceId];
  workspace.planId = planId;
  if (expiresAtSeconds) {
    workspace.expiresAtSeconds = *expiresAtSeconds;
  } else {
    const auto plan = _plans.find(planId);
    const int days = plan != _plans.end() && plan->second.has_period_days() ? plan->second.period_days() : 30;
    workspace.expiresAtSeconds = nowSeconds() + int64_t(days) * 86400;
  }
  // The earlier subscription ends here; the new one is the active one.
  for (zenmor::Subscription& earlier : workspace.subscriptions) {
    if (earlier.status() == "active") earlier.set_status("cancelled");
  }
  zenmor::Subscription subscription;
  subscription.set_id(FakeModel::newId());
  subscription.set_workspace_id(workspaceId);
  subscription.set_plan_id(planId);
  subscription.set_status("active");
  subscription.mutable_started_at()->set_seconds(nowSeconds());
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
    if (!workspace.subscriptions.empty())
      *subscription->mutable_started_at() = workspace.subscriptions.back().started_at();
    if (workspace.expiresAtSeconds != 0)
      subscription->mutable_expires_at()->set_seconds(workspace.expiresAtSeconds);
    if (const auto plan = _plans.find(workspace.planId); plan != _plans.end())
      *detail->mutable_plan() = plan->second;
  });
}

std::optional<FakeReply> FakeBilling::answer(const FakeCall& call, const FakeCaller* caller) {
  if (!caller || call.path.rfind(billingPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(billingPrefix.size());
  return state.locked([&](FakeModel& model) -> std::optional<FakeReply> {
    const auto book = [&](const std::string& workspaceId, const std::string& type, long long cents,
                          const std::string& description) {
      return _book(workspaceId, type, cents, description, caller->userId);
    };
    const auto transactionReply = [](const zenmor::BalanceTransaction& transaction) {
      zenmor::BalanceTransactionResponse response;
      *response.mutable_transaction() = transaction;
      return FakeReply::message(response);
    };
    // The plan batches: each known id is changed and counted, each unknown one gets an error text.
    const auto batch = [&](const auto& change) {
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
    if (method == "TopUp") {
      const auto& request = call.requestAs<zenmor::TopUpRequest>();
      return transactionReply(
          book(request.workspace_id(), "topup", centsOf(request.amount()), request.description()));
    }
    if (method == "TopDown") {
      const auto& request = call.requestAs<zenmor::TopDownRequest>();
      return transactionReply(
          book(request.workspace_id(), "topdown", -centsOf(request.amount()), request.description()));
    }
    if (method == "ListTransactions") {
      const auto& request = call.requestAs<zenmor::ListTransactionsRequest>();
      const auto& all = _workspaces[request.workspace_id()].transactions;
      const int limit = std::max(1, request.limit());
      const int page = std::max(1, request.page());
      zenmor::ListTransactionsResponse response;
      for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
           i < all.size() && response.transactions_size() < limit; ++i) {
        *response.add_transactions() = all[all.size() - 1 - i];
      }
      response.set_total(static_cast<int64_t>(all.size()));
      response.set_page(page);
      response.set_limit(limit);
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
      std::vector<const zenmor::BillingPlan*> found;
      for (const auto& [id, plan] : _plans) {
        if (request.search().empty() || containsFolded(plan.name(), request.search()) ||
            containsFolded(plan.description(), request.search()))
          found.push_back(&plan);
      }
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
    if (planChanges.count(method) && !isPrivileged(model, *caller)) return notPrivileged();
    if (method == "CreatePlan") {
      const auto& request = call.requestAs<zenmor::CreatePlanRequest>();
      zenmor::BillingPlan plan;
      plan.set_id(FakeModel::newId());
      plan.set_name(request.name());
      plan.set_description(request.description());
      plan.set_price(request.price());
      if (request.period_days()) plan.set_period_days(request.period_days());
      if (request.max_members()) plan.set_max_members(request.max_members());
      plan.set_is_active(true);
      plan.mutable_created_at()->set_seconds(nowSeconds());
      _plans[plan.id()] = plan;
      return fakeMessageReply("Plan created");
    }
    if (method == "UpdatePlan") {
      const auto& request = call.requestAs<zenmor::UpdatePlanRequest>();
      const auto it = _plans.find(request.id());
      if (it == _plans.end()) return fakeMessageReply("Plan updated");  // passed over, as the others do
      zenmor::BillingPlan& plan = it->second;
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
      _plans.erase(call.requestAs<zenmor::DeletePlanRequest>().id());
      return fakeMessageReply("Plan deleted");
    }
    if (method == "ActivatePlanBatch") return batch([](auto it) { it->second.set_is_active(true); });
    if (method == "DeActivatePlanBatch") return batch([](auto it) { it->second.set_is_active(false); });
    if (method == "DeletePlanBatch") {
      std::vector<std::string> deleted;
      FakeReply reply = batch([&](auto it) { deleted.push_back(it->first); });
      for (const std::string& id : deleted) _plans.erase(id);
      return reply;
    }
    if (method == "CreateYooKassaPayment") {
      const auto& request = call.requestAs<zenmor::CreateYooKassaPaymentRequest>();
      const std::string id = FakeModel::newId();
      _payments[id] = Payment{.workspaceId = request.workspace_id(), .amount = request.amount()};
      zenmor::CreateYooKassaPaymentResponse response;
      response.set_payment_id(id);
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
      if (it == _payments.end())
        it = _payments.emplace(request.payment_id(), Payment{request.workspace_id(), "0"}).first;
      Payment& payment = it->second;
      zenmor::CheckYooKassaPaymentResponse response;
      response.set_status(payment.status);
      if (payment.status == "succeeded") {
        if (!payment.credited) {
          payment.credited = true;
          *response.mutable_transaction() = book(payment.workspaceId, "topup", centsOf(payment.amount), "");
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
