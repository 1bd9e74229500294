#pragma once

#include "data/api_client_check.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's CheckService operations, one block each in grpc_api_client_check.cpp.
class GrpcCheckApi : public virtual CheckApiClient, protected GrpcArea {
 public:
  QCoro::Task<HealthResponseModel> health() override;
};
