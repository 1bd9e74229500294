#pragma once

#include "data/api_client_legal.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's LegalService operations, one line each in refreshing_api_client_legal.cpp.
class RefreshingLegalApi : public virtual LegalApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = LegalApiClient;

 public:
  QCoro::Task<LegalBundle> getCurrentLegalBundle() override;
};
