#pragma once

// Transport models of tariff plans, subscriptions, balances and YooKassa payments.

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/billing.h"
#include "domain/entities/micro_date_time.h"

namespace zenmor {
class BillingPlan;
class PlanResponse;
class Subscription;
class SubscriptionResponse;
class WorkspaceBalanceMessage;
class WorkspaceBalanceResponse;
class BalanceTransaction;
class BalanceTransactionResponse;
class CreateYooKassaPaymentResponse;
class CheckYooKassaPaymentResponse;
class ListPlansResponse;
class ListTransactionsResponse;
class ListSubscriptionsResponse;
}  // namespace zenmor

struct BillingPlanModel {
  QString id{};                              // copy
  QString name{};                            // copy
  QString description{};                     // copy
  QString price{};                           // copy: decimal text
  std::optional<qint64> periodDays{};        // present
  std::optional<qint64> maxMembers{};        // present
  bool isActive = false;                     // copy
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<MicroDateTime> updatedAt{};  // time

  static BillingPlanModel fromProto(const zenmor::BillingPlan& plan);
  static BillingPlanModel fromProto(const zenmor::PlanResponse& reply);
  nlohmann::ordered_json toJson() const;
  // The entity does not keep updatedAt.
  BillingPlan toDomain() const;
};

struct BillingSubscriptionModel {
  QString id{};                              // copy
  QString workspaceId{};                     // copy
  QString planId{};                          // copy
  QString status{};                          // copy
  std::optional<MicroDateTime> startedAt{};  // time
  std::optional<MicroDateTime> expiresAt{};  // time
  bool autoRenew = false;                    // copy
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<MicroDateTime> updatedAt{};  // time
  std::optional<QString> createdBy{};        // present: the id of the user who subscribed
  std::optional<QString> createdByEmail{};   // present

  static BillingSubscriptionModel fromProto(const zenmor::Subscription& subscription);
  static BillingSubscriptionModel fromProto(const zenmor::SubscriptionResponse& reply);
  nlohmann::ordered_json toJson() const;
  // The entity keeps planId, status, startedAt, expiresAt, autoRenew and createdByEmail.
  BillingSubscription toDomain() const;
};

struct WorkspaceBalanceModel {
  QString workspaceId{};                     // copy
  QString amount{};                          // copy: decimal text
  std::optional<MicroDateTime> updatedAt{};  // time

  static WorkspaceBalanceModel fromProto(const zenmor::WorkspaceBalanceMessage& balance);
  static WorkspaceBalanceModel fromProto(const zenmor::WorkspaceBalanceResponse& reply);
  nlohmann::ordered_json toJson() const;
  // The entity keeps the amount only.
  WorkspaceBalance toDomain() const { return {amount}; }
};

// id to balanceAfter are copied, description to refundEmail present, createdAt by the time rule.
struct BalanceTransactionModel {
  QString id{};
  QString workspaceId{};
  QString type{};
  QString amount{};
  QString balanceAfter{};
  std::optional<QString> description{};
  std::optional<QString> referenceId{};
  std::optional<QString> userId{};
  std::optional<QString> email{};
  std::optional<QString> paymentId{};
  std::optional<QString> receipt{};
  std::optional<QString> currency{};
  std::optional<QString> refundId{};
  std::optional<QString> refundAmount{};
  std::optional<QString> refundStatus{};
  std::optional<QString> refundType{};
  std::optional<QString> refundEmail{};
  std::optional<MicroDateTime> createdAt{};

  static BalanceTransactionModel fromProto(const zenmor::BalanceTransaction& transaction);
  static BalanceTransactionModel fromProto(const zenmor::BalanceTransactionResponse& reply);
  nlohmann::ordered_json toJson() const;
  BalanceTransaction toDomain() const;
};

struct YooKassaCreatePaymentResultModel {
  QString paymentId{};                        // copy
  QString confirmationToken{};                // copy
  QString status{};                           // copy
  QString amount{};                           // copy: decimal text
  QString currency{};                         // copy
  std::optional<QString> payerType{};         // present
  std::optional<QString> payerDisplayName{};  // present
  std::optional<QString> payerInn{};          // present

  static YooKassaCreatePaymentResultModel fromProto(const zenmor::CreateYooKassaPaymentResponse& reply);
  nlohmann::ordered_json toJson() const;
  YooKassaPaymentSession toDomain() const { return {paymentId, confirmationToken}; }
};

struct YooKassaCheckPaymentResultModel {
  QString status{};                                      // copy
  bool balanceUpdated = false;                           // copy
  std::optional<WorkspaceBalanceModel> balance{};        // present
  std::optional<BalanceTransactionModel> transaction{};  // present

  static YooKassaCheckPaymentResultModel fromProto(const zenmor::CheckYooKassaPaymentResponse& reply);
  nlohmann::ordered_json toJson() const;
  // The entity does not keep the transaction.
  YooKassaCheckResult toDomain() const;
};

struct ListPlansResponseDto : ListResponseDto<BillingPlanModel> {
  static ListPlansResponseDto fromProto(const zenmor::ListPlansResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListTransactionsResponseDto : ListResponseDto<BalanceTransactionModel> {
  static ListTransactionsResponseDto fromProto(const zenmor::ListTransactionsResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListSubscriptionsResponseDto {
  QList<BillingSubscriptionModel> subscriptions{};  // the first kListedSubscriptions of the answer
  qsizetype total = 0;                              // how many the answer carried

  static ListSubscriptionsResponseDto fromProto(const zenmor::ListSubscriptionsResponse& reply);
  nlohmann::ordered_json toJson() const;
};
