#pragma once

#include <QString>

// The service's access and refresh tokens (JWTs). The pair checks nothing itself; the token storage
// takes and gives a pair only when both tokens are non-empty.
struct TokenPair {
  QString accessToken{};
  QString refreshToken{};

  bool operator==(const TokenPair&) const = default;
};
