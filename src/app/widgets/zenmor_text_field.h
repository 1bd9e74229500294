#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

#include "helpers/widgets/kit/my_form_validator.h"

class QAction;
class QLineEdit;
class MyText;

struct ZenmorTextFieldOptions {
  MyFormValidator::FieldCheck validator;
  std::optional<bool> obscureText;  // absent: false
  bool autofocus = false;
  Qt::InputMethodHints keyboardType = Qt::ImhNone;
  // A tappable icon at the end of the field (for example to show a password).
  QIcon suffixIcon;
  std::function<void()> onSuffixTap;
};

// The application's filled text input of the sign-in and password forms: a field tinted with the
// primary colour, no border line in any state, rounded corners of radius 8, and its validation error
// under it.
class ZenmorTextField : public QWidget, public MyFormField {
  Q_OBJECT
 public:
  explicit ZenmorTextField(const QString& hint, const ZenmorTextFieldOptions& options = {},
                           QWidget* parent = nullptr);

  // The text input (the form validator's controller for this field).
  QLineEdit* lineEdit() const { return _edit; }
  QString text() const;
  void setText(const QString& text);
  void setValidator(MyFormValidator::FieldCheck check) { _options.validator = std::move(check); }
  void setObscureText(bool obscure);
  QAction* suffixAction() const { return _suffix; }

  // The error shown under the field; empty when none.
  QString errorText() const;

  bool validate() override;
  void reset() override;

  static QColor fillColor();
  static constexpr double kRadius = 8;

 signals:
  void textChanged(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();
  void showError(const std::optional<QString>& error);

  ZenmorTextFieldOptions _options;
  QWidget* _box;
  QLineEdit* _edit;
  QAction* _suffix = nullptr;
  MyText* _error;
  QString _initialText;
  bool _shownOnce = false;
};
