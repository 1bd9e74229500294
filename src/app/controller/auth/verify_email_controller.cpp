/*
 * Confirms an email address with a code and can ask for a new code. The address comes from the
 * route, not from a field, so both actions first check that it is usable and otherwise show an
 * error under the code field. Each action has its own busy flag, so one does not block the other.
 * A confirmed code leads to the sign-in page with the address passed along.
 */
#include "controller/auth/verify_email_controller.h"

#include <memory>

#include "controller/auth/auth_form_support.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "widgets/zenmor_text_field.h"

namespace {
const QString kCode = QStringLiteral("code");
const QString kEmailNotFoundKey = QStringLiteral("auth.verify.email_not_found");
const QString kVerifyFailedKey = QStringLiteral("auth.verify.failed");

std::shared_ptr<AuthUseCases> authUseCases() {
  // The locator has to be set up before anything is taken from it, so both requests get their use
  // cases through here.
  setupLocator();
  return getIt().get<AuthUseCases>();
}
}  // namespace

VerifyEmailController::VerifyEmailController(QObject* parent) : MyController(parent) {}

void VerifyEmailController::onInit(QWidget* formWidget, ZenmorTextField* code) {
  // A route without this parameter gives an empty string, which hasUsableEmail later refuses.
  _email = NavigationService::navigatorKey().parameters().value(QStringLiteral("email"));
  _form.setForm(formWidget);
  _form.addField(kCode, code->lineEdit(),
                 {std::make_shared<MyLengthValidator>(std::nullopt, std::nullopt, 6, true)},
                 QStringLiteral("code"));
  code->setValidator(_form.getValidation(kCode));
}

QString VerifyEmailController::_normalizedEmail() const {
  return normalizeEmail(_email);
}

bool VerifyEmailController::hasUsableEmail() const {
  const QString address = _normalizedEmail();
  // The validator's result counts as a complaint, so an address is usable when it is not empty and
  // there is none.
  return !address.isEmpty() && !MyEmailValidator().validate(address);
}

void VerifyEmailController::showCodeError(const QString& key) {
  showFieldErrors(_form, {{kCode, fallbackMessage(key)}});
}

QCoro::Task<> VerifyEmailController::onVerify() {
  if (_verifyBusy) co_return;
  _form.clearErrors();
  if (!_form.validateForm()) co_return;
  // Taken before the address check; as a local it ends with that early return too.
  const BusyScope busy = busyWhile(_verifyBusy, QStringLiteral("verify-btn"));

  const QString code = _form.getData()[kCode].trimmed();
  // Without an address the code cannot be checked: nothing is sent.
  if (!hasUsableEmail()) {
    showCodeError(kEmailNotFoundKey);
    co_return;
  }
  auto verification = authUseCases()->verifyEmail(code, _normalizedEmail());
  if (const Attempt<void> failure = co_await failureOf(std::move(verification)); failure.failed()) {
    showRequestFailure(_form, kCode, failure.error, kVerifyFailedKey);
    co_return;
  }
  _form.clearFormData();
  NavigationService::navigatorKey().offNamed(QStringLiteral("/auth/login?email=") +
                                             encodeQueryComponent(_email));
  afterNextFrame([] { AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.verify.success")); });
}

QCoro::Task<> VerifyEmailController::onResendCode() {
  if (_resendBusy) co_return;
  // The code plays no part in a resend.
  _form.clearErrors();
  // The form's own validation is not run here, so an empty or half-typed code does not stop a
  // resend.
  if (!hasUsableEmail()) {
    showCodeError(kEmailNotFoundKey);
    co_return;
  }
  const BusyScope busy = busyWhile(_resendBusy, QStringLiteral("resend-btn"));
  auto resend = authUseCases()->resendVerificationEmail(_normalizedEmail(), currentLanguageCode());
  if (const Attempt<void> failure = co_await failureOf(std::move(resend)); failure.failed()) {
    // A failed resend is shown under the code field, with the same fallback key as a failed
    // verification.
    showRequestFailure(_form, kCode, failure.error, kVerifyFailedKey);
    co_return;
  }
  // Whatever was typed belongs to an earlier code, so the field is emptied for the new one.
  _form.clearFormData();
  AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.verify.code_resent"));
}
