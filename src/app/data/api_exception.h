#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

// One localised text of a service error.
struct AppErrorText {
  QString locale;  // "en" or "ru"
  QString text;    // never empty

  // "locale: text"
  QString toString() const;
};

// The error of every failed remote call.
class ApiException : public std::exception {
 public:
  int http = 0;                              // HTTP-like status; 0 when not given
  std::optional<int> code;                   // the service's application error code
  std::optional<int> grpc;                   // gRPC status code
  QString message;                           // the text to show; may be empty
  std::optional<QList<AppErrorText>> texts;  // the service's localised texts, English first
  std::optional<QString> detail;             // free detail text of the service
  std::optional<QString> clientKey;          // message key of a client-side failure ("common.timeout")
  QStringList refusedFields;                 // the request's fields the service refused as bad input

  ApiException() = default;
  ApiException(int http, QString message) : http(http), message(std::move(message)) {}

  // "ApiException(http: 401, code: 20002, grpc: 16, clientKey: …): message [detail]"
  QString toString() const;
  const char* what() const noexcept override;
  // Whether the service refused this field of the request (its name in the protocol, "price").
  bool refuses(const QString& field) const { return refusedFields.contains(field); }

 private:
  mutable QByteArray _what;
};

// Raised after the session-expired flow has run; not an ApiException.
class SessionExpiredException : public std::exception {
 public:
  explicit SessionExpiredException(QString message = QStringLiteral("Сессия истекла, выполните вход заново"))
      : message(std::move(message)) {}

  QString message;

  // "SessionExpiredException: " + message
  QString toString() const;
  const char* what() const noexcept override;

 private:
  mutable QByteArray _what;
};

// "en" when the lower-cased language code begins with "en", otherwise "ru": the two languages the
// service writes its messages and mails in.
QString normalizeAppErrorLocale(const QString& languageCode);
// The message language of the current UI language; "ru" when that cannot be read. The UI language is
// not known here: the layer that holds it passes a reader of its code in (setAppErrorLanguageSource);
// without one the language is English.
QString defaultAppErrorLocale();
void setAppErrorLanguageSource(std::function<QString()> languageCode);
// The first non-empty text of the locale; else the English, the Russian or the first text; else empty.
QString pickLocalizedText(const QList<AppErrorText>& texts, const QString& locale);

// The service's text when the failure is its refusal of that field of the request ("amount"); none for
// any other failure.
std::optional<QString> refusalOf(const std::exception_ptr& failure, const QString& field);
