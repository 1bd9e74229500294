#pragma once

// TalvexService: no operation yet.

#include <qcoro/qcorotask.h>

class TalvexApiClient {
 public:
  virtual ~TalvexApiClient() = default;
};
