/*
 * Declares the billing operations as an abstract interface of coroutines: a call returns a QCoro
 * task, and its result is there once the task has been awaited. Arguments are passed by value, so
 * an implementing coroutine holds its own copies across suspension points, where a reference to a
 * caller's temporary could dangle. Plan commands address a plan by its own id, while
 * subscriptions, balance, transactions and payments all take a workspace id.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/batch_results.h"
#include "domain/entities/billing.h"

// Tariff plans, a workspace's subscriptions, balance and transactions, and top-up payments. Amounts are
// decimal texts. Plain commands yield the service's message text.
class BillingRepository {
 public:
  virtual ~BillingRepository() = default;

  virtual QCoro::Task<PaginatedBillingPlans> listPlans(qint64 limit, std::optional<qint64> page,
                                                       std::optional<QString> search,
                                                       std::optional<QString> workspaceId) = 0;
  virtual QCoro::Task<BillingPlan> getPlan(QString id) = 0;
  virtual QCoro::Task<QString> createPlan(QString description, std::optional<qint64> maxMembers, QString name,
                                          std::optional<qint64> periodDays, QString price) = 0;
  // The id is the second argument, after the description; both are QString, as is the name, so
  // swapped arguments still compile.
  virtual QCoro::Task<QString> updatePlan(QString description, QString id, std::optional<qint64> maxMembers,
                                          QString name, std::optional<qint64> periodDays, QString price) = 0;
  virtual QCoro::Task<QString> deletePlan(QString id) = 0;
  virtual QCoro::Task<QString> activatePlan(QString id) = 0;
  virtual QCoro::Task<QString> deActivatePlan(QString id) = 0;
  // Takes several ids in one call and yields a BatchResult instead of the message text of the
  // single-plan command.
  virtual QCoro::Task<BatchResult> deletePlanBatch(QStringList ids) = 0;
  virtual QCoro::Task<BatchResult> activatePlanBatch(QStringList ids) = 0;
  virtual QCoro::Task<BatchResult> deActivatePlanBatch(QStringList ids) = 0;

  virtual QCoro::Task<SubscriptionsList> listSubscriptions(QString workspaceId) = 0;
  virtual QCoro::Task<BillingSubscription> subscribeForWorkspace(QString planId, QString workspaceId) = 0;
  virtual QCoro::Task<QString> enableAutoRenew(QString workspaceId) = 0;
  virtual QCoro::Task<QString> disableAutoRenew(QString workspaceId) = 0;

  virtual QCoro::Task<WorkspaceBalance> getBalance(QString workspaceId) = 0;
  virtual QCoro::Task<BalanceTransaction> topUp(QString amount, QString description, QString workspaceId) = 0;
  virtual QCoro::Task<BalanceTransaction> topDown(QString amount, QString description,
                                                  QString workspaceId) = 0;
  // Unlike in listPlans, the page is required here; limit comes before page and both are qint64,
  // so a swap goes unnoticed by the compiler.
  virtual QCoro::Task<PaginatedTransactions> listTransactions(qint64 limit, qint64 page,
                                                              QString workspaceId) = 0;

  // The payer's type is required, while the display name and INN may be left absent.
  virtual QCoro::Task<YooKassaPaymentSession> createYooKassaPayment(QString amount,
                                                                    std::optional<QString> payerDisplayName,
                                                                    std::optional<QString> payerInn,
                                                                    QString payerType,
                                                                    QString workspaceId) = 0;
  virtual QCoro::Task<YooKassaCheckResult> checkYooKassaPayment(QString paymentId, QString workspaceId) = 0;
};
