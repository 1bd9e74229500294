#pragma once

// WsUnitsService: no operation yet.

#include <qcoro/qcorotask.h>

class WsUnitsApiClient {
 public:
  virtual ~WsUnitsApiClient() = default;
};
