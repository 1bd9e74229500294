#pragma once

#include "data/api_client_units.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's UnitsService operations (none yet).
class RefreshingUnitsApi : public virtual UnitsApiClient, protected RefreshingArea {};
