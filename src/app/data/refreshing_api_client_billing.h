#pragma once

#include "data/api_client_billing.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's BillingService operations (none yet).
class RefreshingBillingApi : public virtual BillingApiClient, protected RefreshingArea {};
