#pragma once

#include <QString>

#include <exception>
#include <optional>

#include "helpers/services/messages/resolved_app_message.h"

// Turns a failure, with the fallback message key the calling screen chose ("ws_stock.load_tree.failed"),
// or an event key into a message ready for display, with texts from AppMessageCatalog.
class AppMessageResolver {
 public:
  static AppMessageResolver& instance();

  // Never throws. A null error resolves like any unknown failure.
  ResolvedAppMessage resolveError(std::exception_ptr error, const QString& fallbackKey) const;
  // Nothing when the catalog has no such event or its entry is not to be shown.
  std::optional<ResolvedAppMessage> resolveEvent(const QString& key) const;

  // Shown when the catalog has no text at all, not even for the unknown-error key.
  static QString builtInFallbackText();
};
