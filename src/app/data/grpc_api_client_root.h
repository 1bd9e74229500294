#pragma once

#include "data/api_client_root.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's RootService operations (none yet).
class GrpcRootApi : public virtual RootApiClient, protected GrpcArea {};
