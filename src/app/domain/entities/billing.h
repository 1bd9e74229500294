#pragma once

// Tariff plans, subscriptions, balances and payments. Prices, amounts and balances are decimal texts,
// exactly as the service sent them; nothing here computes with them.

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/micro_date_time.h"

struct BillingPlan {
  QString id{};
  QString name{};
  QString description{};
  QString price{};                     // the price of one period
  std::optional<qint64> periodDays{};  // the length of one period
  std::optional<qint64> maxMembers{};  // absent: no member limit
  bool isActive = false;
  std::optional<MicroDateTime> createdAt{};
};

// A workspace's subscription to a plan; status is the service's name of its state ("active",
// "expired", "cancelled" or another).
struct BillingSubscription {
  QString planId{};
  QString status{};
  std::optional<MicroDateTime> startedAt{};
  std::optional<MicroDateTime> expiresAt{};
  bool autoRenew = false;
  std::optional<QString> createdByEmail{};
};

struct WorkspaceBalance {
  QString amount{};
};

// One movement of a workspace balance; type is the service's name of its kind ("topup" for money paid
// in). Every optional text is absent only when the service did not send it.
struct BalanceTransaction {
  QString id{};
  QString workspaceId{};
  QString type{};
  QString amount{};
  QString balanceAfter{};  // the balance after the movement
  std::optional<QString> description{};
  std::optional<QString> referenceId{};
  std::optional<QString> userId{};
  std::optional<QString> email{};
  std::optional<QString> paymentId{};  // the payment service's id
  std::optional<QString> receipt{};
  std::optional<QString> currency{};
  std::optional<QString> refundId{};
  std::optional<QString> refundAmount{};
  std::optional<QString> refundStatus{};
  std::optional<QString> refundType{};
  std::optional<QString> refundEmail{};
  std::optional<MicroDateTime> createdAt{};
};

// A top-up payment just created: the payment page confirms it with the token.
struct YooKassaPaymentSession {
  QString paymentId{};
  QString confirmationToken{};
};

// The state of a top-up payment; balanceUpdated once it has been credited.
struct YooKassaCheckResult {
  QString status{};
  bool balanceUpdated = false;
  std::optional<WorkspaceBalance> balance{};
};

struct PaginatedBillingPlans {
  QList<BillingPlan> items{};
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct PaginatedTransactions {
  QList<BalanceTransaction> items{};
};

// The subscriptions a workspace has had: tens over its life. An answer of more keeps its first
// kListedSubscriptions (the dialog lists them and says how many the answer carried): the list is shown
// whole, one tile each, and a hostile answer of 200,000 held the window for seconds.
inline constexpr qsizetype kListedSubscriptions = 1000;

struct SubscriptionsList {
  QList<BillingSubscription> items{};
  qsizetype total = 0;  // how many the answer carried: more than items when it was cut
};
