#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "domain/entities/token_pair.h"

namespace zenmor {
class TokenPairResponse;
}

// The transport form of a token pair: the access token (a JWT) and the refresh token. Token pairs cross
// the API client's boundary, the refreshing client's callbacks and the token storage in this form.
// Built from a reply, or as TokenPairModel{access, refresh}.
struct TokenPairModel {
  QString accessToken{};
  QString refreshToken{};

  static TokenPairModel fromProto(const zenmor::TokenPairResponse& reply);
  // Both keys are always written. Output only: the form is never sent or stored.
  nlohmann::ordered_json toJson() const;
  TokenPair toDomain() const { return {accessToken, refreshToken}; }

  bool operator==(const TokenPairModel&) const = default;
};

inline TokenPairModel toModel(const TokenPair& pair) {
  return {pair.accessToken, pair.refreshToken};
}
