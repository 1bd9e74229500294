#pragma once

#include "data/api_client_billing.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's BillingService operations (none yet).
class GrpcBillingApi : public virtual BillingApiClient, protected GrpcArea {};
