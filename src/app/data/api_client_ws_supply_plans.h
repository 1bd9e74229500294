#pragma once

// WsSupplyPlansService: no operation yet.

#include <qcoro/qcorotask.h>

class WsSupplyPlansApiClient {
 public:
  virtual ~WsSupplyPlansApiClient() = default;
};
