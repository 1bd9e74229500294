#pragma once

#include <QPointer>
#include <QString>

#include "controller/my_controller.h"
#include "helpers/widgets/kit/my_form_validator.h"

class ZenmorTextField;

// The registration page's state: the form of name, address and password twice, the legal consent,
// the passwords' visibility and the busy flag. Parts repaint on "form" and "submit-btn".
class SignUpController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("zenmor_sign_up_controller");

  explicit SignUpController(QObject* parent = nullptr);

  void onInit(QWidget* formWidget, ZenmorTextField* name, ZenmorTextField* email, ZenmorTextField* password,
              ZenmorTextField* confirmPassword);

  // Registers the account; the sign-in page follows with a success message. Registration does not sign in.
  QCoro::Task<> onLogin();
  void showPasswordToggle();
  void toggleLegal(bool value);
  void gotoLogin();

  bool passwordHidden() const { return _passwordHidden; }
  bool isBusy() const { return _busy; }
  bool accepted() const { return _accepted; }
  MyFormValidator& form() { return _form; }

  // The page on which the documents were accepted: the program's working directory as a "file:" URI.
  static QString acceptancePageUrl();

 private:
  MyFormValidator _form;
  bool _passwordHidden = true;
  bool _busy = false;
  bool _accepted = false;
};
