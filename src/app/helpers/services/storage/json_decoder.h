#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

// A small typed reader of one JSON text (the saved theme preference and similar values).
class JSONDecoder {
 public:
  // Parses the text: an object becomes jsonObject, an array jsonList; anything else sets neither.
  explicit JSONDecoder(const QString& text);

  const std::optional<QJsonObject>& jsonObject() const { return _jsonObject; }
  const std::optional<QJsonArray>& jsonList() const { return _jsonList; }

  // The member's value in text form; nothing when the member is missing, is null, or reads "null" in
  // any letter case.
  std::optional<QString> getStringOrNull(const QString& key) const;

  // The value whose name equals the member's text exactly (letter case matters), first match in the
  // order given.
  template <typename E>
  std::optional<E> getEnumOrNull(const QString& key, std::initializer_list<E> values,
                                 const std::type_identity_t<std::function<QString(E)>>& nameOf) const {
    const std::optional<QString> text = getStringOrNull(key);
    if (!text) return std::nullopt;
    for (E value : values) {
      if (nameOf(value) == *text) return value;
    }
    return std::nullopt;
  }

  template <typename E>
  E getEnum(const QString& key, std::initializer_list<E> values,
            const std::type_identity_t<std::function<QString(E)>>& nameOf, E defaultValue) const {
    return getEnumOrNull(key, values, nameOf).value_or(defaultValue);
  }

 private:
  std::optional<QJsonObject> _jsonObject;
  std::optional<QJsonArray> _jsonList;
};
