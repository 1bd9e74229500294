#pragma once

// Round trips of transport models: message -> model (fromProto) -> JSON form and entity (toDomain).
// Expected JSON texts name the two instants below as "@T1@" and "@T2@"; they stand for the instants'
// texts as local date-times of the zone under test (see ZonedTest).

#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/entities/micro_date_time.h"

namespace test {

// 2024-03-05T07:08:09.123456789Z: the nanoseconds beyond the microseconds are dropped.
inline constexpr qint64 kT1Seconds = 1709622489;
inline constexpr qint32 kT1Nanos = 123456789;
inline constexpr qint64 kT1Micros = 1709622489123456;
// 2001-09-09T01:46:40Z.
inline constexpr qint64 kT2Seconds = 1000000000;
inline constexpr qint64 kT2Micros = 1000000000000000;

inline void setT1(google::protobuf::Timestamp* ts) {
  ts->set_seconds(kT1Seconds);
  ts->set_nanos(kT1Nanos);
}
inline void setT2(google::protobuf::Timestamp* ts) {
  ts->set_seconds(kT2Seconds);
}

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

inline std::string localJson(const std::string& json) {
  const auto local = [](qint64 micros) {
    return MicroDateTime::fromMicrosecondsSinceEpoch(micros, MicroDateTime::Zone::Local)
        .toIsoString()
        .toStdString();
  };
  return replaceAll(replaceAll(json, "@T1@", local(kT1Micros)), "@T2@", local(kT2Micros));
}

// A local date-time at the given instant.
inline void expectLocal(const std::optional<MicroDateTime>& value, qint64 micros) {
  ASSERT_TRUE(value.has_value());
  EXPECT_FALSE(value->isUtc());
  EXPECT_EQ(value->microsecondsSinceEpoch(), micros);
}

template <typename Model, typename Message>
struct RoundTrip {
  using Entity = decltype(std::declval<const Model&>().toDomain());
  const char* name;
  Message message;
  std::string json;  // the exact JSON text, with @T1@ and @T2@ for the two instants
  std::function<void(const Entity&)> checkEntity;
};

// Converts each case's message and compares the JSON form and the entity.
template <typename Model, typename Message>
void expectRoundTrips(const std::vector<RoundTrip<Model, Message>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Model model = Model::fromProto(c.message);
    EXPECT_EQ(model.toJson().dump(), localJson(c.json));
    c.checkEntity(model.toDomain());
  }
}

}  // namespace test
