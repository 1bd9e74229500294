// GrpcApiClient: BillingService.
#include "data/grpc_api_client_billing.h"
#include "api/pb/billing.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/billing_models.h"

using namespace grpc_api_detail;

namespace {

// The plan fields of createPlan and updatePlan; the period and the member limit only when given.
template <typename Request>
void fillPlan(Request& request, const QString& description, std::optional<qint64> maxMembers,
              const QString& name, std::optional<qint64> periodDays, const QString& price) {
  // The price goes out as the text it was given, so no floating-point conversion can alter its
  // digits on the way.
  request.set_name(utf8(name));
  request.set_description(utf8(description));
  request.set_price(utf8(price));
  // The cast keeps the low 32 bits, so a given value must not exceed 2147483647; 2147483648 would
  // go out as -2147483648. A given 0 is set as 0, which differs from leaving the optional empty.
  // The member limit below follows the same rule.
  if (periodDays) request.set_period_days(static_cast<qint32>(*periodDays));
  if (maxMembers) request.set_max_members(static_cast<qint32>(*maxMembers));
}

// Shared by enableAutoRenew and disableAutoRenew, whose stub methods take the same message. The
// request does not say which way to switch; only the stub method passed to call does.
zenmor::AutoRenewRequest autoRenewRequest(const QString& workspaceId) {
  zenmor::AutoRenewRequest request;
  request.set_workspace_id(utf8(workspaceId));
  return request;
}

// The conversion of the three batch operations. Like transactionOf below, it runs on a decoding
// thread and must depend on nothing but the reply.
BatchResultDto batchOf(const zenmor::BatchResponse& reply) {
  return BatchResultDto::fromProto(reply);
}

// Shared by topUp and topDown, which answer with the same message type.
BalanceTransactionModel transactionOf(const zenmor::BalanceTransactionResponse& reply) {
  return BalanceTransactionModel::fromProto(reply);
}

}  // namespace

// The shape of the authorised operations below: bearer() comes first, so an empty token ends the
// coroutine with ApiException 401 before a request is built, sent or logged. The exception reaches
// the caller when the returned task is awaited.
QCoro::Task<BillingPlanModel> GrpcBillingApi::getPlan(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::PlanResponse& reply) { return BillingPlanModel::fromProto(reply); };
  // The label only names the call in the logs; the stub method pointer decides which operation
  // runs. The request type given to idRequest must be the one that method takes, or the template
  // does not compile.
  auto call = _grpc().call(QStringLiteral("BillingService.GetPlan"), idRequest<zenmor::GetPlanRequest>(id),
                           &zenmor::BillingServiceClient::getPlan, options, convert);
  co_return co_await std::move(call);
}

// The limit also reaches beyond the service: no row bounds are passed to call, so it derives them
// from this request and holds the lists of the answer to them.
QCoro::Task<ListPlansResponseDto> GrpcBillingApi::listPlans(QString token, qint64 limit,
                                                            std::optional<qint64> page,
                                                            std::optional<QString> search,
                                                            std::optional<QString> workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListPlansRequest request;
  // Without a page the first is asked for: an empty optional sends 1. A page that is given goes
  // out unchanged, even 0.
  request.set_page(static_cast<qint32>(page.value_or(1)));
  request.set_limit(static_cast<qint32>(limit));
  // An absent search and an empty one produce the same request, and so do an absent and an empty
  // workspace id.
  request.set_search(utf8(search.value_or(QString())));
  request.set_workspace_id(utf8(workspaceId.value_or(QString())));
  auto convert = [](const zenmor::ListPlansResponse& reply) {
    return ListPlansResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("BillingService.ListPlans"), std::move(request),
                           &zenmor::BillingServiceClient::listPlans, options, convert);
  co_return co_await std::move(call);
}

// Returns the message text of the answer, not a plan model or a plan id. The parameters after the
// token are in alphabetical order, so description, name and price are easy to swap unnoticed.
QCoro::Task<QString> GrpcBillingApi::createPlan(QString token, QString description,
                                                std::optional<qint64> maxMembers, QString name,
                                                std::optional<qint64> periodDays, QString price) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreatePlanRequest request;
  fillPlan(request, description, maxMembers, name, periodDays, price);
  co_return co_await _grpc().call(QStringLiteral("BillingService.CreatePlan"), std::move(request),
                                  &zenmor::BillingServiceClient::createPlan, options,
                                  GrpcApiCalls::messageOf);
}

