#pragma once

// WsProductsService: no operation yet.

#include <qcoro/qcorotask.h>

class ProductsApiClient {
 public:
  virtual ~ProductsApiClient() = default;
};
