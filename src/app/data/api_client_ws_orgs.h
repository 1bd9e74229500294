#pragma once

// WsOrgsService: no operation yet.

#include <qcoro/qcorotask.h>

class WsOrgsApiClient {
 public:
  virtual ~WsOrgsApiClient() = default;
};
