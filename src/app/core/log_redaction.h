#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace google::protobuf {
class Message;
}

// A value handed to the support log, in one of the shapes callers hold: a protocol message, a
// structured JSON value, a text, byte data, an error, or nothing. Like a string view it refers to
// the caller's message or JSON value, so it lives only as a parameter of one logging call.
// Byte data inside a JSON value is a JSON binary value (ordered_json::binary), never a list of numbers.
class LogPayload {
 public:
  LogPayload() = default;
  LogPayload(std::nullptr_t) {}
  LogPayload(const google::protobuf::Message& message) : _value(&message) {}
  LogPayload(const nlohmann::ordered_json& json) : _value(&json) {}
  LogPayload(QString text) : _value(std::move(text)) {}
  LogPayload(const char* text) : _value(QString::fromUtf8(text)) {}
  LogPayload(QByteArray bytes) : _value(std::move(bytes)) {}
  // An error is logged by its text form.
  LogPayload(const std::exception& error) : _value(QString::fromUtf8(error.what())) {}

  using Value = std::variant<std::monostate, const google::protobuf::Message*, const nlohmann::ordered_json*,
                             QString, QByteArray>;
  const Value& value() const { return _value; }

 private:
  Value _value;
};

// Masks secrets and summarises byte data and long texts before anything reaches the support log,
// so that a user can hand the log to support without giving away credentials or file contents.
// Stateless; the patterns are compiled once.
class LogRedaction {
 public:
  static const QString secretMask;  // passwords and other secret values
  static const QString tokenMask;   // tokens, JWT-like strings, bearer values, verification codes

  // Free texts are written whole below this many characters (after redaction).
  static constexpr qsizetype freeTextLimit = 4096;
  // Texts under a binary key are written whole below this many characters.
  static constexpr qsizetype binaryTextLimit = 256;
  // A list in a structured value is written up to this many items, then the count of the rest; an entry
  // writes at most entryItemsLimit items of all its lists, depth first (a list within a list counts
  // its items too): an answer of any size and nesting costs the log a bounded time and room.
  static constexpr qsizetype listItemsLimit = 100;
  static constexpr qsizetype entryItemsLimit = 1000;

  // The loggable text of a value: nothing gives an empty text; byte data its summary; structured
  // values (and texts that parse as a JSON object or array) masked JSON with two-blank indentation;
  // other texts redacted, and summarised when long.
  static QString toText(const LogPayload& payload);

  // The masked copy of a value; `key` is the map key under which the value stands.
  static nlohmann::ordered_json maskSensitive(const nlohmann::ordered_json& value,
                                              const std::optional<QString>& key = std::nullopt);
  static nlohmann::ordered_json maskSensitive(const google::protobuf::Message& message,
                                              const std::optional<QString>& key = std::nullopt);

  // The summary of byte data or of a long text; a shorter text redacted; anything else unchanged.
  static nlohmann::ordered_json summarizeBinaryValue(const nlohmann::ordered_json& value);

  // "<bytes: count>"
  static QString binarySummary(qint64 count);

  // The text with JWT-like strings, bearer values, password, PIN and one-time-password assignments and
  // the values of the query or fragment parameters token, access_token, refresh_token, id_token, code
  // and state masked.
  static QString redactText(const QString& text);

  // The proto3 JSON form of a message (lower camel case names, 64-bit integers as texts, well-known
  // types in their JSON shapes), unmasked except that every bytes field is already its summary:
  // file contents never reach the log, whatever the field is called.
  static nlohmann::ordered_json messageToJson(const google::protobuf::Message& message);
};
