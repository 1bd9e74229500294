#pragma once

#include <memory>

#include "domain/repositories/check_repository.h"

class CheckApiClient;

// A public call of the base client; no token.
class CheckRepositoryImpl : public CheckRepository {
 public:
  explicit CheckRepositoryImpl(std::shared_ptr<CheckApiClient> baseClient);

  QCoro::Task<HealthStatus> health() override;

 private:
  std::shared_ptr<CheckApiClient> _client;
};
