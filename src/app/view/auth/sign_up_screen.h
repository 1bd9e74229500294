#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AuthLegalLine;
class FormPrimaryButton;
class QCheckBox;
class SignUpController;
class ZenmorTextField;

// A small round "?" mark beside a field's label; a click shows the field's hints as a tooltip above it.
class FieldHintButton : public QAbstractButton {
  Q_OBJECT
 public:
  // Each line is a translation key, or one of: "" (an empty line), "*key" (the key in bold),
  // "-key" (a bullet item), "--key" (an indented bullet item), "  key" (an indented line).
  explicit FieldHintButton(QStringList lines, QWidget* parent = nullptr);

  // The tooltip's text as shown (rich text).
  QString hintHtml() const;
  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showHint();
  QStringList _lines;
};

// The registration page ("/auth/register_account"): name, address and password twice with their
// hints, the legal consent, and the link back to sign-in, in the sign-in frame.
class SignUpScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SignUpScreen(QWidget* parent = nullptr);

  SignUpController* controller() const;

 private:
  void rebuildForm();
  void rebuildButton();

  QPointer<SignUpController> _controller;
  ZenmorTextField* _name;
  ZenmorTextField* _email;
  ZenmorTextField* _password;
  ZenmorTextField* _confirm;
  QCheckBox* _legal;
  FormPrimaryButton* _submit;
};
