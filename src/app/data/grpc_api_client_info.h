#pragma once

#include "data/api_client_info.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's InfoService operations, one block each in grpc_api_client_info.cpp.
class GrpcInfoApi : public virtual InfoApiClient, protected GrpcArea {
 public:
  QCoro::Task<QList<AclRole>> getAclInfo() override;
  QCoro::Task<QList<AclRole>> getAclWsInfo() override;
};
