#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads the expiry of the service's JWTs so that a token can be renewed before it is sent. The
// signature is never checked: the client only needs to know when the service will stop accepting
// the token, and the service decides anyway.
class JwtAccess {
 public:
  // A token this close to its expiry is renewed first: it could expire on the way to the service.
  static constexpr qint64 expiryMarginMsecs = 5000;

  // True when the token carries a readable "exp" that is not later than now plus the margin.
  // The empty token and a token whose expiry cannot be read count as not expired.
  static bool isExpired(const QString& token);

  // The instant of the claim "exp" (seconds since the epoch, a fraction truncated), in UTC.
  static std::optional<QDateTime> expiryUtc(const QString& token);
};
