#pragma once

// NotificationsService: no operation yet.

#include <qcoro/qcorotask.h>

class NotificationsApiClient {
 public:
  virtual ~NotificationsApiClient() = default;
};
