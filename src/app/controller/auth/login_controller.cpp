#include "controller/auth/login_controller.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <memory>

#include "controller/auth/auth_form_support.h"
#include "core/dev_log.h"
#include "core/launch_in.h"
#include "core/pending_answer.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/auth_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/oauth/desktop_oauth_browser_io.h"
#include "helpers/oauth/oauth_urls.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/post_auth_navigator.h"
#include "helpers/services/storage/local_storage.h"
#include "widgets/zenmor_text_field.h"

namespace {
const QString kPassword = QStringLiteral("password");

Navigator& navigator() {
  return NavigationService::navigatorKey();
}

// Completes once the page is gone, on a later turn of the event loop (never inside its destructor).
QCoro::Task<> pageGone(QPointer<QWidget> page) {
  if (!page) co_return;
  PendingAnswer<bool> gone;
  QObject::connect(page, &QObject::destroyed, QCoreApplication::instance(), [gone] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [gone] { gone.answer(true); }, Qt::QueuedConnection);
  });
  co_await gone;
}
}  // namespace

LoginController::LoginController(QObject* parent) : MyController(parent) {}

void LoginController::onInit(QWidget* formWidget, ZenmorTextField* email, ZenmorTextField* password) {
  _emailField = email;
  _passwordField = password;
  _rememberMe = LocalStorage::isReady() && LocalStorage::getRememberMe();

  // 1. The address: the route's parameter wins over the stored one.
  const QString fromRoute = navigator().parameters().value(kEmailField);
  QString initialEmail = fromRoute;
  if (initialEmail.isEmpty() && LocalStorage::isReady()) initialEmail = LocalStorage::getLastAuthEmail();

  // 2. The form's fields, rules and required labels.
  _form.setForm(formWidget);
  _form.addField(kEmailField, email->lineEdit(), {std::make_shared<MyEmailValidator>()},
                 QStringLiteral("email_address"));
  _form.addField(kPassword, password->lineEdit(), {std::make_shared<MyLengthValidator>(8, 128)},
                 QStringLiteral("password"));
  email->setValidator(_form.getValidation(kEmailField));
  password->setValidator(_form.getValidation(kPassword));
  email->setText(initialEmail);

  // 3. The remembered password lives in the secure store, which answers later.
  if (_rememberMe) launch(loadRememberedPassword());
}

QCoro::Task<> LoginController::loadRememberedPassword() {
  QString stored;
  try {
    stored = co_await guard(LocalStorage::getLastAuthPassword());
  } catch (const ControllerClosed&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "the remembered password could not be read:" << e.what();
  }
  if (_rememberMe && _passwordField && _passwordField->text().isEmpty()) _passwordField->setText(stored);
}

void LoginController::setBusy(bool busy) {
  _busy = busy;
  update({QStringLiteral("login-btn")});
}

QCoro::Task<> LoginController::onLogin() {
  if (_busy) co_return;
  // 1. The form's own checks.
  _form.clearErrors();
  if (!_form.validateForm()) co_return;
  std::map<QString, QString> data = _form.getData();
  const QString email = normalizeEmail(data[kEmailField]);
  const QString password = data[kPassword];

  // 2. The address is remembered before the request, so that a failed sign-in keeps it too.
  co_await guard(LocalStorage::setLastAuthEmail(email));

  _busy = true;
  _submitting = true;
  update({QStringLiteral("login-btn")});
  QPointer<LoginController> self(this);
  ScopeExit release([self] {
    if (!self) return;
    self->_submitting = false;
    self->_busy = false;
    self->update({QStringLiteral("login-btn")});
  });

  // 3. Sign in.
  const AuthService::SignInAnswer answer = co_await guard(AuthService::instance().signIn(data));
  const SignInOutcome outcome = SignInOutcome::read(answer, data[kEmailField]);
  if (outcome.kind == SignInOutcome::Kind::signedIn) {
    _form.clearFormData();
    try {
      if (_rememberMe) {
        co_await guard(LocalStorage::setLastAuthPassword(password));
      } else {
        co_await guard(LocalStorage::removeLastAuthPassword());
      }
    } catch (const ControllerClosed&) {
      throw;
    } catch (const std::exception& e) {
      qCWarning(lcSession).noquote() << "the remembered password could not be updated:" << e.what();
    }
    const QMap<QString, QString> parameters = navigator().parameters();
    const std::optional<QString> next = parameters.contains(QStringLiteral("next"))
                                            ? std::optional(parameters.value(QStringLiteral("next")))
                                            : std::nullopt;
    co_await guard(PostAuthNavigator::instance().openLanding(next));
    co_return;
  }
  // 4. An address that is not verified yet: the verification page, with the address.
  if (outcome.kind == SignInOutcome::Kind::needsVerification) {
    _form.clearFormData();
    navigator().offNamed(QStringLiteral("/auth/verify_email?email=") + encodeQueryComponent(outcome.email));
    co_return;
  }
  // 5. A connection that failed: told as such, not as a fault of the address.
  if (outcome.kind == SignInOutcome::Kind::failed) {
    AppTooltipNotifier::instance().showErrorFromException(outcome.failure,
                                                          QStringLiteral("auth.login.failed"));
    co_return;
  }
  // 6. A refusal: its messages under the fields.
  showFieldErrors(_form, outcome.fieldErrors);
}

