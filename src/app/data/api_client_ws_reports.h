#pragma once

// WsReportsService: no operation yet.

#include <qcoro/qcorotask.h>

class WsReportsApiClient {
 public:
  virtual ~WsReportsApiClient() = default;
};
