/*
 * Runs the registration page: it binds four text fields to a validated form and sends one
 * registration request from them. onLogin, despite its name, is the step that registers; it passes
 * through consent, field rules, matching passwords and the legal bundle in that order, and stops
 * at the first that fails. Success leads to the sign-in page, while a failed request is shown on
 * the form.
 */
#include "controller/auth/sign_up_controller.h"

#include <QDir>
#include <QUrl>

#include <memory>

#include "controller/auth/auth_form_support.h"
#include "core/legal_bundle_cache.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "widgets/zenmor_text_field.h"

namespace {
const QString kName = QStringLiteral("name");
const QString kPassword = QStringLiteral("password");
const QString kConfirm = QStringLiteral("confirm_password");
}  // namespace

SignUpController::SignUpController(QObject* parent) : MyController(parent) {}

QString SignUpController::acceptancePageUrl() {
  return QUrl::fromLocalFile(QDir::currentPath() + u'/').toString();
}

void SignUpController::onInit(QWidget* formWidget, ZenmorTextField* name, ZenmorTextField* email,
                              ZenmorTextField* password, ZenmorTextField* confirmPassword) {
  // Each field is added under its key before getValidation is asked for that key. onLogin reads
  // the values back by the same keys, so the two must stay in step.
  _form.setForm(formWidget);
  _form.addField(kName, name->lineEdit(), {std::make_shared<MyNameValidator>()}, QStringLiteral("name"));
  _form.addField(kEmailField, email->lineEdit(), {std::make_shared<MyRussianEmailValidator>()},
                 QStringLiteral("email"));
  _form.addField(kPassword, password->lineEdit(), {std::make_shared<MyLengthValidator>(8, 128)},
                 QStringLiteral("password"));
  // This rule checks the length alone; whether both passwords agree is tested in onLogin.
  _form.addField(kConfirm, confirmPassword->lineEdit(), {std::make_shared<MyLengthValidator>(8, 128)},
                 QStringLiteral("confirm_password"));
  name->setValidator(_form.getValidation(kName));
  email->setValidator(_form.getValidation(kEmailField));
  password->setValidator(_form.getValidation(kPassword));
  confirmPassword->setValidator(_form.getValidation(kConfirm));
}

void SignUpController::showPasswordToggle() {
  _passwordHidden = !_passwordHidden;
  update({QStringLiteral("form")});
}

void SignUpController::toggleLegal(bool value) {
  _accepted = value;
  update({QStringLiteral("form"), QStringLiteral("submit-btn")});
}

void SignUpController::gotoLogin() {
  NavigationService::navigatorKey().offNamed(QStringLiteral("/auth/login"));
}

QCoro::Task<> SignUpController::onLogin() {
  if (_busy) co_return;
  // 1. The consent comes before anything is checked.
  if (!_accepted) {
    AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.legal.required"));
    co_return;
  }
  // 2. The form's checks, then the two passwords against each other.
  _form.clearErrors();
  if (!_form.validateForm()) co_return;
  std::map<QString, QString> data = _form.getData();
  const QString name = data[kName];
  const QString email = normalizeEmail(data[kEmailField]);
  const QString password = data[kPassword];
  const QString confirmation = data[kConfirm];
  const QString language = currentLanguageCode();
  // Compared exactly as typed: "abcd1234" and "abcd1235" both pass the length rule and are caught
  // only here.
  if (password != confirmation) {
    const QString mismatchKey = QStringLiteral("auth.password.mismatch");
    showFieldErrors(_form, {{kConfirm, fallbackMessage(mismatchKey)}});
    update({QStringLiteral("form")});
    co_return;
  }
  // Nothing is awaited between the test of the flag at the top and this line, so a second click
  // cannot slip in between. The scope must be a named local: it then lasts until the coroutine
  // ends, whichever return is taken.
  const BusyScope busy = busyWhile(_busy, QStringLiteral("submit-btn"));

  // 3. What the user accepted, as the current legal bundle lists it (once start-up's fetch of it is done).
  auto fetched = LegalBundleCache::instance().whenFetched();
  co_await guard(std::move(fetched));
  const std::optional<LegalAcceptance> acceptance =
      LegalBundleCache::instance().buildAcceptance(acceptancePageUrl());
  // Without a bundle there is nothing to record as accepted, so no request is sent and the form
  // keeps what was typed.
  if (!acceptance) {
    AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.legal.bundle_unavailable"));
    co_return;
  }

  // 4. Register; the sign-in page follows.
  setupLocator();
  auto registration = getIt().get<AuthUseCases>()->registerUser(email, language, *acceptance, name, password);
  // The failure comes back as a value, so it is handled by a plain test and not by a catch block.
  const Attempt<void> failure = co_await failureOf(std::move(registration));
  if (!failure.failed()) {
    _form.clearFormData();
    NavigationService::navigatorKey().offNamed(QStringLiteral("/auth/login"));
    // The lambda captures nothing, so it does not depend on this controller, whose page has just
    // been replaced.
    afterNextFrame([] { AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.signup.success")); });
    co_return;
  }
  const QString failedKey = QStringLiteral("auth.register.failed");
  showRequestFailure(_form, kEmailField, failure.error, failedKey);
}
