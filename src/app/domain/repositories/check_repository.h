/*
 * Lets callers await the service's health through an abstract interface, without arguments.
 */
#pragma once

#include <qcoro/qcorotask.h>

#include "domain/entities/health_status.h"

// The service's health; public.
class CheckRepository {
 public:
  virtual ~CheckRepository() = default;

  virtual QCoro::Task<HealthStatus> health() = 0;
};
