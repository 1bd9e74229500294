#include "data/models/billing_models.h"

#include <algorithm>

#include "api/pb/billing.pb.h"
#include "data/models/model_json.h"

// Fields with a has_ accessor are passed along with it, because protobuf's getter returns a
// default for an unset field: without the flag, an unset period_days would look like 0.
BillingPlanModel BillingPlanModel::fromProto(const zenmor::BillingPlan& plan) {
  return {
      .id = textOf(plan.id()),
      .name = textOf(plan.name()),
      .description = textOf(plan.description()),
      .price = textOf(plan.price()),
      .periodDays = presentInteger(plan.has_period_days(), plan.period_days()),
      .maxMembers = presentInteger(plan.has_max_members(), plan.max_members()),
      .isActive = plan.is_active(),
      .createdAt = tsToDate(plan.created_at()),
      .updatedAt = tsToDate(plan.updated_at()),
  };
}

// Protobuf returns a default instance when the plan is unset, so such a reply yields a model built
// from default values, not an error.
BillingPlanModel BillingPlanModel::fromProto(const zenmor::PlanResponse& reply) {
  return fromProto(reply.plan());
}

// The keys follow the order of these calls, so moving a line changes the text of the JSON.
nlohmann::ordered_json BillingPlanModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("name", name)
      .text("description", description)
      .text("price", price)
      .integer("period_days", periodDays)
      .integer("max_members", maxMembers)
      .flag("is_active", isActive)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

// Filled by position: id, name, description and price are all strings, so a changed order here or
// in the entity would still compile and mix them up.
BillingPlan BillingPlanModel::toDomain() const {
  return {id, name, description, price, periodDays, maxMembers, isActive, createdAt};
}

// created_by and created_by_email are tracked separately, so one can be present without the other.
BillingSubscriptionModel BillingSubscriptionModel::fromProto(const zenmor::Subscription& subscription) {
  return {
      .id = textOf(subscription.id()),
      .workspaceId = textOf(subscription.workspace_id()),
      .planId = textOf(subscription.plan_id()),
      .status = textOf(subscription.status()),
      .startedAt = tsToDate(subscription.started_at()),
      .expiresAt = tsToDate(subscription.expires_at()),
      .autoRenew = subscription.auto_renew(),
      .createdAt = tsToDate(subscription.created_at()),
      .updatedAt = tsToDate(subscription.updated_at()),
      .createdBy = presentText(subscription.has_created_by(), subscription.created_by()),
      .createdByEmail = presentText(subscription.has_created_by_email(), subscription.created_by_email()),
  };
}

// As with plans, an unset subscription is read as a default message.
BillingSubscriptionModel BillingSubscriptionModel::fromProto(const zenmor::SubscriptionResponse& reply) {
  return fromProto(reply.subscription());
}

nlohmann::ordered_json BillingSubscriptionModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("plan_id", planId)
      .text("status", status)
      .date("started_at", startedAt)
      .date("expires_at", expiresAt)
      .flag("auto_renew", autoRenew)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .text("created_by", createdBy)
      .text("created_by_email", createdByEmail)
      .take();
}

// Positional again: startedAt and expiresAt share a type, so exchanging them would pass the
// compiler.
BillingSubscription BillingSubscriptionModel::toDomain() const {
  return {planId, status, startedAt, expiresAt, autoRenew, createdByEmail};
}

// The amount stays text and is never parsed to a floating-point number, so no rounding can creep
// in.
WorkspaceBalanceModel WorkspaceBalanceModel::fromProto(const zenmor::WorkspaceBalanceMessage& balance) {
  return {textOf(balance.workspace_id()), textOf(balance.amount()), tsToDate(balance.updated_at())};
}

WorkspaceBalanceModel WorkspaceBalanceModel::fromProto(const zenmor::WorkspaceBalanceResponse& reply) {
  return fromProto(reply.balance());
}

