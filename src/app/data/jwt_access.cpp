/*
 * Reads the expiry out of a JWT and compares it with the clock. The token's second part goes
 * through base64url and JSON decoding to the "exp" claim, and a failure at any step gives an empty
 * optional, which isExpired takes as not expired.
 */
#include "data/jwt_access.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "core/clock.h"

namespace {

// The largest |exp| whose instant in milliseconds is still a valid QDateTime: well beyond any real
// token, well inside qint64.
constexpr qint64 maxExpSeconds = 8'640'000'000'000;  // 100 million days

// is_number_integer is also true for unsigned values, so the first test excludes them. The parser
// stores non-negative integers as unsigned, so 1700000000 takes the second branch.
std::optional<qint64> expSeconds(const nlohmann::json& exp) {
  if (exp.is_number_integer() && !exp.is_number_unsigned()) return exp.get<qint64>();
  if (exp.is_number_unsigned()) {
    const auto value = exp.get<quint64>();
    if (value > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(value);
  }
  if (exp.is_number_float()) {
    const double value = std::trunc(exp.get<double>());
    // Checked before the cast, because converting an out-of-range double to an integer is
    // undefined behaviour.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(maxExpSeconds)) return std::nullopt;
    return static_cast<qint64>(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QDateTime> JwtAccess::expiryUtc(const QString& token) {
  if (token.size() > maxTokenChars) return std::nullopt;
  const QStringList parts = token.split(u'.');
  if (parts.size() < 2) return std::nullopt;

  QByteArray payload = parts.at(1).toLatin1();
  if (parts.at(1).size() != payload.size()) return std::nullopt;
  // base64url may leave out the padding.
  if (payload.size() % 4 != 0) payload.append(4 - payload.size() % 4, '=');
  // Without the abort flag, illegal characters would be skipped and a damaged payload decoded.
  const auto decoded = QByteArray::fromBase64Encoding(
      payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;

  // The parser rejects invalid UTF-8 as well as invalid JSON.
  const nlohmann::json claims = nlohmann::json::parse(
      decoded.decoded.constBegin(), decoded.decoded.constEnd(), nullptr, /*allow_exceptions=*/false);
  if (!claims.is_object()) return std::nullopt;
  const auto exp = claims.find("exp");
  if (exp == claims.end()) return std::nullopt;
  const std::optional<qint64> seconds = expSeconds(*exp);
  // Integer claims arrive here unbounded; the limit keeps the multiplication by 1000 from
  // overflowing.
  if (!seconds || *seconds > maxExpSeconds || *seconds < -maxExpSeconds) return std::nullopt;

  const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(*seconds * 1000, Qt::UTC);
  if (!expiry.isValid()) return std::nullopt;
  return expiry;
}

bool JwtAccess::isExpired(const QString& token) {
  if (token.isEmpty()) return false;
  // Must come before expiryUtc, whose empty answer for an overlong token would read as not
  // expired.
  if (token.size() > maxTokenChars) return true;
  const std::optional<QDateTime> expiry = expiryUtc(token);
  if (!expiry) return false;
  // With the clock at 1700000000000, an exp of 1700000005 already counts as expired and 1700000006
  // does not.
  return expiry->toMSecsSinceEpoch() <= Clock::nowMsecsSinceEpoch() + expiryMarginMsecs;
}
