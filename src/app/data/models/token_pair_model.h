#pragma once

#include <QString>

// The transport form of a token pair: the access token (a JWT) and the refresh token.
struct TokenPairModel {
  QString accessToken;
  QString refreshToken;

  bool operator==(const TokenPairModel&) const = default;
};
