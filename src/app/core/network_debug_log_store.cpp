/*
 * Turns logged events into support log text. Each log method fills a NetworkLogEntry stamped with
 * the current time, and append formats it and queues the text with the support log writer.
 * Payloads and errors pass through safeText on the way; an answer may instead be rendered earlier
 * by renderBody and logged through logRenderedResponse, which takes the body as it is. With an
 * application running, the writer expects entries on the UI thread, while renderBody may run
 * elsewhere.
 */
#include "core/network_debug_log_store.h"

#include "core/clock.h"
#include "core/dev_log.h"
#include "core/support_log_writer.h"

namespace {

// When the writer trims a file, it finds where an entry starts by these labels followed by a
// space: a label changed or added here must be changed or added there too.
QString label(NetworkLogType type) {
  switch (type) {
    case NetworkLogType::request:
      return QStringLiteral("REQ");
    case NetworkLogType::response:
      return QStringLiteral("RES");
    case NetworkLogType::error:
      return QStringLiteral("ERR");
    case NetworkLogType::ui:
      return QStringLiteral("MSG");
  }
  // Reached only by a value outside the enumerators, which gets an empty label.
  return {};
}

QString twoDigits(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Logging must never break its caller: a payload that cannot be rendered is logged as such.
QString safeText(const LogPayload& payload) {
  try {
    return LogRedaction::toText(payload);
  } catch (const std::exception& e) {
    qCWarning(lcApp) << "Support log payload not rendered:" << e.what();
  } catch (...) {
    // For what does not derive from std::exception and so has no text to log.
    qCWarning(lcApp) << "Support log payload not rendered";
  }
  return QStringLiteral("<unloggable payload>");
}

}  // namespace

NetworkDebugLogStore& NetworkDebugLogStore::instance() {
  static NetworkDebugLogStore store;
  return store;
}

void NetworkDebugLogStore::logRequest(const QString& method, const QString& path, const LogPayload& payload,
                                      const QString& transport) {
  append({Clock::now(), NetworkLogType::request, transport, method, path, safeText(payload), std::nullopt,
          false});
}

void NetworkDebugLogStore::logResponse(const QString& method, const QString& path, const LogPayload& payload,
                                       const QString& transport, const std::optional<QString>& status,
                                       bool failed) {
  append(
      {Clock::now(), NetworkLogType::response, transport, method, path, safeText(payload), status, failed});
}

void NetworkDebugLogStore::logRenderedResponse(const QString& method, const QString& path, QString body,
                                               const QString& transport) {
  append({Clock::now(), NetworkLogType::response, transport, method, path, std::move(body), std::nullopt,
          false});
}

QString NetworkDebugLogStore::renderBody(const LogPayload& payload) {
  return safeText(payload);
}

void NetworkDebugLogStore::logError(const LogPayload& error, const QString& method, const QString& path,
                                    const QString& transport, const std::optional<QString>& stackTrace,
                                    std::optional<int> statusCode) {
  QString body = safeText(error);
  if (stackTrace) body += u'\n' + *stackTrace;
  std::optional<QString> status;
  if (statusCode) status = QString::number(*statusCode);
  append({Clock::now(), NetworkLogType::error, transport, method, path, body, status, false});
}

void NetworkDebugLogStore::logUiMessage(const QString& method, const QString& headline,
                                        const QString& detail) {
  append({Clock::now(), NetworkLogType::ui, QStringLiteral("UI"), method, QString(),
          headline + u'\n' + detail, std::nullopt, false});
}

QString NetworkDebugLogStore::formatTimestamp(const QDateTime& time) {
  const QDateTime local = time.toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  // QTime counts in milliseconds: 41 ms becomes 41000, padded to "041000", and the fixed zeros
  // bring it to nine digits, ".041000000". The last six digits are therefore zeros in every
  // timestamp.
  return twoDigits(d.day()) + u'.' + twoDigits(d.month()) + u'.' + QString::number(d.year()) + u' ' +
         twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second()) + u'.' +
         QStringLiteral("%1").arg(t.msec() * 1000, 6, 10, QLatin1Char('0')) + QStringLiteral("000");
}

QString NetworkDebugLogStore::formatEntry(const NetworkLogEntry& entry) {
  // An empty path leaves a space at the end of the call line.
  QString text = label(entry.type) + u' ' + formatTimestamp(entry.time) + u'\n' + entry.transport + u' ' +
                 entry.method + u' ' + entry.path;
  // A status of 404 ends the call line with " [404]".
  if (entry.status) text += QStringLiteral(" [") + *entry.status + u']';
  if (!entry.body.isEmpty()) text += u'\n' + entry.body;
  return text;
}

void NetworkDebugLogStore::append(NetworkLogEntry entry) {
  try {
    // The entry's own time also picks the hourly file, so an entry stamped 09:59 goes into the
    // file of hour 09 even when it is written after ten.
    appendSupportLogLine(formatEntry(entry), entry.time);
  } catch (...) {
    // Out of memory at worst; the entry is lost and the caller goes on.
  }
}
