#include "controller/auth/auth_form_support.h"

#include <QTimer>
#include <QUrl>

#include "api/pb/grpc_error.h"
#include "data/api_exception.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_message_resolver.h"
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
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString localizedFallback(const QString& key) {
  if (auto text = AppMessageCatalog::instance().textByErrorKey(key)) return *text;
  if (auto text = AppMessageCatalog::instance().textByErrorKey(QStringLiteral("common.unknown_error")))
    return *text;
  return AppMessageResolver::builtInFallbackText();
}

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

void showFieldErrors(MyFormValidator& form, const QMap<QString, QString>& errors) {
  QList<QPair<QString, MyFormValidator::ServerError>> list;
  for (auto it = errors.cbegin(); it != errors.cend(); ++it) list.append({it.key(), it.value()});
  form.addErrors(list);
  form.validateForm(/*consumeError=*/false);
}

void afterNextFrame(std::function<void()> work) {
  QTimer::singleShot(0, std::move(work));
}

SignInOutcome SignInOutcome::read(const std::optional<QMap<QString, QString>>& answer,
                                  const QString& typedEmail) {
  if (!answer) return {};
  if (answer->value(AuthService::verificationRequiredKey) == u"1") {
    return {Kind::needsVerification, answer->value(AuthService::verificationEmailKey, typedEmail), {}};
  }
  return {Kind::refused, QString(), *answer};
}
