#pragma once

#include "data/api_client_ws_orgs.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsOrgsService operations (none yet).
class RefreshingWsOrgsApi : public virtual WsOrgsApiClient, protected RefreshingArea {};
