#pragma once

#include "data/api_client_orgs.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's OrgsService operations (none yet).
class RefreshingOrgsApi : public virtual OrgsApiClient, protected RefreshingArea {};
