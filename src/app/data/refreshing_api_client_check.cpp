// RefreshingApiClient: CheckService.
#include "data/refreshing_api_client_check.h"
#include "data/models/auth_models.h"
#include "data/refreshing_api_client_modes.h"

// Calls the delegate once: no token is read, renewed or retried.
QCoro::Task<HealthResponseModel> RefreshingCheckApi::health() {
  return open(&Api::health);
}
