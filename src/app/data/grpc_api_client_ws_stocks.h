#pragma once

#include "data/api_client_ws_stocks.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsStocksService operations (none yet).
class GrpcWsStocksApi : public virtual WsStocksApiClient, protected GrpcArea {};
