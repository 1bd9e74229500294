#pragma once

#include <QPointer>
#include <QWidget>

class ForgotPasswordController;
class FormPrimaryButton;
class ZenmorTextField;

// The password reset page ("/auth/forgot_password?email=…"): the address, the send button and the
// way back to sign-in, in the sign-in frame.
class ForgotPasswordScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ForgotPasswordScreen(QWidget* parent = nullptr);

  ForgotPasswordController* controller() const;

 private:
  void rebuildButton();

  QPointer<ForgotPasswordController> _controller;
  ZenmorTextField* _email;
  FormPrimaryButton* _send;
};
