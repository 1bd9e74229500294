#pragma once

#include <QString>

#include "controller/my_controller.h"
#include "helpers/widgets/kit/my_form_validator.h"

class ZenmorTextField;

// The password reset page's state: the address and the busy flag. The send button repaints on
// "submit-btn".
class ForgotPasswordController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("zenmor_forgot_password_controller");

  explicit ForgotPasswordController(QObject* parent = nullptr);

  // The address: the route's "email" parameter, else the last one stored.
  void onInit(QWidget* formWidget, ZenmorTextField* email);

  // Asks the service to mail a reset link; a fresh sign-in page follows.
  QCoro::Task<> onLogin();
  // Back to the page below, else a sign-in page in place of this one.
  void gotoLogIn();

  bool isBusy() const { return _busy; }
  MyFormValidator& form() { return _form; }

 private:
  MyFormValidator _form;
  bool _busy = false;
};
