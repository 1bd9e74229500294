#pragma once

// WsStocksService: no operation yet.

#include <qcoro/qcorotask.h>

class WsStocksApiClient {
 public:
  virtual ~WsStocksApiClient() = default;
};
