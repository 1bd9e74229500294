#pragma once

#include "data/api_client_orgs.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's OrgsService operations (none yet).
class GrpcOrgsApi : public virtual OrgsApiClient, protected GrpcArea {};
