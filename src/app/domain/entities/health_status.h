#pragma once

#include <QString>

// The service's health answer as the client keeps it: the service's version, possibly empty.
struct HealthStatus {
  QString version{};
};
