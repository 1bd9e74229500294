#pragma once

#include "data/api_client_ws_supply_plans.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsSupplyPlansService operations (none yet).
class RefreshingWsSupplyPlansApi : public virtual WsSupplyPlansApiClient, protected RefreshingArea {};
