#pragma once

#include <QString>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_backend/fake_area.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_reply.h"

// Small helpers that several areas of the fake service use.
namespace test {

inline std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

inline int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whether the fake's clock runs on the real time (see fakeClockStep); off at first.
inline std::atomic<bool>& fakeClockRealTime() {
  static std::atomic<bool> realTime{false};
  return realTime;
}

// The time of the next record an area makes, its last record being at `last` (updated). The fake's
// areas count on from 2026-01-01 in steps of their own, so that tests read known dates. On the real
// time (the demo's service, once its data is seeded) a record is dated now, and still after the area's
// last one, so that records keep their order.
inline int64_t fakeClockStep(int64_t& last, int64_t step) {
  last = fakeClockRealTime() ? std::max(nowSeconds(), last + 1) : last + step;
  return last;
}

// The time of the next record an area makes, its last record being at `last` (updated): `at` when the
// record comes with a time of its own (seeded history, such as the demo's, dated from the day it runs;
// the area's clock then stands there, so that what follows it follows it), else fakeClockStep.
inline int64_t fakeClockAt(int64_t& last, int64_t at, int64_t step) {
  if (at == 0) return fakeClockStep(last, step);
  last = at;
  return at;
}

// Whether `part` occurs in `text`, case folded.
inline bool containsFolded(const std::string& text, const std::string& part) {
  return QString::fromStdString(text).contains(QString::fromStdString(part), Qt::CaseInsensitive);
}

// The e-mail of the account, empty when there is none.
inline std::string emailOf(const FakeModel& model, const std::string& userId) {
  const auto it = model.accounts.find(userId);
  return it == model.accounts.end() ? std::string() : it->second.email;
}

// The request's "inn" field, empty when it has none.
inline std::string requestInn(const FakeCall& call) {
  const auto* field = call.request->GetDescriptor()->FindFieldByName("inn");
  return field ? call.request->GetReflection()->GetString(*call.request, field) : std::string();
}

// A batch answer: the number handled, then one error text per unknown id.
template <typename Response>
FakeReply batchReply(int count, const std::vector<std::string>& errors, void (Response::*setCount)(int32_t)) {
  Response response;
  (response.*setCount)(count);
  for (const std::string& error : errors) response.add_errors(error);
  return FakeReply::message(response);
}

}  // namespace test
