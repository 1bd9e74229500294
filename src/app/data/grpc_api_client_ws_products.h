#pragma once

#include "data/api_client_ws_products.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsProductsService operations (none yet).
class GrpcWsProductsApi : public virtual ProductsApiClient, protected GrpcArea {};
