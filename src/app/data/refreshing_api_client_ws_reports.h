#pragma once

#include "data/api_client_ws_reports.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsReportsService operations (none yet).
class RefreshingWsReportsApi : public virtual WsReportsApiClient, protected RefreshingArea {};
