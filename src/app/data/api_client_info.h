#pragma once

// InfoService: the role lists, which come as their entities (a list no count names).

#include <QList>

#include <qcoro/qcorotask.h>

struct AclRole;

class InfoApiClient {
 public:
  virtual ~InfoApiClient() = default;
  // The system roles and the workspace roles, in the service's order; public.
  virtual QCoro::Task<QList<AclRole>> getAclInfo() = 0;
  virtual QCoro::Task<QList<AclRole>> getAclWsInfo() = 0;
};
