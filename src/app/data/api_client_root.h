#pragma once

// RootService: no operation yet.

#include <qcoro/qcorotask.h>

class RootApiClient {
 public:
  virtual ~RootApiClient() = default;
};
