/*
 * Turns failed requests and sign-in answers into messages that the auth forms can show. An
 * exception is first sorted by type: connection failures are kept apart from the fields, while
 * other failures become functions that produce their text on demand. Those functions are attached
 * to the form by field name and read again at each check. SignInOutcome::read applies the same
 * sorting to the session's answer.
 */
#include "controller/auth/auth_form_support.h"

#include <QHash>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "api/pb/grpc_error.h"
#include "data/api_exception.h"
#include "data/api_exception_grpc.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_message_resolver.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_form_validator.h"

QString normalizeEmail(const QString& address) {
  return address.trimmed().toLower();
}

QString currentLanguageCode() {
  return ThemeCustomizer::instance().currentLanguage.code().toLower();
}

QString encodeQueryComponent(const QString& text) {
  // Percent-encoding yields plain ASCII, so reading it as Latin-1 loses nothing. "a b&c" becomes
  // "a%20b%26c".
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString localizedFallback(const QString& key) {
  if (auto text = AppMessageCatalog::instance().textByErrorKey(key)) return *text;
  if (auto text = AppMessageCatalog::instance().textByErrorKey(QStringLiteral("common.unknown_error")))
    return *text;
  return AppMessageResolver::builtInFallbackText();
}

// The exception is rethrown only to learn its type, and the resolver then gets the original
// pointer. `error` must hold an exception, since std::rethrow_exception does not accept a null
// one.
QString requestFailureText(const std::exception_ptr& error, const QString& fallbackKey) {
  bool serviceError = false;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException&) {
    serviceError = true;
  } catch (const GrpcError&) {
    serviceError = true;
  } catch (...) {
  }
  return serviceError ? AppMessageResolver::instance().resolveError(error, fallbackKey).text
                      : localizedFallback(fallbackKey);
}

bool isConnectionFailure(const std::exception_ptr& error) {
  std::optional<QString> key;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    key = e.clientKey;
  } catch (const GrpcError& e) {
    // A raw gRPC failure carries no client key, so it is converted first and both kinds are
    // compared by the same keys. Any other exception leaves the key unset and counts as no
    // connection failure.
    key = apiExceptionFromGrpc(e).clientKey;
  } catch (...) {
  }
  static const QStringList connection = {
      QStringLiteral("common.network_error"), QStringLiteral("common.timeout"),
      QStringLiteral("common.server_not_verified"), QStringLiteral("common.answer_too_large")};
  return key && connection.contains(*key);
}

FieldMessage fallbackMessage(QString key) {
  return [key] { return localizedFallback(key); };
}

FieldMessage failureMessage(std::exception_ptr error, QString fallbackKey) {
  // Made once per language: every check of the form reads the message again, and each resolution is
  // written to the logs.
  auto made = std::make_shared<QHash<QString, QString>>();
  // The cache sits behind a shared pointer, so copies of this message use the same one. Showing it
  // in "en", then "de", then "en" again resolves the error twice, not three times.
  return [error, fallbackKey, made] {
    const QString language = currentLanguageCode();
    auto it = made->constFind(language);
    if (it == made->cend()) it = made->insert(language, requestFailureText(error, fallbackKey));
    return *it;
  };
}

void showFieldErrors(MyFormValidator& form, const QMap<QString, FieldMessage>& errors) {
  QList<QPair<QString, MyFormValidator::ServerError>> list;
  // QMap iterates in key order, not in the order of insertion, so "email" is added before
  // "password".
  for (auto it = errors.cbegin(); it != errors.cend(); ++it) list.append({it.key(), it.value()});
  form.addErrors(list);
  form.validateForm(/*consumeError=*/false);
}

void showRequestFailure(MyFormValidator& form, const QString& field, std::exception_ptr error,
                        const QString& fallbackKey) {
  if (isConnectionFailure(error)) {
    AppTooltipNotifier::instance().showErrorFromException(error, fallbackKey);
    return;
  }
  showFieldErrors(form, {{field, failureMessage(error, fallbackKey)}});
}

void afterNextFrame(std::function<void()> work) {
  // A zero timer fires only after control returns to the event loop, so `work` never runs inside
  // this call. Whatever it captures must still be valid then.
  QTimer::singleShot(0, std::move(work));
}

SignInOutcome SignInOutcome::read(const AuthService::SignInAnswer& answer, const QString& typedEmail) {
  using Answer = AuthService::SignInAnswer::Kind;
  const QString failedKey = QStringLiteral("auth.login.failed");
  // Starts out as signedIn, which is why that case only breaks. Each other case has to set its own
  // kind.
  SignInOutcome outcome;
  switch (answer.kind) {
    case Answer::signedIn:
      break;
    case Answer::needsVerification:
      outcome.kind = Kind::needsVerification;
      outcome.email = answer.email.isEmpty() ? typedEmail : answer.email;
      break;
    case Answer::incomplete:
      outcome.kind = Kind::refused;
      // This case has no exception to resolve, so the prompts come from the translator. They are
      // wrapped in functions to follow a later change of language.
      outcome.fieldErrors = {
          {kEmailField, [] { return tr_(QStringLiteral("enter_email")); }},
          {QStringLiteral("password"), [] { return tr_(QStringLiteral("enter_password")); }}};
      break;
    case Answer::badCredentials: {
      // One message serves both fields, so the failure is resolved once per language although it
      // appears twice.
      const FieldMessage message = failureMessage(answer.failure, failedKey);
      outcome.kind = Kind::refused;
      outcome.fieldErrors = {{kEmailField, message}, {QStringLiteral("password"), message}};
      break;
    }
    case Answer::refused:
      // The server's identity not verified, or no connection, is no fault of the address.
      if (isConnectionFailure(answer.failure)) {
        outcome.kind = Kind::failed;
        outcome.failure = answer.failure;
      } else {
        outcome.kind = Kind::refused;
        outcome.fieldErrors = {{kEmailField, failureMessage(answer.failure, failedKey)}};
      }
      break;
  }
  return outcome;
}