// Sends name, description and price on every update, so a caller changing one of them must pass
// the current values of the others too. The period and the member limit go out only when given.
QCoro::Task<QString> GrpcBillingApi::updatePlan(QString token, QString description, QString id,
                                                std::optional<qint64> maxMembers, QString name,
                                                std::optional<qint64> periodDays, QString price) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdatePlanRequest request;
  // The id is the one field fillPlan does not set, as a plan being created has none to send.
  request.set_id(utf8(id));
  fillPlan(request, description, maxMembers, name, periodDays, price);
  co_return co_await _grpc().call(QStringLiteral("BillingService.UpdatePlan"), std::move(request),
                                  &zenmor::BillingServiceClient::updatePlan, options,
                                  GrpcApiCalls::messageOf);
}

// Throws on failure, so the returned text always comes from a call that completed with an OK
// status. The same holds for deActivatePlan and deletePlan.
QCoro::Task<QString> GrpcBillingApi::activatePlan(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("BillingService.ActivatePlan"), idRequest<zenmor::ActivatePlanRequest>(id),
      &zenmor::BillingServiceClient::activatePlan, options, GrpcApiCalls::messageOf);
}

QCoro::Task<QString> GrpcBillingApi::deActivatePlan(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("BillingService.DeActivatePlan"), idRequest<zenmor::DeActivatePlanRequest>(id),
      &zenmor::BillingServiceClient::deActivatePlan, options, GrpcApiCalls::messageOf);
}

// Takes the same arguments and gives the same result type as activatePlan and deActivatePlan, so
// the compiler does not notice when one is called in place of another.
QCoro::Task<QString> GrpcBillingApi::deletePlan(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("BillingService.DeletePlan"), idRequest<zenmor::DeletePlanRequest>(id),
      &zenmor::BillingServiceClient::deletePlan, options, GrpcApiCalls::messageOf);
}

// The ids go out in one request, in the given order and with duplicates kept: a, b, a is sent as
// three ids. An empty list is not caught here and still makes a call.
QCoro::Task<BatchResultDto> GrpcBillingApi::activatePlanBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("BillingService.ActivatePlanBatch"),
                                  idsRequest<zenmor::UUIDArrayRequest>(ids),
                                  &zenmor::BillingServiceClient::activatePlanBatch, options, batchOf);
}

QCoro::Task<BatchResultDto> GrpcBillingApi::deActivatePlanBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("BillingService.DeActivatePlanBatch"),
                                  idsRequest<zenmor::UUIDArrayRequest>(ids),
                                  &zenmor::BillingServiceClient::deActivatePlanBatch, options, batchOf);
}

// One request covers the whole list, under the same 20 s deadline as a single deletion, however
// many ids it holds.
QCoro::Task<BatchResultDto> GrpcBillingApi::deletePlanBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("BillingService.DeletePlanBatch"),
                                  idsRequest<zenmor::UUIDArrayRequest>(ids),
                                  &zenmor::BillingServiceClient::deletePlanBatch, options, batchOf);
}

// The request has neither page nor limit, unlike listPlans and listTransactions, so a caller has
// no way to ask for a further part of the list.
QCoro::Task<ListSubscriptionsResponseDto> GrpcBillingApi::listSubscriptions(QString token,
                                                                            QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListSubscriptionsRequest request;
  request.set_workspace_id(utf8(workspaceId));
  auto convert = [](const zenmor::ListSubscriptionsResponse& reply) {
    return ListSubscriptionsResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("BillingService.ListSubscriptions"), std::move(request),
                           &zenmor::BillingServiceClient::listSubscriptions, options, convert);
  co_return co_await std::move(call);
}

// The plan id comes before the workspace id in the signature. Both are plain strings, so a swap
// compiles and sends each id in the other's field.
QCoro::Task<BillingSubscriptionModel> GrpcBillingApi::subscribeForWorkspace(QString token, QString planId,
                                                                            QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::SubscribeRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_plan_id(utf8(planId));
  auto convert = [](const zenmor::SubscriptionResponse& reply) {
    return BillingSubscriptionModel::fromProto(reply);
  };
  // The log label follows the service's operation name, Subscribe, so search the support log for
  // that and not for this method's name.
  auto call = _grpc().call(QStringLiteral("BillingService.Subscribe"), std::move(request),
                           &zenmor::BillingServiceClient::subscribe, options, convert);
  co_return co_await std::move(call);
}

// Gives back only the message text; a caller that shows the renewal state has to read it again,
// for instance through listSubscriptions.
QCoro::Task<QString> GrpcBillingApi::enableAutoRenew(QString token, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("BillingService.EnableAutoRenew"), autoRenewRequest(workspaceId),
      &zenmor::BillingServiceClient::enableAutoRenew, options, GrpcApiCalls::messageOf);
}

QCoro::Task<QString> GrpcBillingApi::disableAutoRenew(QString token, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(
      QStringLiteral("BillingService.DisableAutoRenew"), autoRenewRequest(workspaceId),
      &zenmor::BillingServiceClient::disableAutoRenew, options, GrpcApiCalls::messageOf);
}

