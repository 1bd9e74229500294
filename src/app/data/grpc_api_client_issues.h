#pragma once

#include "data/api_client_issues.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's IssuesService operations (none yet).
class GrpcIssuesApi : public virtual IssuesApiClient, protected GrpcArea {};
