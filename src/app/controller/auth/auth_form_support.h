#pragma once

#include <QMap>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include "helpers/services/session/auth_service.h"

class MyFormValidator;

// Helpers shared by the controllers of the open sign-in pages.

// The name of the e-mail field of their forms.
inline const QString kEmailField = QStringLiteral("email");

// The address as the service knows it: trimmed and lower-cased.
QString normalizeEmail(const QString& address);
// The lower-case code of the current UI language: the language of the service's mails.
QString currentLanguageCode();
// A text as a URI query component.
QString encodeQueryComponent(const QString& text);
// The text of a message key from the error catalog, else the unknown-error text, else the built-in one.
QString localizedFallback(const QString& key);
// What a failed request shows: for a service error (ApiException or a raw gRPC failure) what the
// resolver makes of it with the fallback key, for anything else the fallback key's own text.
QString requestFailureText(const std::exception_ptr& error, const QString& fallbackKey);
// Whether the request never reached the service or its answer never came back whole: no connection, the
// server's identity not verified, no answer in time, an answer too large to take. Such a failure says
// nothing about what was typed.
bool isConnectionFailure(const std::exception_ptr& error);

// A message under a field, made when it is shown: after a switch of language it reads in the new one.
using FieldMessage = std::function<QString()>;
// The text of a message key of the error catalog (localizedFallback), and a failed request's text
// (requestFailureText), as field messages.
FieldMessage fallbackMessage(QString key);
FieldMessage failureMessage(std::exception_ptr error, QString fallbackKey);
// Puts the messages on their fields and shows them without using them up: under the fields, and the
// first one as an error snackbar.
void showFieldErrors(MyFormValidator& form, const QMap<QString, FieldMessage>& errors);
// A failed request of a form: the service's refusal under `field` (and as an error snackbar); a
// connection failure as an error snackbar alone, the fields left as they were.
void showRequestFailure(MyFormValidator& form, const QString& field, std::exception_ptr error,
                        const QString& fallbackKey);
// Runs `work` once the page that follows has been drawn.
void afterNextFrame(std::function<void()> work);

// What a sign-in came to, read once from the session's answer so that the page branches on a type.
struct SignInOutcome {
  enum class Kind { signedIn, needsVerification, refused, failed };
  Kind kind = Kind::signedIn;
  // needsVerification: the address to verify.
  QString email;
  // refused: the messages by field.
  QMap<QString, FieldMessage> fieldErrors;
  // failed: a connection failure, shown as a message of its own.
  std::exception_ptr failure;

  // `typedEmail` stands in when the answer carries no address to verify.
  static SignInOutcome read(const AuthService::SignInAnswer& answer, const QString& typedEmail);
};

// Runs `release` when it goes out of scope, also when a failure or a closed page unwinds the work.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> release) : _release(std::move(release)) {}
  ~ScopeExit() {
    if (_release) _release();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> _release;
};
