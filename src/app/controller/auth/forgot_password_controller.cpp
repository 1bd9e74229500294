/*
 * Drives the password reset form: fills in a known address, checks it, asks the service for the
 * mail and moves on to the sign-in page. onInit has to run first, because it registers the field
 * that onLogin validates and reads.
 */
#include "controller/auth/forgot_password_controller.h"

#include <memory>

#include "controller/auth/auth_form_support.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/storage/local_storage.h"
#include "widgets/zenmor_text_field.h"

ForgotPasswordController::ForgotPasswordController(QObject* parent) : MyController(parent) {}

void ForgotPasswordController::onInit(QWidget* formWidget, ZenmorTextField* email) {
  QString initial = NavigationService::navigatorKey().parameters().value(kEmailField);
  if (initial.isEmpty() && LocalStorage::isReady()) initial = LocalStorage::getLastAuthEmail();
  _form.setForm(formWidget);
  _form.addField(kEmailField, email->lineEdit(), {std::make_shared<MyEmailValidator>()},
                 QStringLiteral("email"));
  // The form finds the validator by field name, so the field has to be added before this.
  email->setValidator(_form.getValidation(kEmailField));
  email->setText(initial);
}

void ForgotPasswordController::gotoLogIn() {
  Navigator& navigator = NavigationService::navigatorKey();
  if (navigator.stack().size() > 1) {
    navigator.back();
  } else {
    navigator.offNamed(QStringLiteral("/auth/login"));
  }
}

QCoro::Task<> ForgotPasswordController::onLogin() {
  if (_busy) co_return;
  // Messages of an earlier refusal were shown without being used up, so they are cleared before
  // the form is checked again.
  _form.clearErrors();
  if (!_form.validateForm()) co_return;
  // Taken after both checks, so a second press or an invalid form returns without touching the
  // busy state. As a local of the coroutine it lives across the awaits below until any co_return.
  const BusyScope busy = busyWhile(_busy, QStringLiteral("submit-btn"));

  // 1. The address as the service knows it, remembered before the request.
  const QString email = normalizeEmail(_form.getData()[kEmailField]);
  co_await guard(LocalStorage::setLastAuthEmail(email));

  // 2. Ask for the mail in the language of the page.
  setupLocator();
  auto request = getIt().get<AuthUseCases>()->requestPasswordReset(email, currentLanguageCode());
  // The failure arrives as a value instead of an exception. Returning here leaves the typed
  // address in the form for another try.
  if (const Attempt<void> failure = co_await failureOf(std::move(request)); failure.failed()) {
    const QString failedKey = QStringLiteral("auth.password.reset.failed");
    showRequestFailure(_form, kEmailField, failure.error, failedKey);
    co_return;
  }
  _form.clearFormData();
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/auth/login"));
  // Queued so that the message comes after the page change. The lambda captures nothing, so it
  // does not depend on this controller still existing.
  afterNextFrame(
      [] { AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.password.reset.sent")); });
}
