#pragma once

#include "data/api_client_ws_reports.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's WsReportsService operations (none yet).
class GrpcWsReportsApi : public virtual WsReportsApiClient, protected GrpcArea {};
