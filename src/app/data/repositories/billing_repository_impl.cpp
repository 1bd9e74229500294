#include "data/repositories/billing_repository_impl.h"

#include "data/api_client_billing.h"
#include "data/models/batch_result_models.h"
#include "data/models/billing_models.h"

namespace {

BatchResult toDomain(const BatchResultDto& dto) {
  return BatchResult{dto.count, dto.errors};
}

}  // namespace

// The client must not be null, because the methods dereference it without a test. Ownership is
// shared, so the client lives at least as long as this repository.
BillingRepositoryImpl::BillingRepositoryImpl(std::shared_ptr<BillingApiClient> client)
    : _client(std::move(client)) {}

// The by-value parameters live in the coroutine frame, so they stay valid while the request is
// pending.
QCoro::Task<PaginatedBillingPlans> BillingRepositoryImpl::listPlans(qint64 limit, std::optional<qint64> page,
                                                                    std::optional<QString> search,
                                                                    std::optional<QString> workspaceId) {
  const ListPlansResponseDto dto = co_await _client->listPlans(QString(), limit, page, search, workspaceId);
  // The page number comes from the answer and not from the argument, so it is filled in even when
  // the caller gave no page. The three numbers are matched by position; swapped ones could still
  // compile.
  co_return PaginatedBillingPlans{toDomainList(dto.items), dto.total, dto.page, dto.totalPages};
}

QCoro::Task<BillingPlan> BillingRepositoryImpl::getPlan(QString id) {
  const BillingPlanModel plan = co_await _client->getPlan(QString(), id);
  co_return plan.toDomain();
}

// Description, name and price are all strings, so two exchanged arguments would compile without
// complaint. The price is not parsed or rounded here, and an absent member limit or period is
// passed on as absent.
QCoro::Task<QString> BillingRepositoryImpl::createPlan(QString description, std::optional<qint64> maxMembers,
                                                       QString name, std::optional<qint64> periodDays,
                                                       QString price) {
  co_return co_await _client->createPlan(QString(), description, maxMembers, name, periodDays, price);
}

// Description, name and price are not optional, so a caller who changes one of them has to supply
// the others too.
QCoro::Task<QString> BillingRepositoryImpl::updatePlan(QString description, QString id,
                                                       std::optional<qint64> maxMembers, QString name,
                                                       std::optional<qint64> periodDays, QString price) {
  co_return co_await _client->updatePlan(QString(), description, id, maxMembers, name, periodDays, price);
}

QCoro::Task<QString> BillingRepositoryImpl::deletePlan(QString id) {
  co_return co_await _client->deletePlan(QString(), id);
}

QCoro::Task<QString> BillingRepositoryImpl::activatePlan(QString id) {
  co_return co_await _client->activatePlan(QString(), id);
}

// The current state of the plan is not looked at first; the call goes out even for a plan that is
// already inactive.
QCoro::Task<QString> BillingRepositoryImpl::deActivatePlan(QString id) {
  co_return co_await _client->deActivatePlan(QString(), id);
}

// The ids go on as given: an empty list or a repeated id is not filtered out before the client
// call.
QCoro::Task<BatchResult> BillingRepositoryImpl::deletePlanBatch(QStringList ids) {
  co_return toDomain(co_await _client->deletePlanBatch(QString(), ids));
}

QCoro::Task<BatchResult> BillingRepositoryImpl::activatePlanBatch(QStringList ids) {
  co_return toDomain(co_await _client->activatePlanBatch(QString(), ids));
}

QCoro::Task<BatchResult> BillingRepositoryImpl::deActivatePlanBatch(QStringList ids) {
  co_return toDomain(co_await _client->deActivatePlanBatch(QString(), ids));
}

QCoro::Task<SubscriptionsList> BillingRepositoryImpl::listSubscriptions(QString workspaceId) {
  const ListSubscriptionsResponseDto dto = co_await _client->listSubscriptions(QString(), workspaceId);
  co_return SubscriptionsList{toDomainList(dto.subscriptions), dto.total};
}

QCoro::Task<BillingSubscription> BillingRepositoryImpl::subscribeForWorkspace(QString planId,
                                                                              QString workspaceId) {
  const BillingSubscriptionModel subscription =
      co_await _client->subscribeForWorkspace(QString(), planId, workspaceId);
  co_return subscription.toDomain();
}

QCoro::Task<QString> BillingRepositoryImpl::enableAutoRenew(QString workspaceId) {
  co_return co_await _client->enableAutoRenew(QString(), workspaceId);
}

QCoro::Task<QString> BillingRepositoryImpl::disableAutoRenew(QString workspaceId) {
  co_return co_await _client->disableAutoRenew(QString(), workspaceId);
}

QCoro::Task<WorkspaceBalance> BillingRepositoryImpl::getBalance(QString workspaceId) {
  const WorkspaceBalanceModel balance = co_await _client->getBalance(QString(), workspaceId);
  co_return balance.toDomain();
}

// The amount stays text, so no precision is lost here. Its sign is not examined: the direction
// comes from which client method is called.
QCoro::Task<BalanceTransaction> BillingRepositoryImpl::topUp(QString amount, QString description,
                                                             QString workspaceId) {
  const BalanceTransactionModel transaction =
      co_await _client->topUp(QString(), amount, description, workspaceId);
  co_return transaction.toDomain();
}

QCoro::Task<BalanceTransaction> BillingRepositoryImpl::topDown(QString amount, QString description,
                                                               QString workspaceId) {
  const BalanceTransactionModel transaction =
      co_await _client->topDown(QString(), amount, description, workspaceId);
  co_return transaction.toDomain();
}

QCoro::Task<PaginatedTransactions> BillingRepositoryImpl::listTransactions(qint64 limit, qint64 page,
                                                                           QString workspaceId) {
  const ListTransactionsResponseDto dto =
      co_await _client->listTransactions(QString(), limit, page, workspaceId);
  // Just the items are carried over, so a caller gets no total from the answer here.
  co_return PaginatedTransactions{toDomainList(dto.items)};
}

QCoro::Task<YooKassaPaymentSession> BillingRepositoryImpl::createYooKassaPayment(
    QString amount, std::optional<QString> payerDisplayName, std::optional<QString> payerInn,
    QString payerType, QString workspaceId) {
  const YooKassaCreatePaymentResultModel payment = co_await _client->createYooKassaPayment(
      QString(), amount, payerDisplayName, payerInn, payerType, workspaceId);
  co_return payment.toDomain();
}

// Asks once and returns; a caller waiting for a payment to settle has to repeat the call.
QCoro::Task<YooKassaCheckResult> BillingRepositoryImpl::checkYooKassaPayment(QString paymentId,
                                                                             QString workspaceId) {
  const YooKassaCheckPaymentResultModel check =
      co_await _client->checkYooKassaPayment(QString(), paymentId, workspaceId);
  co_return check.toDomain();
}
