#pragma once

#include "data/api_client_units.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's UnitsService operations (none yet).
class GrpcUnitsApi : public virtual UnitsApiClient, protected GrpcArea {};
