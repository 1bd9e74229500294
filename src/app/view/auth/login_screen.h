#pragma once

#include <QPointer>
#include <QWidget>

class FormPrimaryButton;
class LoginController;
class MyButton;
class QCheckBox;
class ZenmorTextField;

// The sign-in page ("/auth/login"): e-mail and password, remember-me, the links to password reset
// and registration, and the legal line, in the sign-in frame. Its controller is registered for the
// route under LoginController::tag.
class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LoginScreen(QWidget* parent = nullptr);

  LoginController* controller() const;

 private:
  void rebuildForm();
  void rebuildButton();

  QPointer<LoginController> _controller;
  ZenmorTextField* _email;
  ZenmorTextField* _password;
  QCheckBox* _remember;
  FormPrimaryButton* _loginButton;
};
