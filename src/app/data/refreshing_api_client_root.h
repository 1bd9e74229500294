#pragma once

#include "data/api_client_root.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's RootService operations (none yet).
class RefreshingRootApi : public virtual RootApiClient, protected RefreshingArea {};
