#include "helpers/services/messages/app_message_catalog.h"

#include "helpers/services/localizations/language.h"

AppMessageCatalog& AppMessageCatalog::instance() {
  static AppMessageCatalog catalog;
  return catalog;
}

QCoro::Task<> AppMessageCatalog::changeLanguage(const Language&) { co_return; }

std::optional<QString> AppMessageCatalog::textByErrorKey(const QString&) const { return std::nullopt; }
