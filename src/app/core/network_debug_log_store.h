#pragma once

#include <QString>

// The one logging path into the hourly support log files: requests, responses, errors and the
// messages shown to the user. Entries are redacted, formatted and appended in the order logged;
// the log operations return at once and never throw.
class NetworkDebugLogStore {
 public:
  static NetworkDebugLogStore& instance();

  // A "MSG" entry: transport "UI", empty path, body headline + line feed + detail.
  void logUiMessage(const QString& method, const QString& headline, const QString& detail);
};
