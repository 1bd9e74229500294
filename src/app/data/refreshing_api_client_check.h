#pragma once

#include "data/api_client_check.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's CheckService operations, one line each in refreshing_api_client_check.cpp.
class RefreshingCheckApi : public virtual CheckApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = CheckApiClient;

 public:
  QCoro::Task<HealthResponseModel> health() override;
};
