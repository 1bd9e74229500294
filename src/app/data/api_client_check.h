/*
 * Lets callers await the service's health without passing any access token.
 */
#pragma once

// CheckService: the service's health.

#include <qcoro/qcorotask.h>

struct HealthResponseModel;

class CheckApiClient {
 public:
  virtual ~CheckApiClient() = default;
  virtual QCoro::Task<HealthResponseModel> health() = 0;
};
