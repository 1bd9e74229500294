#pragma once

#include "data/api_client_info.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's InfoService operations, one line each in refreshing_api_client_info.cpp.
class RefreshingInfoApi : public virtual InfoApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = InfoApiClient;

 public:
  QCoro::Task<QList<AclRole>> getAclInfo() override;
  QCoro::Task<QList<AclRole>> getAclWsInfo() override;
};
