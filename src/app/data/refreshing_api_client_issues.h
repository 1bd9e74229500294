#pragma once

#include "data/api_client_issues.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's IssuesService operations (none yet).
class RefreshingIssuesApi : public virtual IssuesApiClient, protected RefreshingArea {};
