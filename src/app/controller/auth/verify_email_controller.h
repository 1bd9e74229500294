#pragma once

#include <QString>

#include "controller/my_controller.h"
#include "helpers/widgets/kit/my_form_validator.h"

class ZenmorTextField;

// The e-mail verification page's state: the address from the route, the six-digit code, and one busy
// flag for each of verifying and resending. Parts repaint on "verify-btn" and "resend-btn".
class VerifyEmailController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("zenmor_verify_email_controller");

  explicit VerifyEmailController(QObject* parent = nullptr);

  // Takes the address from the route and builds the form over the code field.
  void onInit(QWidget* formWidget, ZenmorTextField* code);

  QCoro::Task<> onVerify();
  QCoro::Task<> onResendCode();

  // The address as received.
  const QString& email() const { return _email; }
  QString _normalizedEmail() const;
  bool isVerifyBusy() const { return _verifyBusy; }
  bool isResendBusy() const { return _resendBusy; }
  MyFormValidator& form() { return _form; }

 private:
  // Puts the text of the error catalog's key under the code field, in the language shown.
  void showCodeError(const QString& key);
  bool hasUsableEmail() const;

  QString _email;
  MyFormValidator _form;
  bool _verifyBusy = false;
  bool _resendBusy = false;
};
