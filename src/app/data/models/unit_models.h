#pragma once

// Transport models of measurement units. The unit set is the one model that also goes back into a
// protocol message (toProto): the client creates and edits unit sets.

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/ordered_map.h"
#include "domain/entities/unit.h"

namespace zenmor {
class UnitItem;
class UnitData;
class Unit;
class UnitsListResponse;
class WsUnit;
class ListWsUnitsResponse;
}  // namespace zenmor

struct UnitItemModel {
  QString name{};      // copy
  QString fullName{};  // copy
  QString toBase{};    // copy: decimal text, never parsed

  static UnitItemModel fromProto(const zenmor::UnitItem& item);
  static UnitItemModel fromDomain(const UnitItem& item) { return {item.name, item.fullName, item.toBase}; }
  nlohmann::ordered_json toJson() const;
  UnitItem toDomain() const { return {name, fullName, toBase}; }
  zenmor::UnitItem toProto() const;
};

struct UnitDataModel {
  // Read without presence: a message without a base gives three empty texts.
  UnitItemModel base{};
  // map, in the order of the message's entries; a later entry with an equal key replaces the value.
  OrderedMap<UnitItemModel> additional{};
  qint64 precision = 0;  // copy: decimal places of quantities

  static UnitDataModel fromProto(const zenmor::UnitData& data);
  // The unit set a repository sends: same base, same keys in the same order, same precision.
  static UnitDataModel fromDomain(const UnitData& data);
  // All three keys are always written; no additional units give an empty object.
  nlohmann::ordered_json toJson() const;
  UnitData toDomain() const;
  // The base is always set, even when its texts are empty.
  zenmor::UnitData toProto() const;
};

struct UnitModel {
  qint64 id = 0;                             // copy
  QString name{};                            // copy
  UnitDataModel units{};                     // read without presence
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<MicroDateTime> updatedAt{};  // time

  static UnitModel fromProto(const zenmor::Unit& unit);
  nlohmann::ordered_json toJson() const;
  Unit toDomain() const;
};

struct WsUnitModel {
  qint64 id = 0;                             // copy
  QString workspaceId{};                     // copy
  QString name{};                            // copy
  UnitDataModel units{};                     // read without presence
  std::optional<qint64> sourceId{};          // present
  std::optional<MicroDateTime> createdAt{};  // time
  std::optional<MicroDateTime> updatedAt{};  // time

  static WsUnitModel fromProto(const zenmor::WsUnit& unit);
  nlohmann::ordered_json toJson() const;
  WsUnit toDomain() const;
};

struct UnitsListPaginatedDto : PagedDto<UnitModel> {
  static UnitsListPaginatedDto fromProto(const zenmor::UnitsListResponse& reply);
  nlohmann::ordered_json toJson() const;
};

struct ListWsUnitsResponseDto : ListResponseDto<WsUnitModel> {
  static ListWsUnitsResponseDto fromProto(const zenmor::ListWsUnitsResponse& reply);
  nlohmann::ordered_json toJson() const;
};