// Reads the balance as it stands at the time of the call. Nothing is cached here, so after topUp
// or topDown it has to be called again for a new figure.
QCoro::Task<WorkspaceBalanceModel> GrpcBillingApi::getBalance(QString token, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetBalanceRequest request;
  request.set_workspace_id(utf8(workspaceId));
  auto convert = [](const zenmor::WorkspaceBalanceResponse& reply) {
    return WorkspaceBalanceModel::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("BillingService.GetBalance"), std::move(request),
                           &zenmor::BillingServiceClient::getBalance, options, convert);
  co_return co_await std::move(call);
}

// Not to be repeated blindly after a failure: a deadline that passes on the client does not prove
// that the service left the balance alone. Checking listTransactions or getBalance first avoids
// adding the amount twice.
QCoro::Task<BalanceTransactionModel> GrpcBillingApi::topUp(QString token, QString amount, QString description,
                                                           QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::TopUpRequest request;
  request.set_workspace_id(utf8(workspaceId));
  // The amount is passed on as text, with no parsing, rounding or check of its sign.
  request.set_amount(utf8(amount));
  request.set_description(utf8(description));
  co_return co_await _grpc().call(QStringLiteral("BillingService.TopUp"), std::move(request),
                                  &zenmor::BillingServiceClient::topUp, options, transactionOf);
}

// Differs from topUp only in the request type and the stub method. The direction lies in the
// operation called, and no minus sign is put before the amount here.
QCoro::Task<BalanceTransactionModel> GrpcBillingApi::topDown(QString token, QString amount,
                                                             QString description, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::TopDownRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_amount(utf8(amount));
  request.set_description(utf8(description));
  co_return co_await _grpc().call(QStringLiteral("BillingService.TopDown"), std::move(request),
                                  &zenmor::BillingServiceClient::topDown, options, transactionOf);
}

// The page is required here, with no default as in listPlans. Page and limit are neighbours of the
// same type, limit first, so 20, 1 asks for the first page of twenty rows.
QCoro::Task<ListTransactionsResponseDto> GrpcBillingApi::listTransactions(QString token, qint64 limit,
                                                                          qint64 page, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListTransactionsRequest request;
  request.set_workspace_id(utf8(workspaceId));
  // Both numbers are narrowed to 32 bits, so they must fit that range.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  auto convert = [](const zenmor::ListTransactionsResponse& reply) {
    return ListTransactionsResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("BillingService.ListTransactions"), std::move(request),
                           &zenmor::BillingServiceClient::listTransactions, options, convert);
  co_return co_await std::move(call);
}

// Only asks the service to create the payment and returns its answer; how the payment went is
// learned separately through checkYooKassaPayment.
QCoro::Task<YooKassaCreatePaymentResultModel> GrpcBillingApi::createYooKassaPayment(
    QString token, QString amount, std::optional<QString> payerDisplayName, std::optional<QString> payerInn,
    QString payerType, QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateYooKassaPaymentRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_amount(utf8(amount));
  // Empty payer fields are left unset rather than sent as empty text, so a blank form field and an
  // absent value give the same request. Only emptiness is tested: a single space counts as a value
  // and is sent.
  if (!payerType.isEmpty()) request.set_payer_type(utf8(payerType));
  if (payerDisplayName && !payerDisplayName->isEmpty())
    request.set_payer_display_name(utf8(*payerDisplayName));
  if (payerInn && !payerInn->isEmpty()) request.set_payer_inn(utf8(*payerInn));
  auto convert = [](const zenmor::CreateYooKassaPaymentResponse& reply) {
    return YooKassaCreatePaymentResultModel::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("BillingService.CreateYooKassaPayment"), std::move(request),
                           &zenmor::BillingServiceClient::createYooKassaPayment, options, convert);
  co_return co_await std::move(call);
}

// Asks once and returns what the service answers at that moment. There is no waiting or polling
// here, so a caller that follows a payment to its end must repeat the call itself.
QCoro::Task<YooKassaCheckPaymentResultModel> GrpcBillingApi::checkYooKassaPayment(QString token,
                                                                                  QString paymentId,
                                                                                  QString workspaceId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CheckYooKassaPaymentRequest request;
  request.set_workspace_id(utf8(workspaceId));
  request.set_payment_id(utf8(paymentId));
  auto convert = [](const zenmor::CheckYooKassaPaymentResponse& reply) {
    return YooKassaCheckPaymentResultModel::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("BillingService.CheckYooKassaPayment"), std::move(request),
                           &zenmor::BillingServiceClient::checkYooKassaPayment, options, convert);
  co_return co_await std::move(call);
}
