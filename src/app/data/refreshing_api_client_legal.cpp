// RefreshingApiClient: LegalService.
#include "data/refreshing_api_client_legal.h"
#include "data/refreshing_api_client_modes.h"
#include "domain/entities/legal.h"

// Needs no session: the delegate's task is returned as it is, with no repeat.
QCoro::Task<LegalBundle> RefreshingLegalApi::getCurrentLegalBundle() {
  return open(&Api::getCurrentLegalBundle);
}
