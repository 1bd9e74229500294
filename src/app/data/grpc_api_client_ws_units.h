#pragma once

#include "data/api_client_ws_units.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsUnitsService operations (none yet).
class GrpcWsUnitsApi : public virtual WsUnitsApiClient, protected GrpcArea {};
