#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/log_redaction.h"

// The kind of a support log entry; its label in the file is "REQ", "RES", "ERR" or "MSG".
enum class NetworkLogType { request, response, error, ui };

// One logged event as it is written to the support log.
struct NetworkLogEntry {
  QDateTime time;  // local
  NetworkLogType type = NetworkLogType::request;
  QString transport;  // "gRPC" for service calls, "AUTH" for token handling, "UI" for shown messages
  QString method;
  QString path;  // empty for UI messages
  QString body;  // already redacted; may be empty
  std::optional<QString> status;
  bool failed = false;  // recorded for callers; not printed
};

// The one logging path into the hourly support log files: requests, responses, errors and the
// messages shown to the user. Entries are redacted, formatted and appended in the order logged;
// the log operations return at once and never throw. Nothing is kept in memory.
class NetworkDebugLogStore {
 public:
  static NetworkDebugLogStore& instance();

  // A "REQ" entry whose body is the redacted payload.
  void logRequest(const QString& method, const QString& path, const LogPayload& payload,
                  const QString& transport);
  // A "RES" entry; a status is printed in brackets after the path.
  void logResponse(const QString& method, const QString& path, const LogPayload& payload,
                   const QString& transport, const std::optional<QString>& status = std::nullopt,
                   bool failed = false);
  // A "RES" entry whose body was made already by renderBody: an answer rendered where it was decoded,
  // away from the UI thread, and logged here in its turn.
  void logRenderedResponse(const QString& method, const QString& path, QString body,
                           const QString& transport);
  // The body of an entry: the payload redacted and formatted, or a note that it could not be. Touches
  // nothing but the payload: callable on any thread.
  static QString renderBody(const LogPayload& payload);
  // An "ERR" entry: the redacted error, then the stack trace on the following lines when given.
  void logError(const LogPayload& error, const QString& method, const QString& path, const QString& transport,
                const std::optional<QString>& stackTrace = std::nullopt,
                std::optional<int> statusCode = std::nullopt);
  // A "MSG" entry: transport "UI", empty path, body headline + line feed + detail.
  void logUiMessage(const QString& method, const QString& headline, const QString& detail);

  // "13.12.2026 09:05:07.041250000" in local time: the microseconds within the second and "000".
  static QString formatTimestamp(const QDateTime& time);
  // The text of an entry: the label line, the call line, and the body when there is one.
  static QString formatEntry(const NetworkLogEntry& entry);

 private:
  void append(NetworkLogEntry entry);
};
