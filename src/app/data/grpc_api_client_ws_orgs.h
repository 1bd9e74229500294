#pragma once

#include "data/api_client_ws_orgs.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsOrgsService operations (none yet).
class GrpcWsOrgsApi : public virtual WsOrgsApiClient, protected GrpcArea {};
