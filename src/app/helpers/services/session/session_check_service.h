#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

#include "domain/entities/token_pair.h"

// Asks the service every ten minutes, and whenever the application comes back to the foreground,
// whether the signed-in user's access token is still valid, and ends the session silently when it is
// not. One instance runs while a user is signed in; start and stop are called by AuthService.
class SessionCheckService : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds period{600};

  // What a check reads and asks; the real one reads the cached user pair of AuthTokenManager and asks
  // the "authorizedClient" ApiClient.
  struct Backend {
    std::function<std::optional<TokenPair>()> cachedUserTokens;
    std::function<QCoro::Task<bool>(QString accessToken)> validAccessToken;
  };

  // Replaces a running instance with a new one and starts its period.
  static void start();
  // Stops and forgets the running instance; nothing when none runs.
  static void stop();
  // The running instance; null while none runs.
  static SessionCheckService* current();

  // One check; never throws. Skipped while signed out or while another check runs.
  QCoro::Task<> check();
  bool isBusy() const { return _busy; }
  QTimer& timer() { return _timer; }

  // Test seam: an empty backend restores the real one.
  static void setBackendForTesting(Backend backend);

 private:
  SessionCheckService();
  void onApplicationStateChanged(Qt::ApplicationState state);
  void launchCheck();

  QTimer _timer;
  bool _busy = false;
};
