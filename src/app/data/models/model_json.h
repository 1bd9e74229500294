#pragma once

// Writing the JSON form of transport models. Only the models' own sources include this header: it
// pulls in the whole JSON library. Keys are the fields' snake-case names, in the order of the fields;
// a field that can be absent is left out when absent, every other one is always written.

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

#include "data/models/model_rules.h"
#include "data/models/page_dtos.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/ordered_map.h"

class JsonObjectWriter {
 public:
  JsonObjectWriter() : _json(nlohmann::ordered_json::object()) {}

  JsonObjectWriter& text(const char* key, const QString& value) {
    _json[key] = value.toStdString();
    return *this;
  }
  JsonObjectWriter& text(const char* key, const std::optional<QString>& value) {
    if (value) text(key, *value);
    return *this;
  }
  JsonObjectWriter& flag(const char* key, bool value) {
    _json[key] = value;
    return *this;
  }
  JsonObjectWriter& integer(const char* key, qint64 value) {
    _json[key] = static_cast<std::int64_t>(value);
    return *this;
  }
  JsonObjectWriter& integer(const char* key, const std::optional<qint64>& value) {
    if (value) integer(key, *value);
    return *this;
  }
  JsonObjectWriter& date(const char* key, const std::optional<MicroDateTime>& value) {
    if (value) text(key, value->toIsoString());
    return *this;
  }
  JsonObjectWriter& texts(const char* key, const QStringList& values) {
    auto array = nlohmann::ordered_json::array();
    for (const QString& value : values) array.push_back(value.toStdString());
    _json[key] = std::move(array);
    return *this;
  }
  JsonObjectWriter& texts(const char* key, const std::optional<QStringList>& values) {
    if (values) texts(key, *values);
    return *this;
  }
  // A map of texts as an object with the map's keys, in the map's order.
  JsonObjectWriter& textMap(const char* key, const OrderedMap<QString>& values) {
    auto object = nlohmann::ordered_json::object();
    for (const auto& [entryKey, value] : values) object[entryKey.toStdString()] = value.toStdString();
    _json[key] = std::move(object);
    return *this;
  }
  template <typename Model>
  JsonObjectWriter& model(const char* key, const Model& value) {
    _json[key] = value.toJson();
    return *this;
  }
  template <typename Model>
  JsonObjectWriter& model(const char* key, const std::optional<Model>& value) {
    if (value) model(key, *value);
    return *this;
  }
  template <typename Model>
  JsonObjectWriter& models(const char* key, const QList<Model>& values) {
    auto array = nlohmann::ordered_json::array();
    for (const Model& value : values) array.push_back(value.toJson());
    _json[key] = std::move(array);
    return *this;
  }
  template <typename Model>
  JsonObjectWriter& models(const char* key, const std::optional<QList<Model>>& values) {
    if (values) models(key, *values);
    return *this;
  }
  // A map of models as an object with the map's keys, in the map's order.
  template <typename Model>
  JsonObjectWriter& modelMap(const char* key, const OrderedMap<Model>& values) {
    auto object = nlohmann::ordered_json::object();
    for (const auto& [entryKey, value] : values) object[entryKey.toStdString()] = value.toJson();
    _json[key] = std::move(object);
    return *this;
  }

  nlohmann::ordered_json take() { return std::move(_json); }

 private:
  nlohmann::ordered_json _json;
};

// The JSON form of a page DTO: the items under their key, then the numbers in the shape's order.
template <typename Model>
nlohmann::ordered_json pageToJson(const PagedDto<Model>& dto, const char* itemsKey) {
  return JsonObjectWriter()
      .models(itemsKey, dto.items)
      .integer("page", dto.page)
      .integer("limit", dto.limit)
      .integer("total", dto.total)
      .integer("total_pages", dto.totalPages)
      .take();
}
template <typename Model>
nlohmann::ordered_json pageToJson(const ListResponseDto<Model>& dto, const char* itemsKey) {
  return JsonObjectWriter()
      .models(itemsKey, dto.items)
      .integer("total", dto.total)
      .integer("page", dto.page)
      .integer("limit", dto.limit)
      .integer("total_pages", dto.totalPages)
      .take();
}
