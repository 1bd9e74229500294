#include "data/models/unit_models.h"

#include "api/pb/units.pb.h"
#include "api/pb/ws_units.pb.h"
#include "data/models/model_json.h"

UnitItemModel UnitItemModel::fromProto(const zenmor::UnitItem& item) {
  return {textOf(item.name()), textOf(item.full_name()), textOf(item.to_base())};
}

nlohmann::ordered_json UnitItemModel::toJson() const {
  return JsonObjectWriter().text("name", name).text("full_name", fullName).text("to_base", toBase).take();
}

// All three fields are set, even when empty. toStdString encodes the text as UTF-8, and the base
// factor goes out as the same text that was held.
zenmor::UnitItem UnitItemModel::toProto() const {
  zenmor::UnitItem item;
  item.set_name(name.toStdString());
  item.set_full_name(fullName.toStdString());
  item.set_to_base(toBase.toStdString());
  return item;
}

UnitDataModel UnitDataModel::fromProto(const zenmor::UnitData& data) {
  UnitDataModel model{UnitItemModel::fromProto(data.base()), {}, data.precision()};
  for (const auto& entry : data.additional()) {
    // Entries with the keys "box", "pack", "box" leave two keys, and "box" holds the value of the
    // third entry.
    model.additional.insert(textOf(entry.key()), UnitItemModel::fromProto(entry.value()));
  }
  return model;
}

UnitDataModel UnitDataModel::fromDomain(const UnitData& data) {
  // The values are matched by position, so they must stay in the order base, additional,
  // precision.
  return {UnitItemModel::fromDomain(data.base),
          data.additional.mapValues([](const UnitItem& item) { return UnitItemModel::fromDomain(item); }),
          data.precision};
}

nlohmann::ordered_json UnitDataModel::toJson() const {
  return JsonObjectWriter()
      .model("base", base)
      .modelMap("additional", additional)
      .integer("precision", precision)
      .take();
}

UnitData UnitDataModel::toDomain() const {
  return {base.toDomain(), additional.mapValues([](const UnitItemModel& item) { return item.toDomain(); }),
          precision};
}

zenmor::UnitData UnitDataModel::toProto() const {
  zenmor::UnitData data;
  *data.mutable_base() = base.toProto();
  // The map holds each key once, so every entry is sent once, in the map's order.
  for (const auto& [key, item] : additional) {
    // The new entry belongs to data; the pointer serves only to fill it in and must not be
    // deleted.
    zenmor::UnitData::AdditionalEntry* entry = data.add_additional();
    entry->set_key(key.toStdString());
    *entry->mutable_value() = item.toProto();
  }
  // The model keeps 64 bits but the setter is handed an int, so the precision must lie within
  // int's range.
  data.set_precision(int(precision));
  return data;
}

UnitModel UnitModel::fromProto(const zenmor::Unit& unit) {
  return {
      .id = unit.id(),
      .name = textOf(unit.name()),
      .units = UnitDataModel::fromProto(unit.units()),
      .createdAt = tsToDate(unit.created_at()),
      .updatedAt = tsToDate(unit.updated_at()),
  };
}

nlohmann::ordered_json UnitModel::toJson() const {
  return JsonObjectWriter()
      .integer("id", id)
      .text("name", name)
      .model("units", units)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

Unit UnitModel::toDomain() const {
  return {id, name, units.toDomain(), createdAt, updatedAt};
}

WsUnitModel WsUnitModel::fromProto(const zenmor::WsUnit& unit) {
  // The source id goes by its presence flag, because a plain read gives 0 both for an id that was
  // not sent and for a sent 0.
  return {
      .id = unit.id(),
      .workspaceId = textOf(unit.workspace_id()),
      .name = textOf(unit.name()),
      .units = UnitDataModel::fromProto(unit.units()),
      .sourceId = presentInteger(unit.has_source_id(), unit.source_id()),
      .createdAt = tsToDate(unit.created_at()),
      .updatedAt = tsToDate(unit.updated_at()),
  };
}

nlohmann::ordered_json WsUnitModel::toJson() const {
  return JsonObjectWriter()
      .integer("id", id)
      .text("workspace_id", workspaceId)
      .text("name", name)
      .model("units", units)
      .integer("source_id", sourceId)
      .date("created_at", createdAt)
      .date("updated_at", updatedAt)
      .take();
}

WsUnit WsUnitModel::toDomain() const {
  // Matched by position: workspaceId and name are both texts, and the two times share a type, so a
  // swapped pair would still compile and put the values in the wrong fields.
  return {id, workspaceId, name, units.toDomain(), sourceId, createdAt, updatedAt};
}

UnitsListPaginatedDto UnitsListPaginatedDto::fromProto(const zenmor::UnitsListResponse& reply) {
  return readPage<UnitsListPaginatedDto>(reply, reply.units());
}
nlohmann::ordered_json UnitsListPaginatedDto::toJson() const {
  return pageToJson(*this, "units");
}

ListWsUnitsResponseDto ListWsUnitsResponseDto::fromProto(const zenmor::ListWsUnitsResponse& reply) {
  // The workspace's units and the general ones come in different reply types, yet both keep their
  // items in a field called units and are written under the same key.
  return readPage<ListWsUnitsResponseDto>(reply, reply.units());
}
nlohmann::ordered_json ListWsUnitsResponseDto::toJson() const {
  return pageToJson(*this, "units");
}
