#pragma once

#include <QString>

// The first step of an OAuth sign-in: where to send the user, and the state to expect back.
struct OAuthStartResult {
  QString authorizeUrl{};
  QString state{};
};

// The second step. With needsLegal the service wants a legal acceptance first, and pendingId names the
// sign-in to complete with it; otherwise the sign-in goes on only when hasTokens.
struct OAuthCompleteResult {
  bool needsLegal = false;
  QString pendingId{};
  QString accessToken{};
  QString refreshToken{};

  bool hasTokens() const { return !accessToken.isEmpty() && !refreshToken.isEmpty(); }
};
