#pragma once

#include "data/api_client_ws_supply_plans.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsSupplyPlansService operations (none yet).
class GrpcWsSupplyPlansApi : public virtual WsSupplyPlansApiClient, protected GrpcArea {};
