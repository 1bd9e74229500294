#include "core/network_debug_log_store.h"

NetworkDebugLogStore& NetworkDebugLogStore::instance() {
  static NetworkDebugLogStore store;
  return store;
}

void NetworkDebugLogStore::logUiMessage(const QString&, const QString&, const QString&) {}
