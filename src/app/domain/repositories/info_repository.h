/*
 * Abstract asynchronous source of two AclRole lists, each fetched by its own QCoro task without
 * arguments.
 */
#pragma once

#include <QList>

#include <qcoro/qcorotask.h>

#include "domain/entities/acl_role.h"

// The service's role lists; public.
class InfoRepository {
 public:
  virtual ~InfoRepository() = default;

  virtual QCoro::Task<QList<AclRole>> getAclInfo() = 0;
  virtual QCoro::Task<QList<AclRole>> getAclWsInfo() = 0;
};
