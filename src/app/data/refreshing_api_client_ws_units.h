#pragma once

#include "data/api_client_ws_units.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsUnitsService operations (none yet).
class RefreshingWsUnitsApi : public virtual WsUnitsApiClient, protected RefreshingArea {};
