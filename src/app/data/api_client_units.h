#pragma once

// UnitsService: no operation yet.

#include <qcoro/qcorotask.h>

class UnitsApiClient {
 public:
  virtual ~UnitsApiClient() = default;
};
