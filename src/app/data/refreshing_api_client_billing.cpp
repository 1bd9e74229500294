// RefreshingApiClient: BillingService. Every operation runs with the user's token, whatever workspace is
// held.
#include "data/refreshing_api_client_billing.h"
#include "data/models/batch_result_models.h"
#include "data/models/billing_models.h"
#include "data/refreshing_api_client_modes.h"

// The unnamed first parameter is the caller's token, which is dropped. The user mode requires a
// held user pair and puts its access token in front of the remaining arguments, so the list given
// here starts with the one after the token.
QCoro::Task<BillingPlanModel> RefreshingBillingApi::getPlan(QString, QString id) {
  return user(&Api::getPlan, std::move(id));
}

// Absent filters travel as std::nullopt. The limit is not checked or capped here, so zero or a
// negative number goes to the delegate too.
QCoro::Task<ListPlansResponseDto> RefreshingBillingApi::listPlans(QString, qint64 limit,
                                                                  std::optional<qint64> page,
                                                                  std::optional<QString> search,
                                                                  std::optional<QString> workspaceId) {
  return user(&Api::listPlans, std::move(limit), std::move(page), std::move(search), std::move(workspaceId));
}

// Description, name and price are all strings, so a swapped pair would still compile: the order
// must follow Api::createPlan. The price is forwarded as text without being parsed.
QCoro::Task<QString> RefreshingBillingApi::createPlan(QString, QString description,
                                                      std::optional<qint64> maxMembers, QString name,
                                                      std::optional<qint64> periodDays, QString price) {
  return user(&Api::createPlan, std::move(description), std::move(maxMembers), std::move(name),
              std::move(periodDays), std::move(price));
}

// Unlike createPlan, the id stands second, between description and maxMembers. Both description
// and id are QString, so mixing them up compiles and would address the wrong plan.
QCoro::Task<QString> RefreshingBillingApi::updatePlan(QString, QString description, QString id,
                                                      std::optional<qint64> maxMembers, QString name,
                                                      std::optional<qint64> periodDays, QString price) {
  return user(&Api::updatePlan, std::move(description), std::move(id), std::move(maxMembers), std::move(name),
              std::move(periodDays), std::move(price));
}

QCoro::Task<QString> RefreshingBillingApi::activatePlan(QString, QString id) {
  return user(&Api::activatePlan, std::move(id));
}

QCoro::Task<QString> RefreshingBillingApi::deActivatePlan(QString, QString id) {
  return user(&Api::deActivatePlan, std::move(id));
}

QCoro::Task<QString> RefreshingBillingApi::deletePlan(QString, QString id) {
  return user(&Api::deletePlan, std::move(id));
}

// The list goes out whole in one call, an empty one included. A repeat after a token renewal sends
// all the ids again, and the outcome is reported in the one BatchResultDto.
QCoro::Task<BatchResultDto> RefreshingBillingApi::activatePlanBatch(QString, QStringList ids) {
  return user(&Api::activatePlanBatch, std::move(ids));
}

QCoro::Task<BatchResultDto> RefreshingBillingApi::deActivatePlanBatch(QString, QStringList ids) {
  return user(&Api::deActivatePlanBatch, std::move(ids));
}

QCoro::Task<BatchResultDto> RefreshingBillingApi::deletePlanBatch(QString, QStringList ids) {
  return user(&Api::deletePlanBatch, std::move(ids));
}

// The workspace is named by the argument, not by the connected workspace, so this works while none
// is connected.
QCoro::Task<ListSubscriptionsResponseDto> RefreshingBillingApi::listSubscriptions(QString,
                                                                                  QString workspaceId) {
  return user(&Api::listSubscriptions, std::move(workspaceId));
}

// The plan comes before the workspace; both ids are strings, so only this order tells them apart.
QCoro::Task<BillingSubscriptionModel> RefreshingBillingApi::subscribeForWorkspace(QString, QString planId,
                                                                                  QString workspaceId) {
  return user(&Api::subscribeForWorkspace, std::move(planId), std::move(workspaceId));
}

QCoro::Task<QString> RefreshingBillingApi::enableAutoRenew(QString, QString workspaceId) {
  return user(&Api::enableAutoRenew, std::move(workspaceId));
}

QCoro::Task<QString> RefreshingBillingApi::disableAutoRenew(QString, QString workspaceId) {
  return user(&Api::disableAutoRenew, std::move(workspaceId));
}

QCoro::Task<WorkspaceBalanceModel> RefreshingBillingApi::getBalance(QString, QString workspaceId) {
  return user(&Api::getBalance, std::move(workspaceId));
}

// The second unnamed QString is the caller's description, which is dropped. The amount stays text,
// with no check of its sign or format. A renewal is called for by a refused token:
// _shouldRefreshApi turns down client-side failures such as a time-out, so these do not lead to
// the amount being sent again with a new token.
QCoro::Task<BalanceTransactionModel> RefreshingBillingApi::topUp(QString, QString amount, QString,
                                                                 QString workspaceId) {
  // The description is always sent empty.
  return user(&Api::topUp, std::move(amount), QString(), std::move(workspaceId));
}

QCoro::Task<BalanceTransactionModel> RefreshingBillingApi::topDown(QString, QString amount, QString,
                                                                   QString workspaceId) {
  // The description is always sent empty.
  return user(&Api::topDown, std::move(amount), QString(), std::move(workspaceId));
}

// Both unnamed numbers are dropped: a caller that passes 20 and 3 still causes a request with 50
// and 1. Code that pages through the results would therefore get the same transactions each time.
QCoro::Task<ListTransactionsResponseDto> RefreshingBillingApi::listTransactions(QString, qint64, qint64,
                                                                                QString workspaceId) {
  // Always the first 50 transactions.
  return user(&Api::listTransactions, qint64{50}, qint64{1}, std::move(workspaceId));
}

// The payer's name and INN may be absent and are then passed on as std::nullopt. They are not
// compared with payerType here, so a combination that does not fit is left for the delegate to
// answer.
QCoro::Task<YooKassaCreatePaymentResultModel> RefreshingBillingApi::createYooKassaPayment(
    QString, QString amount, std::optional<QString> payerDisplayName, std::optional<QString> payerInn,
    QString payerType, QString workspaceId) {
  return user(&Api::createYooKassaPayment, std::move(amount), std::move(payerDisplayName),
              std::move(payerInn), std::move(payerType), std::move(workspaceId));
}

// Asks about one payment by its id and that of its workspace. It makes a single query: a caller
// waiting for a payment to finish has to call it again.
QCoro::Task<YooKassaCheckPaymentResultModel> RefreshingBillingApi::checkYooKassaPayment(QString,
                                                                                        QString paymentId,
                                                                                        QString workspaceId) {
  return user(&Api::checkYooKassaPayment, std::move(paymentId), std::move(workspaceId));
}
