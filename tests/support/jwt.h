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

}  // namespace test
