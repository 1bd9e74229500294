#include "helpers/services/messages/ui_message_log.h"

#include "core/log_redaction.h"
#include "core/network_debug_log_store.h"

namespace {
UiMessageLog::Sink& sinkOverride() {
  static UiMessageLog::Sink sink;
  return sink;
}
}  // namespace

void UiMessageLog::write(const QString& method, const QString& headline, const QString& detail) {
  // A shown message may quote what the user typed or what the service sent back, secrets included.
  const QString safeHeadline = LogRedaction::redactText(headline);
  const QString safeDetail = LogRedaction::redactText(detail);
  if (const auto& sink = sinkOverride()) {
    sink(method, safeHeadline, safeDetail);
    return;
  }
  NetworkDebugLogStore::instance().logUiMessage(method, safeHeadline, safeDetail);
}

void UiMessageLog::setSinkForTesting(Sink sink) {
  sinkOverride() = std::move(sink);
}
