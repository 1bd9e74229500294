#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QLineEdit;

// One rule of a field: an error text for a value, or nothing when the value passes.
class MyFieldValidatorRule {
 public:
  virtual ~MyFieldValidatorRule() = default;
  virtual std::optional<QString> validate(const std::optional<QString>& value) const = 0;
};

// Length limits in characters.
class MyLengthValidator : public MyFieldValidatorRule {
 public:
  bool shortTexts = false;
  std::optional<int> min;
  std::optional<int> max;
  std::optional<int> exact;

  MyLengthValidator(std::optional<int> min = {}, std::optional<int> max = {}, std::optional<int> exact = {},
                    bool shortTexts = false)
      : shortTexts(shortTexts), min(min), max(max), exact(exact) {}
  std::optional<QString> validate(const std::optional<QString>& value) const override;
};

class MyNameValidator : public MyFieldValidatorRule {
 public:
  int min = 2;
  int max = 50;
  std::optional<QString> validate(const std::optional<QString>& value) const override;
};

// An e-mail address (translated text "invalid_email").
class MyEmailValidator : public MyFieldValidatorRule {
 public:
  std::optional<QString> validate(const std::optional<QString>& value) const override;
};

// An e-mail address in a Russian domain ("invalid_email", "invalid_ru_email"); empty passes.
class MyRussianEmailValidator : public MyFieldValidatorRule {
 public:
  std::optional<QString> validate(const std::optional<QString>& value) const override;
};

// A form field that shows its own error: the form validator runs every one of them at once.
class MyFormField {
 public:
  virtual ~MyFormField() = default;
  // Runs the field's check with its current text, shows the answer, and returns whether it passed.
  virtual bool validate() = 0;
  // Hides the error and restores the text the field started with.
  virtual void reset() = 0;
};

// The checks of one form: each field registers its text input and rules; a submit runs all checks at
// once; errors that the service reports for a field are shown under that field.
class MyFormValidator {
 public:
  using Rules = std::vector<std::shared_ptr<MyFieldValidatorRule>>;
  using FieldCheck = std::function<std::optional<QString>(const std::optional<QString>& value)>;
  // A service's error of a field: a text, a list of texts of which the first is shown, a text made each
  // time it is shown (so that it follows a switch of language while it stands under the field), or
  // nothing.
  using ServerError = std::variant<std::monostate, QString, QStringList, std::function<QString()>>;

  // The form whose fields validateForm() checks; none means the form is not shown.
  void setForm(QWidget* form) { _form = form; }
  QWidget* form() const { return _form; }

  // `labelKey` is the translation key of the field's name in "… is required" (the name itself, made
  // readable, without one).
  void addField(const QString& name, QLineEdit* controller, Rules rules = {},
                const std::optional<QString>& labelKey = {});
  QLineEdit* getController(const QString& name) const;
  FieldCheck getValidation(const QString& name) const;
  std::map<QString, QString> getData() const;

  void addErrors(const QList<QPair<QString, ServerError>>& errors);
  void clearErrors();

  // Runs every field's check (each field shows its answer) and returns whether all passed; false when
  // no form is shown. A failure also shows the first error text as an error message. Unless told to
  // keep them, the service's errors are used up by this run.
  bool validateForm(bool consumeError = true);
  void resetForm();
  void clearFormData();

  // Where the first error text of a failed validateForm() goes (the snackbar notifier at start-up).
  static void setErrorPresenter(std::function<void(const QString&)> presenter);

  // "confirm_password" → "Confirm_password", "e mail" → "E Mail".
  static QString labelFromName(const QString& name);

 private:
  struct Field {
    QString name;
    QPointer<QLineEdit> controller;
    FieldCheck check;
  };

  FieldCheck createValidation(const QString& name, Rules rules, const QString& labelKey) const;
  std::optional<QString> serverErrorOf(const QString& name) const;
  std::optional<QString> firstErrorMessage() const;
  QList<MyFormField*> formFields() const;

  QPointer<QWidget> _form;
  std::vector<Field> _fields;
  QList<QPair<QString, ServerError>> _serverErrors;
};
