/*
 * Answers time from one replaceable function, or from the system clock while that is empty.
 */
#include "core/clock.h"

namespace {
std::function<QDateTime()>& source() {
  static std::function<QDateTime()> fn;
  return fn;
}
}  // namespace

QDateTime Clock::now() {
  // A replacement may return UTC; the instant stays the same.
  if (const auto& fn = source()) return fn().toLocalTime();
  return QDateTime::currentDateTime();
}

qint64 Clock::nowMsecsSinceEpoch() {
  return now().toMSecsSinceEpoch();
}

void Clock::setForTesting(std::function<QDateTime()> fn) {
  source() = std::move(fn);
}
