#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class TokenModes;

// The base of RefreshingApiClient's area classes (RefreshingAuthApi, RefreshingWsStocksApi …): each
// area class forwards the operations of one service to the delegate, every operation in one line that
// names its token mode:
//
//   open       the public calls: the delegate at once, with the caller's arguments and no token;
//   user       the user's access token, refreshed when it expires or is refused;
//   active     the workspace token while one is held, else the user's; renewed accordingly;
//   workspace  the workspace token, which must be held; renewed by reconnecting the workspace;
//   workspacePair  as workspace, for the areas that need a held workspace pair rather than a signed-in
//              user (the workspace's products and units).
//
// The token argument that callers pass is not used. Which tokens a mode needs before anything is sent,
// and the errors when they are missing, are checked in one place (TokenModes::requireTokens).
//
// The forwarders are defined in refreshing_api_client_modes.h, which the areas' sources include.
class RefreshingArea {
 protected:
  ~RefreshingArea() = default;
  virtual TokenModes& _modes() const = 0;

  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> open(QCoro::Task<R> (Area::*op)(P...), A&&... args) const;
  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> user(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const;
  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> active(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const;
  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> workspace(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const;
  template <typename Area, typename R, typename... P, typename... A>
  QCoro::Task<R> workspacePair(QCoro::Task<R> (Area::*op)(QString, P...), A&&... args) const;
};
