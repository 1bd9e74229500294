#pragma once

#include <QByteArray>
#include <QString>

namespace test {

// JWT-shaped tokens for tests: "header.payload.signature", base64url without padding (unless
// asked), and a signature nobody checks.
inline QString jwtWithPayloadBytes(const QByteArray& payload, bool padded = false) {
  const auto options =
      padded ? QByteArray::Base64UrlEncoding : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
  return QString::fromLatin1(QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(options) + '.' +
                             payload.toBase64(options) + ".c2lnbmF0dXJl");
}

inline QString jwtWithPayload(const QString& json) {
  return jwtWithPayloadBytes(json.toUtf8());
}

inline QString jwtWithExp(qint64 expSeconds, bool padded = false) {
  return jwtWithPayloadBytes(QStringLiteral(R"({"sub":"user-1","exp":%1})").arg(expSeconds).toUtf8(), padded);
}

// A token of about `tokenChars` characters whose payload nests `open` as deep as the length allows
// and closes every level with `close`, after `inner` ("[[[…]]]", {"a":{"a":…1}}): what a parser pays
// most for.
inline QString jwtOfNesting(qsizetype tokenChars, const QByteArray& open, const QByteArray& close,
                            const QByteArray& inner = {}) {
  const qsizetype payloadBytes = tokenChars / 4 * 3;
  const qsizetype depth = (payloadBytes - inner.size()) / (open.size() + close.size());
  QByteArray payload;
  payload.reserve(payloadBytes);
  for (qsizetype i = 0; i < depth; ++i) payload.append(open);
  payload.append(inner);
  for (qsizetype i = 0; i < depth; ++i) payload.append(close);
  return jwtWithPayloadBytes(payload);
}

}  // namespace test
