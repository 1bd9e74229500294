#pragma once

#include "data/api_client_legal.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's LegalService operations, one block each in grpc_api_client_legal.cpp.
class GrpcLegalApi : public virtual LegalApiClient, protected GrpcArea {
 public:
  // Fails with a format error when a publication date of the bundle or of a document is not ISO 8601.
  QCoro::Task<LegalBundle> getCurrentLegalBundle() override;
};
