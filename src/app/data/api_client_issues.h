#pragma once

// IssuesService: no operation yet.

#include <qcoro/qcorotask.h>

class IssuesApiClient {
 public:
  virtual ~IssuesApiClient() = default;
};