nlohmann::ordered_json WorkspaceBalanceModel::toJson() const {
  return JsonObjectWriter()
      .text("workspace_id", workspaceId)
      .text("amount", amount)
      .date("updated_at", updatedAt)
      .take();
}

// Designated initialisers must follow the member order of the struct, so a new field has to go at
// the same place here and in the header.
BalanceTransactionModel BalanceTransactionModel::fromProto(const zenmor::BalanceTransaction& transaction) {
  // A short alias by reference; nothing is copied.
  const auto& t = transaction;
  return {
      .id = textOf(t.id()),
      .workspaceId = textOf(t.workspace_id()),
      .type = textOf(t.type()),
      .amount = textOf(t.amount()),
      .balanceAfter = textOf(t.balance_after()),
      .description = presentText(t.has_description(), t.description()),
      .referenceId = presentText(t.has_reference_id(), t.reference_id()),
      .userId = presentText(t.has_user_id(), t.user_id()),
      .email = presentText(t.has_email(), t.email()),
      .paymentId = presentText(t.has_payment_id(), t.payment_id()),
      .receipt = presentText(t.has_receipt(), t.receipt()),
      .currency = presentText(t.has_currency(), t.currency()),
      .refundId = presentText(t.has_refund_id(), t.refund_id()),
      .refundAmount = presentText(t.has_refund_amount(), t.refund_amount()),
      .refundStatus = presentText(t.has_refund_status(), t.refund_status()),
      .refundType = presentText(t.has_refund_type(), t.refund_type()),
      .refundEmail = presentText(t.has_refund_email(), t.refund_email()),
      .createdAt = tsToDate(t.created_at()),
  };
}

// Unwraps the reply; the conversion itself has a single home in the overload above.
BalanceTransactionModel BalanceTransactionModel::fromProto(const zenmor::BalanceTransactionResponse& reply) {
  return fromProto(reply.transaction());
}

// Unlike the balance entity, which keeps only the amount, this JSON form carries each field of the
// model.
nlohmann::ordered_json BalanceTransactionModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("type", type)
      .text("amount", amount)
      .text("balance_after", balanceAfter)
      .text("description", description)
      .text("reference_id", referenceId)
      .text("user_id", userId)
      .text("email", email)
      .text("payment_id", paymentId)
      .text("receipt", receipt)
      .text("currency", currency)
      .text("refund_id", refundId)
      .text("refund_amount", refundAmount)
      .text("refund_status", refundStatus)
      .text("refund_type", refundType)
      .text("refund_email", refundEmail)
      .date("created_at", createdAt)
      .take();
}

// Names each member because the long runs of string and optional string fields would hide a slip
// in a positional list. A field added to the model reaches the entity only if it is added here
// too.
BalanceTransaction BalanceTransactionModel::toDomain() const {
  return {
      .id = id,
      .workspaceId = workspaceId,
      .type = type,
      .amount = amount,
      .balanceAfter = balanceAfter,
      .description = description,
      .referenceId = referenceId,
      .userId = userId,
      .email = email,
      .paymentId = paymentId,
      .receipt = receipt,
      .currency = currency,
      .refundId = refundId,
      .refundAmount = refundAmount,
      .refundStatus = refundStatus,
      .refundType = refundType,
      .refundEmail = refundEmail,
      .createdAt = createdAt,
  };
}

// The payer fields are read with their presence flags, so an absent payer stays distinct from one
// sent with empty text.
YooKassaCreatePaymentResultModel YooKassaCreatePaymentResultModel::fromProto(
    const zenmor::CreateYooKassaPaymentResponse& reply) {
  return {
      .paymentId = textOf(reply.payment_id()),
      .confirmationToken = textOf(reply.confirmation_token()),
      .status = textOf(reply.status()),
      .amount = textOf(reply.amount()),
      .currency = textOf(reply.currency()),
      .payerType = presentText(reply.has_payer_type(), reply.payer_type()),
      .payerDisplayName = presentText(reply.has_payer_display_name(), reply.payer_display_name()),
      .payerInn = presentText(reply.has_payer_inn(), reply.payer_inn()),
  };
}

