#include "helpers/services/messages/ui_message_log.h"

#include "core/network_debug_log_store.h"

namespace {
UiMessageLog::Sink& sinkOverride() {
  static UiMessageLog::Sink sink;
  return sink;
}
}  // namespace

void UiMessageLog::write(const QString& method, const QString& headline, const QString& detail) {
  if (const auto& sink = sinkOverride()) {
    sink(method, headline, detail);
    return;
  }
  NetworkDebugLogStore::instance().logUiMessage(method, headline, detail);
}

void UiMessageLog::setSinkForTesting(Sink sink) {
  sinkOverride() = std::move(sink);
}
