/*
 * Passes a health query to the check repository and returns its task; the repository must not be
 * null.
 */
#pragma once

#include <memory>

#include "domain/repositories/check_repository.h"

class CheckUseCases {
 public:
  explicit CheckUseCases(std::shared_ptr<CheckRepository> repository) : _repository(std::move(repository)) {}

  QCoro::Task<HealthStatus> health() { return _repository->health(); }

 private:
  std::shared_ptr<CheckRepository> _repository;
};
