#pragma once

#include "data/api_client_documents.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's DocumentsService operations (none yet).
class GrpcDocumentsApi : public virtual DocumentsApiClient, protected GrpcArea {};