QCoro::Task<> LoginController::toggleRememberMe(bool value) {
  _rememberMe = value;
  _passwordHidden = true;
  update({QStringLiteral("form")});
  try {
    if (!value) {
      if (_passwordField) _passwordField->setText(QString());
      co_await guard(LocalStorage::removeLastAuthPassword());
    }
    co_await guard(LocalStorage::setRememberMe(value));
  } catch (const ControllerClosed&) {
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcSession).noquote() << "remember-me could not be stored:" << e.what();
  }
  update({QStringLiteral("form")});
}

void LoginController::showPasswordToggle() {
  if (_rememberMe) return;
  _passwordHidden = !_passwordHidden;
  update({QStringLiteral("form")});
}

void LoginController::gotoForgotPasswordScreen() {
  const QString typed = _emailField ? _emailField->text() : QString();
  // Not awaited: the reset page reads the route's parameter, not the store. The write ends on its own
  // also when this screen closes at once.
  launchIn(nullptr, LocalStorage::setLastAuthEmail(typed), QStringLiteral("storing the address"));
  navigator().toNamed(typed.isEmpty()
                          ? QStringLiteral("/auth/forgot_password")
                          : QStringLiteral("/auth/forgot_password?email=") + encodeQueryComponent(typed));
}

void LoginController::goToRegisterScreen() {
  navigator().offNamed(QStringLiteral("/auth/register_account"));
}

QCoro::Task<> LoginController::startOAuth(QString provider) {
  if (_busy) co_return;
  co_await _startOAuthBrowser(std::move(provider));
}

QCoro::Task<> LoginController::_startOAuthBrowser(QString provider) {
  // The flag is not painted: the sign-in button shows its spinner for a password sign-in only.
  _busy = true;
  QPointer<LoginController> self(this);
  ScopeExit release([self] {
    if (self) self->_busy = false;
  });
  try {
    const QString redirectUri = oauthRedirectUri(provider);
    setupLocator();
    auto start = getIt().get<AuthUseCases>()->oauthStart(provider, redirectUri);
    // The service checks the state itself when the sign-in completes.
    const OAuthStartResult started = co_await guard(std::move(start));
    auto window = _startOAuthDesktopWindow(started.authorizeUrl, provider, redirectUri);
    co_await std::move(window);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                          QStringLiteral("auth.oauth.failed"));
  }
}

QCoro::Task<> LoginController::_startOAuthDesktopWindow(QString authorizeUrl, QString provider,
                                                        QString redirectUri) {
  auto window = openDesktopOAuthBrowser(std::move(authorizeUrl), std::move(redirectUri),
                                        tr_(QStringLiteral("oauth_continue_title")));
  const DesktopOAuthBrowserResult result = co_await guard(std::move(window));
  if (result.unavailable) {
    AppTooltipNotifier::instance().showEvent(QStringLiteral("auth.oauth.desktop_webview_unavailable"));
    co_return;
  }
  // Closed by the user: the attempt ends quietly.
  if (!result.callbackUri) co_return;

  // The callback page completes the sign-in; this page stays busy until it has gone.
  const QString route = oauthDesktopCallbackRoute(provider, *result.callbackUri);
  navigator().toNamed(route);
  QPointer<QWidget> page;
  if (navigator().currentRoute() == route) page = navigator().currentPage();
  co_await guard(pageGone(page));
}
