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
  // The service's tokens are a few kilobytes. A longer one (a broken or hostile answer) is not read at
  // all: parsing megabytes of nested JSON before every call took seconds and hundreds of megabytes.
  static constexpr qsizetype maxTokenChars = 16 * 1024;

  // Whether the token is within maxTokenChars. A token past it (of either kind) is never sent, not even
  // in a renewal, and a renewal that answers one ends the session.
  static bool isWithinBound(const QString& token) { return token.size() <= maxTokenChars; }

  // True when the token carries a readable "exp" that is not later than now plus the margin, or is
  // longer than maxTokenChars: such a token is renewed before it is sent, never sent.
  // The empty token and another token whose expiry cannot be read count as not expired.
  static bool isExpired(const QString& token);

  // The instant of the claim "exp" (seconds since the epoch, a fraction truncated), in UTC; nothing
  // for a token longer than maxTokenChars.
  static std::optional<QDateTime> expiryUtc(const QString& token);
};
