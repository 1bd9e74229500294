#pragma once

// Transport models of the workspace's product catalogue.

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "data/models/org_models.h"
#include "data/models/page_dtos.h"
#include "data/models/unit_models.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/product.h"

namespace zenmor {
class WsProduct;
class ProductAnalog;
class ListProductsResponse;
}  // namespace zenmor

// The message's workspaceId is not kept.
struct ProductModel {
  QString id{};                              // copy
  QString name{};                            // copy
  std::optional<QString> fullName{};         // non-empty
  std::optional<QString> model{};            // non-empty
  std::optional<QString> article{};          // non-empty
  std::optional<QString> description{};      // non-empty
  std::optional<UnitDataModel> units{};      // present
  std::optional<OrgModel> manufacturer{};    // present
  bool isActive = false;                     // copy
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<MicroDateTime> updatedAt{};  // time

  static ProductModel fromProto(const zenmor::WsProduct& product);
  nlohmann::ordered_json toJson() const;
  Product toDomain() const;
};

struct ProductAnalogModel {
  QString id{};                                 // copy
  QString productId{};                          // copy
  QString analogProductId{};                    // copy
  QString ratio{};                              // copy: decimal text
  bool isBidirectional = false;                 // copy
  std::optional<QString> note{};                // non-empty
  std::optional<MicroDateTime> createdAt{};     // time
  std::optional<QString> productName{};         // non-empty
  std::optional<QString> productModel{};        // non-empty
  std::optional<QString> analogProductName{};   // non-empty
  std::optional<QString> analogProductModel{};  // non-empty
  bool inverted = false;                        // copy

  static ProductAnalogModel fromProto(const zenmor::ProductAnalog& analog);
  nlohmann::ordered_json toJson() const;
  // The entity does not keep createdAt.
  ProductAnalog toDomain() const;
};

struct ProductsListPaginatedDto : PagedDto<ProductModel> {
  static ProductsListPaginatedDto fromProto(const zenmor::ListProductsResponse& reply);
  nlohmann::ordered_json toJson() const;
};
