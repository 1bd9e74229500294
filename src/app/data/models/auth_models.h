#pragma once

// The sign-in answers that are not token pairs: the two steps of an OAuth sign-in, the legal bundle
// and the service's health.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "domain/entities/health_status.h"
#include "domain/entities/legal.h"
#include "domain/entities/oauth_results.h"
#include "domain/entities/ordered_map.h"

namespace zenmor {
class OAuthStartResponse;
class OAuthCompleteResponse;
class LegalBundleResponse;
class HealthResponse;
}  // namespace zenmor

struct OAuthStartModel {
  QString authorizeUrl{};  // copy
  QString state{};         // copy

  static OAuthStartModel fromProto(const zenmor::OAuthStartResponse& reply);
  OAuthStartResult toDomain() const { return {authorizeUrl, state}; }
};

struct OAuthCompleteModel {
  bool needsLegal = false;  // copy
  QString pendingId{};      // copy
  QString accessToken{};    // copy
  QString refreshToken{};   // copy

  static OAuthCompleteModel fromProto(const zenmor::OAuthCompleteResponse& reply);
  OAuthCompleteResult toDomain() const { return {needsLegal, pendingId, accessToken, refreshToken}; }
};

// The current legal bundle: bundle id, version and each document's kind, version and title. The
// bundle's and the documents' other fields are not kept.
LegalBundle legalBundleFromProto(const zenmor::LegalBundleResponse& reply);

struct HealthResponseModel {
  QString status{};              // copy
  QString version{};             // copy
  OrderedMap<QString> checks{};  // map: check name to its result

  static HealthResponseModel fromProto(const zenmor::HealthResponse& reply);
  nlohmann::ordered_json toJson() const;
  HealthStatus toDomain() const { return {version}; }
};
