#pragma once

// Results of batch operations as the controllers receive them.

#include <QStringList>

// The tariff-plan batch operations, and the supply-plan CSV import and batch deletion: the number of
// items processed and one error text per item that failed.
struct BatchResult {
  qint64 count = 0;
  QStringList errors{};
};

// Refreshing several registry organisations from the outside registers.
struct FetchUpdateBatchResult {
  qint64 updated = 0;
  QStringList errors{};
};

// Deleting several workspace organisations: only the error texts are passed on.
struct DeleteWsOrgBatchResult {
  QStringList errors{};
};

// Deleting several registry organisations or global units: the number deleted and one error text per
// item that was not, in the reply's order.
struct DeleteOrgBatchResult {
  qint64 count = 0;
  QStringList errors{};
};
struct DeleteUnitBatchResult {
  qint64 count = 0;
  QStringList errors{};
};

// These only say that the call completed: the counts and errors of the reply are not passed on.
struct DeleteWsUnitBatchResult {};
struct DeleteProductBatchResult {};
struct ActivateProductBatchResult {};
struct DeactivateProductBatchResult {};
