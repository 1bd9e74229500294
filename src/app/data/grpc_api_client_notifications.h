#pragma once

#include "data/api_client_notifications.h"
#include "data/grpc_api_client_area.h"

// GrpcApiClient's NotificationsService operations (none yet).
class GrpcNotificationsApi : public virtual NotificationsApiClient, protected GrpcArea {};
