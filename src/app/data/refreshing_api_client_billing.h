/*
 * Puts billing behind the BillingApiClient interface: plans, workspace subscriptions and
 * auto-renewal, the balance with its transactions, and YooKassa payments. The virtual base lets
 * this class join other area classes in one object with a single BillingApiClient part.
 * RefreshingArea is a protected base, so its token-choosing forwarders serve the members but
 * cannot be called from outside. Each operation returns a QCoro task, and its result or failure is
 * seen by awaiting that task.
 */
#pragma once

#include "data/api_client_billing.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's BillingService operations: every one with the user's token.
class RefreshingBillingApi : public virtual BillingApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = BillingApiClient;

 public:
  QCoro::Task<BillingPlanModel> getPlan(QString token, QString id) override;
  // A missing page is allowed here, while listTransactions below demands one.
  QCoro::Task<ListPlansResponseDto> listPlans(QString token, qint64 limit, std::optional<qint64> page,
                                              std::optional<QString> search,
                                              std::optional<QString> workspaceId) override;
  // The price is text, so no binary floating-point rounding enters at this level.
  QCoro::Task<QString> createPlan(QString token, QString description, std::optional<qint64> maxMembers,
                                  QString name, std::optional<qint64> periodDays, QString price) override;
  // Takes createPlan's arguments with id inserted after description. Both are QString, so swapping
  // them would still compile.
  QCoro::Task<QString> updatePlan(QString token, QString description, QString id,
                                  std::optional<qint64> maxMembers, QString name,
                                  std::optional<qint64> periodDays, QString price) override;
  QCoro::Task<QString> activatePlan(QString token, QString id) override;
  QCoro::Task<QString> deActivatePlan(QString token, QString id) override;
  QCoro::Task<QString> deletePlan(QString token, QString id) override;
  // Unlike activatePlan, which returns a QString, the batch forms report on the whole list through
  // one BatchResultDto.
  QCoro::Task<BatchResultDto> activatePlanBatch(QString token, QStringList ids) override;
  QCoro::Task<BatchResultDto> deActivatePlanBatch(QString token, QStringList ids) override;
  QCoro::Task<BatchResultDto> deletePlanBatch(QString token, QStringList ids) override;
  QCoro::Task<ListSubscriptionsResponseDto> listSubscriptions(QString token, QString workspaceId) override;
  QCoro::Task<BillingSubscriptionModel> subscribeForWorkspace(QString token, QString planId,
                                                              QString workspaceId) override;
  QCoro::Task<QString> enableAutoRenew(QString token, QString workspaceId) override;
  QCoro::Task<QString> disableAutoRenew(QString token, QString workspaceId) override;
  QCoro::Task<WorkspaceBalanceModel> getBalance(QString token, QString workspaceId) override;
  // Amount, description and workspace are three adjacent QStrings, and only their order tells them
  // apart.
  QCoro::Task<BalanceTransactionModel> topUp(QString token, QString amount, QString description,
                                             QString workspaceId) override;
  QCoro::Task<BalanceTransactionModel> topDown(QString token, QString amount, QString description,
                                               QString workspaceId) override;
  QCoro::Task<ListTransactionsResponseDto> listTransactions(QString token, qint64 limit, qint64 page,
                                                            QString workspaceId) override;
  // Only the payer's display name and INN may be absent; payerType must be given.
  QCoro::Task<YooKassaCreatePaymentResultModel> createYooKassaPayment(QString token, QString amount,
                                                                      std::optional<QString> payerDisplayName,
                                                                      std::optional<QString> payerInn,
                                                                      QString payerType,
                                                                      QString workspaceId) override;
  // Needs the id of an existing payment, so it comes after createYooKassaPayment.
  QCoro::Task<YooKassaCheckPaymentResultModel> checkYooKassaPayment(QString token, QString paymentId,
                                                                    QString workspaceId) override;
};
