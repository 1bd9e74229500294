/*
 * Passes two argument-free queries for role lists to the info repository, one task each; the
 * repository pointer must not be null.
 */
#pragma once

#include <memory>

#include "domain/repositories/info_repository.h"

class InfoUseCases {
 public:
  explicit InfoUseCases(std::shared_ptr<InfoRepository> repository) : _repository(std::move(repository)) {}

  QCoro::Task<QList<AclRole>> getAclInfo() { return _repository->getAclInfo(); }
  QCoro::Task<QList<AclRole>> getAclWsInfo() { return _repository->getAclWsInfo(); }

 private:
  std::shared_ptr<InfoRepository> _repository;
};
