#pragma once

#include <QDateTime>

#include <functional>

// The one source of "now" for code whose behaviour depends on the time of day (log file names,
// pruning, token expiry, report file names). Tests replace it with a fixed or stepping clock.
class Clock {
 public:
  // The current local date and time.
  static QDateTime now();
  // The current time in milliseconds since the epoch (UTC).
  static qint64 nowMsecsSinceEpoch();

  // Test seam: replaces the clock until reset with an empty function.
  static void setForTesting(std::function<QDateTime()> source);
};
