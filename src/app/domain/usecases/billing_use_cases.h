/*
 * Gives callers one place for plans, subscriptions, the workspace balance and YooKassa payments.
 * Control goes straight through: arguments are moved into a repository call and its task is
 * returned for the caller to await. No plan, balance or payment id is cached, so a caller that
 * creates a payment has to keep its id and pass it back to check the payment later.
 */
#pragma once

#include <memory>

#include "domain/repositories/billing_repository.h"

// Forwards to the billing repository, filling what the screens do not give.
class BillingUseCases {
 public:
  // Needs a non-null repository, since no method tests the pointer before using it.
  explicit BillingUseCases(std::shared_ptr<BillingRepository> repository)
      : _repository(std::move(repository)) {}

  // Only the limit is required. An omitted page, search or workspace goes on as nullopt, not as a
  // default chosen here: listPlans(20) reaches the repository as 20 followed by three nullopt
  // values.
  QCoro::Task<PaginatedBillingPlans> listPlans(qint64 limit, std::optional<qint64> page = std::nullopt,
                                               std::optional<QString> search = std::nullopt,
                                               std::optional<QString> workspaceId = std::nullopt) {
    return _repository->listPlans(limit, page, std::move(search), std::move(workspaceId));
  }
  QCoro::Task<BillingPlan> getPlan(QString id) { return _repository->getPlan(std::move(id)); }
  // The price travels as text and is neither parsed nor range-checked here. An absent member limit
  // or period stays nullopt on its way to the repository.
  QCoro::Task<QString> createPlan(QString description, std::optional<qint64> maxMembers, QString name,
                                  std::optional<qint64> periodDays, QString price) {
    return _repository->createPlan(std::move(description), std::move(maxMembers), std::move(name),
                                   std::move(periodDays), std::move(price));
  }
  // Every field is passed again, not just the changed ones. The id is the second argument, between
  // description and member limit, and swapping it with another string would still compile.
  QCoro::Task<QString> updatePlan(QString description, QString id, std::optional<qint64> maxMembers,
                                  QString name, std::optional<qint64> periodDays, QString price) {
    return _repository->updatePlan(std::move(description), std::move(id), std::move(maxMembers),
                                   std::move(name), std::move(periodDays), std::move(price));
  }
  QCoro::Task<QString> deletePlan(QString id) { return _repository->deletePlan(std::move(id)); }
  QCoro::Task<QString> activatePlan(QString id) { return _repository->activatePlan(std::move(id)); }
  QCoro::Task<QString> deActivatePlan(QString id) { return _repository->deActivatePlan(std::move(id)); }
  QCoro::Task<BatchResult> deletePlanBatch(QStringList ids) {
    return _repository->deletePlanBatch(std::move(ids));
  }
  QCoro::Task<BatchResult> activatePlanBatch(QStringList ids) {
    return _repository->activatePlanBatch(std::move(ids));
  }
  QCoro::Task<BatchResult> deActivatePlanBatch(QStringList ids) {
    return _repository->deActivatePlanBatch(std::move(ids));
  }
  QCoro::Task<SubscriptionsList> listSubscriptions(QString workspaceId) {
    return _repository->listSubscriptions(std::move(workspaceId));
  }
  // Plan first, workspace second; both are strings, so the compiler does not catch a swap.
  QCoro::Task<BillingSubscription> subscribeForWorkspace(QString planId, QString workspaceId) {
    return _repository->subscribeForWorkspace(std::move(planId), std::move(workspaceId));
  }
  QCoro::Task<QString> enableAutoRenew(QString workspaceId) {
    return _repository->enableAutoRenew(std::move(workspaceId));
  }
  QCoro::Task<QString> disableAutoRenew(QString workspaceId) {
    return _repository->disableAutoRenew(std::move(workspaceId));
  }
  QCoro::Task<WorkspaceBalance> getBalance(QString workspaceId) {
    return _repository->getBalance(std::move(workspaceId));
  }
  // Booked without a description.
  QCoro::Task<BalanceTransaction> topUp(QString amount, QString workspaceId) {
    // The description is the middle argument of the repository call, so the workspace id has to
    // stay third.
    return _repository->topUp(std::move(amount), QString(), std::move(workspaceId));
  }
  // Booked without a description.
  QCoro::Task<BalanceTransaction> topDown(QString amount, QString workspaceId) {
    return _repository->topDown(std::move(amount), QString(), std::move(workspaceId));
  }
  // The latest 50 transactions.
  QCoro::Task<PaginatedTransactions> listTransactions(QString workspaceId) {
    // The arguments are limit 50 and page 1, both fixed, so older entries cannot be reached
    // through this method.
    return _repository->listTransactions(50, 1, std::move(workspaceId));
  }
  QCoro::Task<YooKassaPaymentSession> createYooKassaPayment(QString amount,
                                                            std::optional<QString> payerDisplayName,
                                                            std::optional<QString> payerInn,
                                                            QString payerType, QString workspaceId) {
    return _repository->createYooKassaPayment(std::move(amount), std::move(payerDisplayName),
                                              std::move(payerInn), std::move(payerType),
                                              std::move(workspaceId));
  }
  // Asks about one payment once; there is no loop or timer here, so repeated checking is up to the
  // caller.
  QCoro::Task<YooKassaCheckResult> checkYooKassaPayment(QString paymentId, QString workspaceId) {
    return _repository->checkYooKassaPayment(std::move(paymentId), std::move(workspaceId));
  }

 private:
  // Shared ownership keeps the repository alive at least as long as this object. The returned
  // tasks are given no share of it by this class.
  std::shared_ptr<BillingRepository> _repository;
};
