#pragma once

#include <QPointer>
#include <QWidget>

class FormPrimaryButton;
class FormTextActionButton;
class MyText;
class VerifyEmailController;
class ZenmorTextField;

// The e-mail verification page ("/auth/verify_email?email=…"): the address the code was sent to, the
// six-digit code, and the resend and verify buttons, in the sign-in frame.
class VerifyEmailScreen : public QWidget {
  Q_OBJECT
 public:
  explicit VerifyEmailScreen(QWidget* parent = nullptr);

  VerifyEmailController* controller() const;

 private:
  void rebuildVerify();
  void rebuildResend();

  QPointer<VerifyEmailController> _controller;
  ZenmorTextField* _code;
  FormTextActionButton* _resend;
  FormPrimaryButton* _verify;
};
