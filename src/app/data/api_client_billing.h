#pragma once

// BillingService: tariff plans, a workspace's subscriptions, balance and transactions, and top-up
// payments through YooKassa. Amounts and prices are decimal texts, passed through unchanged. A workspace
// is named by its id; every operation runs with the user's token.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct BalanceTransactionModel;
struct BatchResultDto;
struct BillingPlanModel;
struct BillingSubscriptionModel;
struct ListPlansResponseDto;
struct ListSubscriptionsResponseDto;
struct ListTransactionsResponseDto;
struct WorkspaceBalanceModel;
struct YooKassaCheckPaymentResultModel;
struct YooKassaCreatePaymentResultModel;

class BillingApiClient {
 public:
  virtual ~BillingApiClient() = default;
  virtual QCoro::Task<BillingPlanModel> getPlan(QString token, QString id) = 0;
  virtual QCoro::Task<ListPlansResponseDto> listPlans(QString token, qint64 limit, std::optional<qint64> page,
                                                      std::optional<QString> search,
                                                      std::optional<QString> workspaceId) = 0;
  // The period and the member limit go out only when given.
  virtual QCoro::Task<QString> createPlan(QString token, QString description,
                                          std::optional<qint64> maxMembers, QString name,
                                          std::optional<qint64> periodDays, QString price) = 0;
  virtual QCoro::Task<QString> updatePlan(QString token, QString description, QString id,
                                          std::optional<qint64> maxMembers, QString name,
                                          std::optional<qint64> periodDays, QString price) = 0;
  virtual QCoro::Task<QString> activatePlan(QString token, QString id) = 0;
  virtual QCoro::Task<QString> deActivatePlan(QString token, QString id) = 0;
  virtual QCoro::Task<QString> deletePlan(QString token, QString id) = 0;
  // The plan batches yield the number of plans changed and one error text per plan that failed.
  virtual QCoro::Task<BatchResultDto> activatePlanBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<BatchResultDto> deActivatePlanBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<BatchResultDto> deletePlanBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<ListSubscriptionsResponseDto> listSubscriptions(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<BillingSubscriptionModel> subscribeForWorkspace(QString token, QString planId,
                                                                      QString workspaceId) = 0;
  virtual QCoro::Task<QString> enableAutoRenew(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<QString> disableAutoRenew(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<WorkspaceBalanceModel> getBalance(QString token, QString workspaceId) = 0;
  virtual QCoro::Task<BalanceTransactionModel> topUp(QString token, QString amount, QString description,
                                                     QString workspaceId) = 0;
  virtual QCoro::Task<BalanceTransactionModel> topDown(QString token, QString amount, QString description,
                                                       QString workspaceId) = 0;
  virtual QCoro::Task<ListTransactionsResponseDto> listTransactions(QString token, qint64 limit, qint64 page,
                                                                    QString workspaceId) = 0;
  // The payer's type, name and INN go out only when not empty.
  virtual QCoro::Task<YooKassaCreatePaymentResultModel> createYooKassaPayment(
      QString token, QString amount, std::optional<QString> payerDisplayName, std::optional<QString> payerInn,
      QString payerType, QString workspaceId) = 0;
  virtual QCoro::Task<YooKassaCheckPaymentResultModel> checkYooKassaPayment(QString token, QString paymentId,
                                                                            QString workspaceId) = 0;
};
