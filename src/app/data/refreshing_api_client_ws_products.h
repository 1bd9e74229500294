#pragma once

#include "data/api_client_ws_products.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's WsProductsService operations (none yet).
class RefreshingWsProductsApi : public virtual ProductsApiClient, protected RefreshingArea {};