// The confirmation token is written out in full, so this JSON needs the same care as the token
// itself.
nlohmann::ordered_json YooKassaCreatePaymentResultModel::toJson() const {
  return JsonObjectWriter()
      .text("payment_id", paymentId)
      .text("confirmation_token", confirmationToken)
      .text("status", status)
      .text("amount", amount)
      .text("currency", currency)
      .text("payer_type", payerType)
      .text("payer_display_name", payerDisplayName)
      .text("payer_inn", payerInn)
      .take();
}

// The balance and the transaction are optional independently of each other and of balance_updated.
// The has_ flags matter because the getters of unset messages return default instances, which
// would otherwise look like real but blank records.
YooKassaCheckPaymentResultModel YooKassaCheckPaymentResultModel::fromProto(
    const zenmor::CheckYooKassaPaymentResponse& reply) {
  return {
      .status = textOf(reply.status()),
      .balanceUpdated = reply.balance_updated(),
      .balance = presentModel<WorkspaceBalanceModel>(reply.has_balance(), reply.balance()),
      .transaction = presentModel<BalanceTransactionModel>(reply.has_transaction(), reply.transaction()),
  };
}

nlohmann::ordered_json YooKassaCheckPaymentResultModel::toJson() const {
  return JsonObjectWriter()
      .text("status", status)
      .flag("balance_updated", balanceUpdated)
      .model("balance", balance)
      .model("transaction", transaction)
      .take();
}

YooKassaCheckResult YooKassaCheckPaymentResultModel::toDomain() const {
  return {status, balanceUpdated, toDomainOptional(balance)};
}

// The reply is passed for the page as a whole and its repeated field separately, since the field's
// name differs from one list message to the next.
ListPlansResponseDto ListPlansResponseDto::fromProto(const zenmor::ListPlansResponse& reply) {
  return readPage<ListPlansResponseDto>(reply, reply.plans());
}
// The key must name the list as this reply does; the transaction list below passes its own.
nlohmann::ordered_json ListPlansResponseDto::toJson() const {
  return pageToJson(*this, "plans");
}

ListTransactionsResponseDto ListTransactionsResponseDto::fromProto(
    const zenmor::ListTransactionsResponse& reply) {
  return readPage<ListTransactionsResponseDto>(reply, reply.transactions());
}
nlohmann::ordered_json ListTransactionsResponseDto::toJson() const {
  return pageToJson(*this, "transactions");
}

// Keeps the first kListedSubscriptions entries in the order received, yet records how many came.
// If the bound were 3 and the answer held 5, the list would have 3 entries and total would be 5.
// An empty answer gives an empty list and 0.
ListSubscriptionsResponseDto ListSubscriptionsResponseDto::fromProto(
    const zenmor::ListSubscriptionsResponse& reply) {
  // Cut here, off the interface thread: what is past the bound is never converted.
  const auto& all = reply.subscriptions();
  ListSubscriptionsResponseDto dto;
  // Taken from the full answer before the cut, so a reader can tell that entries were left out by
  // comparing total with the list's size.
  dto.total = all.size();
  // The explicit qsizetype lets std::min compare operands of different integer types. The result
  // never exceeds all.size(), which is an int, so narrowing it back loses nothing.
  const int kept = int(std::min<qsizetype>(all.size(), kListedSubscriptions));
  dto.subscriptions.reserve(kept);
  // Goes by index to stop at the bound; Get needs an index below all.size(), which kept
  // guarantees.
  for (int i = 0; i < kept; ++i) dto.subscriptions.append(BillingSubscriptionModel::fromProto(all.Get(i)));
  return dto;
}
// Writes only the kept entries and leaves total out, so the JSON alone does not show whether the
// list was cut.
nlohmann::ordered_json ListSubscriptionsResponseDto::toJson() const {
  return JsonObjectWriter().models("subscriptions", subscriptions).take();
}
