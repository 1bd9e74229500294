#pragma once

#include "data/api_client_talvex.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's TalvexService operations (none yet).
class GrpcTalvexApi : public virtual TalvexApiClient, protected GrpcArea {};
