#pragma once

#include "data/api_client_ws_stocks.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsStocksService operations (none yet).
class RefreshingWsStocksApi : public virtual WsStocksApiClient, protected RefreshingArea {};
