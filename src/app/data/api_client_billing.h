#pragma once

// BillingService: no operation yet.

#include <qcoro/qcorotask.h>

class BillingApiClient {
 public:
  virtual ~BillingApiClient() = default;
};
