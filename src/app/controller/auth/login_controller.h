#pragma once

#include <QPointer>
#include <QString>

#include "controller/my_controller.h"
#include "helpers/widgets/kit/my_form_validator.h"

class ZenmorTextField;

// The sign-in page's state: the form, remember-me, the password's visibility, and the busy flags
// that make a sign-in single-flight. Parts of the page repaint on "form" and "login-btn".
class LoginController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("zenmor_login_screen");

  explicit LoginController(QObject* parent = nullptr);

  // Builds the form over the page's fields: the address from the route's "email" parameter, else the
  // last one stored; the remembered password when remember-me is on.
  void onInit(QWidget* formWidget, ZenmorTextField* email, ZenmorTextField* password);

  // Signs in with the form; does nothing while a sign-in runs.
  QCoro::Task<> onLogin();
  // Turning remember-me off forgets the stored password at once; turning it on stores nothing yet.
  QCoro::Task<> toggleRememberMe(bool value);
  // Shows or hides the password; not while remember-me is on.
  void showPasswordToggle();
  // Opens the password reset page over this one with the typed address.
  void gotoForgotPasswordScreen();
  void goToRegisterScreen();
  // Signs in through an OAuth provider ("yandex", "vk") in the host's OAuth window; does nothing
  // while a sign-in or another OAuth attempt runs. The page stays busy until the callback page that
  // the window leads to has closed.
  QCoro::Task<> startOAuth(QString provider);

  bool rememberMe() const { return _rememberMe; }
  bool passwordHidden() const { return _passwordHidden; }
  bool isBusy() const { return _busy; }
  bool isSubmitting() const { return _submitting; }
  // The OAuth sign-in keeps the page busy while it runs.
  void setBusy(bool busy);
  MyFormValidator& form() { return _form; }

 private:
  QCoro::Task<> loadRememberedPassword();
  QCoro::Task<> _startOAuthBrowser(QString provider);
  QCoro::Task<> _startOAuthDesktopWindow(QString authorizeUrl, QString provider, QString redirectUri);

  MyFormValidator _form;
  QPointer<ZenmorTextField> _emailField;
  QPointer<ZenmorTextField> _passwordField;
  bool _rememberMe = false;
  bool _passwordHidden = true;
  bool _busy = false;
  bool _submitting = false;
};
