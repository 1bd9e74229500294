#pragma once

// OrgsService: no operation yet.

#include <qcoro/qcorotask.h>

class OrgsApiClient {
 public:
  virtual ~OrgsApiClient() = default;
};
