/*
 * Answers the health query by awaiting one client call and converting the received model to the
 * domain type.
 */
#include "data/repositories/check_repository_impl.h"

#include "data/api_client_check.h"
#include "data/models/auth_models.h"

CheckRepositoryImpl::CheckRepositoryImpl(std::shared_ptr<CheckApiClient> baseClient)
    : _client(std::move(baseClient)) {}

QCoro::Task<HealthStatus> CheckRepositoryImpl::health() {
  const HealthResponseModel health = co_await _client->health();
  co_return health.toDomain();
}
