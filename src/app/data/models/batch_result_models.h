#pragma once

// Transport models of the service's batch replies: the number of items processed, under the name the
// reply gives it, and one error text per item that failed, in order. The JSON form has the two keys in
// that order.

#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace zenmor {
class BatchResponse;
class SupplyPlanBatchResponse;
class DeleteOrgBatchResponse;
class DeleteWsOrgBatchResponse;
class DeleteUnitBatchResponse;
class DeleteWsUnitBatchResponse;
class ProductBatchResponse;
class FetchUpdateBatchResponse;
}  // namespace zenmor

// The tariff-plan batches and the supply-plan CSV import and batch deletion.
struct BatchResultDto {
  qint64 count = 0;
  QStringList errors{};

  static BatchResultDto fromProto(const zenmor::BatchResponse& reply);
  static BatchResultDto fromProto(const zenmor::SupplyPlanBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct DeleteOrgBatchResultDto {
  qint64 deleted = 0;
  QStringList errors{};

  static DeleteOrgBatchResultDto fromProto(const zenmor::DeleteOrgBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct DeleteWsOrgBatchResultDto {
  qint64 deleted = 0;
  QStringList errors{};

  static DeleteWsOrgBatchResultDto fromProto(const zenmor::DeleteWsOrgBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct DeleteUnitBatchResultDto {
  qint64 deleted = 0;
  QStringList errors{};

  static DeleteUnitBatchResultDto fromProto(const zenmor::DeleteUnitBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct DeleteWsUnitBatchResultDto {
  qint64 deleted = 0;
  QStringList errors{};

  static DeleteWsUnitBatchResultDto fromProto(const zenmor::DeleteWsUnitBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

// The four product batch DTOs read the same reply, ProductBatchResponse, whose count they name apart.
struct DeleteProductBatchResultDto {
  qint64 deleted = 0;
  QStringList errors{};

  static DeleteProductBatchResultDto fromProto(const zenmor::ProductBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ActivateProductBatchResultDto {
  qint64 activated = 0;
  QStringList errors{};

  static ActivateProductBatchResultDto fromProto(const zenmor::ProductBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct DeactivateProductBatchResultDto {
  qint64 deactivated = 0;
  QStringList errors{};

  static DeactivateProductBatchResultDto fromProto(const zenmor::ProductBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct CreateProductCSVResultDto {
  qint64 created = 0;
  QStringList errors{};

  static CreateProductCSVResultDto fromProto(const zenmor::ProductBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct FetchUpdateBatchResultDto {
  qint64 updated = 0;
  QStringList errors{};

  static FetchUpdateBatchResultDto fromProto(const zenmor::FetchUpdateBatchResponse& reply);
  nlohmann::ordered_json toJson() const;
};
