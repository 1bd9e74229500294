#pragma once

#include <QString>

#include <functional>

// Where resolved and shown messages are recorded besides the developer log: the support log's UI
// entries. Tests listen here instead of reading log files.
class UiMessageLog {
 public:
  using Sink = std::function<void(const QString& method, const QString& headline, const QString& detail)>;

  // Both texts are redacted as free text before they are written.
  static void write(const QString& method, const QString& headline, const QString& detail);

  // Test seam: every write goes to the sink instead (empty restores the support log).
  static void setSinkForTesting(Sink sink);
};
