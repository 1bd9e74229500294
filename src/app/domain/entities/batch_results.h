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

// Deleting several workspace organisations: the number deleted and one error text per INN that failed.
using DeleteWsOrgBatchResult = BatchResult;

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

// The workspace unit and product batches and the product CSV import: the number of items processed and
// one error text per item that failed, so that the screens can say how many failed.
using DeleteWsUnitBatchResult = BatchResult;
using DeleteProductBatchResult = BatchResult;
using ActivateProductBatchResult = BatchResult;
using DeactivateProductBatchResult = BatchResult;
using CreateProductCSVResult = BatchResult;
