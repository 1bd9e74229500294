#pragma once

#include "data/api_client_talvex.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's TalvexService operations (none yet).
class RefreshingTalvexApi : public virtual TalvexApiClient, protected RefreshingArea {};
