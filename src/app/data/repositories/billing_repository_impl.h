/*
 * Declares the billing repository that callers use through the BillingRepository interface. Every
 * operation returns a QCoro task, so a caller awaits it for the value or the failure. Plan changes
 * and renewal switches give back a string, reads give domain objects, and the plan batches give a
 * count with errors.
 */
#pragma once

#include <memory>

#include "domain/repositories/billing_repository.h"

// A forward declaration is enough for a shared_ptr member and keeps the client's header out of the
// files that include this one.
class BillingApiClient;

// Billing through the authorised client, which sends the user's token; a workspace is named by its id.
class BillingRepositoryImpl : public BillingRepository {
 public:
  explicit BillingRepositoryImpl(std::shared_ptr<BillingApiClient> client);

  QCoro::Task<PaginatedBillingPlans> listPlans(qint64 limit, std::optional<qint64> page,
                                               std::optional<QString> search,
                                               std::optional<QString> workspaceId) override;
  QCoro::Task<BillingPlan> getPlan(QString id) override;
  // Parameters run in alphabetical order, here and in the other methods, so the name comes after
  // the member limit. Check the order at each call, since neighbouring strings are easily
  // exchanged.
  QCoro::Task<QString> createPlan(QString description, std::optional<qint64> maxMembers, QString name,
                                  std::optional<qint64> periodDays, QString price) override;
  QCoro::Task<QString> updatePlan(QString description, QString id, std::optional<qint64> maxMembers,
                                  QString name, std::optional<qint64> periodDays, QString price) override;
  QCoro::Task<QString> deletePlan(QString id) override;
  QCoro::Task<QString> activatePlan(QString id) override;
  QCoro::Task<QString> deActivatePlan(QString id) override;
  QCoro::Task<BatchResult> deletePlanBatch(QStringList ids) override;
  QCoro::Task<BatchResult> activatePlanBatch(QStringList ids) override;
  QCoro::Task<BatchResult> deActivatePlanBatch(QStringList ids) override;

  QCoro::Task<SubscriptionsList> listSubscriptions(QString workspaceId) override;
  QCoro::Task<BillingSubscription> subscribeForWorkspace(QString planId, QString workspaceId) override;
  QCoro::Task<QString> enableAutoRenew(QString workspaceId) override;
  QCoro::Task<QString> disableAutoRenew(QString workspaceId) override;

  QCoro::Task<WorkspaceBalance> getBalance(QString workspaceId) override;
  // The amount is a string in both balance methods and is handed on without being parsed.
  QCoro::Task<BalanceTransaction> topUp(QString amount, QString description, QString workspaceId) override;
  QCoro::Task<BalanceTransaction> topDown(QString amount, QString description, QString workspaceId) override;
  QCoro::Task<PaginatedTransactions> listTransactions(qint64 limit, qint64 page,
                                                      QString workspaceId) override;

  QCoro::Task<YooKassaPaymentSession> createYooKassaPayment(QString amount,
                                                            std::optional<QString> payerDisplayName,
                                                            std::optional<QString> payerInn,
                                                            QString payerType, QString workspaceId) override;
  QCoro::Task<YooKassaCheckResult> checkYooKassaPayment(QString paymentId, QString workspaceId) override;

 private:
  // Set once in the constructor and expected to be non-null from then on.
  std::shared_ptr<BillingApiClient> _client;
};
