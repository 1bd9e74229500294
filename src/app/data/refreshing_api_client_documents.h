#pragma once

#include "data/api_client_documents.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's DocumentsService operations (none yet).
class RefreshingDocumentsApi : public virtual DocumentsApiClient, protected RefreshingArea {};
