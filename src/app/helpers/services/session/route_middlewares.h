#pragma once

#include <QList>

#include "helpers/navigation/navigator.h"

// A user must be signed in; else "/auth/login".
class AuthMiddleware : public RouteMiddleware {
 public:
  std::optional<QString> redirect(const QString& route) const override;
};

// The signed-in user must hold every bit of the all-list and one of the any-list (an empty list asks
// nothing); else "/error/404". Signed out: "/auth/login".
class AclMiddleware : public RouteMiddleware {
 public:
  AclMiddleware(QList<int> all, QList<int> any) : _all(std::move(all)), _any(std::move(any)) {}
  std::optional<QString> redirect(const QString& route) const override;

  const QList<int>& all() const { return _all; }
  const QList<int>& any() const { return _any; }

 private:
  QList<int> _all;
  QList<int> _any;
};

// A workspace must be connected; else "/app/workspace/list". Signed out: "/auth/login".
class WorkspaceSessionMiddleware : public RouteMiddleware {
 public:
  std::optional<QString> redirect(const QString& route) const override;
};
