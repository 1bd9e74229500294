#pragma once

// Shared pieces of the model round-trip tests: the instant full messages carry, expectations written
// as JSON text, and the JSON renderings of entities that several families nest (documents).

#include <QList>
#include <QString>
#include <QStringList>

#include <google/protobuf/timestamp.pb.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "domain/entities/document.h"
#include "domain/entities/micro_date_time.h"
#include "support/round_trip.h"

namespace test {

// Full messages carry the instant T1 of the other round trips, 2024-03-05T07:08:09.123456789Z: micro-
// and nanoseconds, of which the models keep the microseconds. Its local texts are written out here, so
// that the expectations do not rest on the date writer under test.
inline constexpr qint64 kSeconds = kT1Seconds;
inline constexpr qint32 kNanos = kT1Nanos;
inline constexpr const char* kLocalUtc = "2024-03-05T07:08:09.123456";
inline constexpr const char* kLocalKiritimati = "2024-03-05T21:08:09.123456";

inline void setTime(google::protobuf::Timestamp* timestamp, qint64 seconds = kSeconds,
                    qint32 nanos = kNanos) {
  timestamp->set_seconds(seconds);
  timestamp->set_nanos(nanos);
}

// Replaces every "{T}" of an expectation by the local text of the full messages' instant, then
// normalises the JSON text (member order kept) so that expectations can be written readably.
inline std::string expectJson(const std::string& text, const std::string& localTime) {
  std::string expanded = text;
  for (size_t at = expanded.find("{T}"); at != std::string::npos; at = expanded.find("{T}", at)) {
    expanded.replace(at, 3, localTime);
  }
  return nlohmann::ordered_json::parse(expanded).dump();
}

inline nlohmann::ordered_json j(const QString& text) {
  return text.toStdString();
}
inline nlohmann::ordered_json j(const std::optional<QString>& text) {
  return text ? j(*text) : nlohmann::ordered_json(nullptr);
}
inline nlohmann::ordered_json j(const QStringList& texts) {
  auto array = nlohmann::ordered_json::array();
  for (const QString& text : texts) array.push_back(text.toStdString());
  return array;
}
// A date-time as the JSON writer writes it (a final "Z" marks UTC), or null when absent.
inline nlohmann::ordered_json j(const std::optional<MicroDateTime>& date) {
  return date ? j(date->toIsoString()) : nlohmann::ordered_json(nullptr);
}
template <typename T, typename Render>
nlohmann::ordered_json list(const QList<T>& items, Render render) {
  auto array = nlohmann::ordered_json::array();
  for (const T& item : items) array.push_back(render(item));
  return array;
}

inline nlohmann::ordered_json render(const DocumentLink& link) {
  return {{"entityType", j(link.entityType)}, {"entityId", j(link.entityId)}};
}

inline nlohmann::ordered_json render(const Document& document) {
  return {{"id", j(document.id)},
          {"workspaceId", j(document.workspaceId)},
          {"filename", j(document.filename)},
          {"contentType", j(document.contentType)},
          {"size", document.size},
          {"sha256", j(document.sha256)},
          {"note", j(document.note)},
          {"uploadedBy", j(document.uploadedBy)},
          {"createdAt", j(document.createdAt)},
          {"links", list(document.links, [](const DocumentLink& link) { return render(link); })}};
}

inline nlohmann::ordered_json renderDocuments(const QList<Document>& documents) {
  return list(documents, [](const Document& document) { return render(document); });
}

}  // namespace test
