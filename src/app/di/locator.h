#pragma once

#include <QString>
#include <memory>

#include "di/service_locator.h"

// Registers every token store, token manager, API client, repository and use case of the application
// in getIt() as lazy singletons; nothing is created yet. Safe to call any number of times: only the
// first call registers.
void setupLocator();

// The registered instance of T, the registrations made first.
template <typename T>
std::shared_ptr<T> locate() {
  setupLocator();
  return getIt().get<T>();
}

// The instance names of the two API clients.
inline const QString kBaseClient = QStringLiteral("baseClient");
inline const QString kAuthorizedClient = QStringLiteral("authorizedClient");
