#pragma once

// DocumentsService: no operation yet.

#include <qcoro/qcorotask.h>

class DocumentsApiClient {
 public:
  virtual ~DocumentsApiClient() = default;
};
