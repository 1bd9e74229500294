#pragma once

#include <memory>

#include "domain/repositories/info_repository.h"

class InfoApiClient;

// Public calls of the base client; no token.
class InfoRepositoryImpl : public InfoRepository {
 public:
  explicit InfoRepositoryImpl(std::shared_ptr<InfoApiClient> baseClient);

  QCoro::Task<QList<AclRole>> getAclInfo() override;
  QCoro::Task<QList<AclRole>> getAclWsInfo() override;

 private:
  std::shared_ptr<InfoApiClient> _client;
};
