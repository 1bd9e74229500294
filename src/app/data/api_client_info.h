#pragma once

// InfoService: the role lists.

#include <QList>

#include <qcoro/qcorotask.h>

struct AclRoleModel;

class InfoApiClient {
 public:
  virtual ~InfoApiClient() = default;
  // The system roles and the workspace roles, in the service's order; public.
  virtual QCoro::Task<QList<AclRoleModel>> getAclInfo() = 0;
  virtual QCoro::Task<QList<AclRoleModel>> getAclWsInfo() = 0;
};
