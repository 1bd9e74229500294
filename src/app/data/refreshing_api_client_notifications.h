#pragma once

#include "data/api_client_notifications.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's NotificationsService operations (none yet).
class RefreshingNotificationsApi : public virtual NotificationsApiClient, protected RefreshingArea {};
