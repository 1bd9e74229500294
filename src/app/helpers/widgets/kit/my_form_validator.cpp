/*
 * Keeps a form's inputs and rules by field name, checks them together and gives errors reported by
 * a service precedence over the rules. addField binds a name and its rules into one check, which
 * getValidation hands out and firstErrorMessage runs itself. validateForm asks each form field
 * found under the form widget to validate, then passes one message to a presenter shared by all
 * validators. Service errors stay stored until a validating run uses them up or they are cleared,
 * so they must be added before that run.
 */
#include "helpers/widgets/kit/my_form_validator.h"

#include <QLineEdit>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/my_string_utils.h"

namespace {
std::function<void(const QString&)>& errorPresenter() {
  // Being a function's static, the presenter is created on first use and exists once for the whole
  // program. It stays empty until setErrorPresenter is called.
  static std::function<void(const QString&)> presenter;
  return presenter;
}

// The text a service error shows: a list's first element, a text itself, a made text as it is made now;
// nothing for no error.
std::optional<QString> textOf(const MyFormValidator::ServerError& error) {
  if (const auto* text = std::get_if<QString>(&error)) return *text;
  if (const auto* list = std::get_if<QStringList>(&error)) {
    if (!list->isEmpty()) return list->first();
  }
  if (const auto* made = std::get_if<std::function<QString()>>(&error)) {
    if (*made) return (*made)();
  }
  // An unset error, an empty list and an empty function all end here and count as no error.
  return std::nullopt;
}
}  // namespace

std::optional<QString> MyLengthValidator::validate(const std::optional<QString>& value) const {
  if (!value) return std::nullopt;
  // The size is in UTF-16 units, so a character such as an emoji can count as 2.
  const qsizetype length = value->size();
  const auto text = [](const char* key, int count) {
    return tr_(QString::fromLatin1(key), {{QStringLiteral("count"), QString::number(count)}});
  };
  // An exact length is tested before the limits. With min 3 and max 5, both ends pass, "ab" fails
  // with count 3 and a text of six with count 5.
  if (exact && length != *exact) {
    return text(shortTexts ? "validator_need_chars" : "validator_need_exact_chars", *exact);
  }
  if (min && length < *min) return text(shortTexts ? "validator_need_chars" : "validator_longer_than", *min);
  if (max && length > *max) return text(shortTexts ? "validator_only_chars" : "validator_shorter_than", *max);
  return std::nullopt;
}

std::optional<QString> MyNameValidator::validate(const std::optional<QString>& value) const {
  if (!value) return std::nullopt;
  if (value->size() < min)
    return tr_(QStringLiteral("validator_name_too_short"), {{QStringLiteral("count"), QString::number(min)}});
  if (value->size() > max)
    return tr_(QStringLiteral("validator_name_too_long"), {{QStringLiteral("count"), QString::number(max)}});
  return std::nullopt;
}

std::optional<QString> MyEmailValidator::validate(const std::optional<QString>& value) const {
  if (!value || value->isEmpty()) return std::nullopt;
  if (!MyStringUtils::isEmail(*value)) return tr_(QStringLiteral("invalid_email"));
  return std::nullopt;
}

std::optional<QString> MyRussianEmailValidator::validate(const std::optional<QString>& value) const {
  if (!value || value->isEmpty()) return std::nullopt;
  if (!MyStringUtils::isEmail(*value)) return tr_(QStringLiteral("invalid_email"));
  // The domain is tested only once the address is well formed, so a malformed one gets the general
  // message.
  if (!MyStringUtils::isRussianDomainEmail(*value)) return tr_(QStringLiteral("invalid_ru_email"));
  return std::nullopt;
}

QString MyFormValidator::labelFromName(const QString& name) {
  QStringList words = name.split(u' ');
  for (QString& word : words) {
    // Double spaces yield empty words; they are left in the list so that joining restores the same
    // spacing.
    if (word.isEmpty()) continue;
    word = word.left(1).toUpper() + word.mid(1).toLower();
  }
  return words.join(u' ');
}

void MyFormValidator::addField(const QString& name, QLineEdit* controller, Rules rules,
                               const std::optional<QString>& labelKey) {
  Field field{name, controller,
              createValidation(name, std::move(rules), labelKey.value_or(labelFromName(name)))};
  for (Field& existing : _fields) {
    // Registering a name again replaces the field in place. It keeps its position, which decides
    // whose message firstErrorMessage finds first, but checks handed out earlier keep the old
    // rules.
    if (existing.name == name) {
      existing = std::move(field);
      return;
    }
  }
  _fields.push_back(std::move(field));
}

QLineEdit* MyFormValidator::getController(const QString& name) const {
  for (const Field& field : _fields) {
    if (field.name == name) return field.controller;
  }
  return nullptr;
}

MyFormValidator::FieldCheck MyFormValidator::getValidation(const QString& name) const {
  for (const Field& field : _fields) {
    if (field.name == name) return field.check;
  }
  // An unknown name gives an empty function, which throws when called, so the caller has to test
  // it first.
  return {};
}

std::map<QString, QString> MyFormValidator::getData() const {
  std::map<QString, QString> data;
  for (const Field& field : _fields)
    data[field.name] = field.controller ? field.controller->text() : QString();
  return data;
}

void MyFormValidator::addErrors(const QList<QPair<QString, ServerError>>& errors) {
  for (const auto& [name, error] : errors) {
    bool replaced = false;
    for (auto& existing : _serverErrors) {
      // Each name is stored once: a newer error takes the place of the older one, so serverErrorOf
      // can stop at its first match.
      if (existing.first == name) {
        existing.second = error;
        replaced = true;
        break;
      }
    }
    if (!replaced) _serverErrors.append({name, error});
  }
}

void MyFormValidator::clearErrors() {
  _serverErrors.clear();
}

std::optional<QString> MyFormValidator::serverErrorOf(const QString& name) const {
  for (const auto& [field, error] : _serverErrors) {
    if (field == name) return textOf(error);
  }
  return std::nullopt;
}

MyFormValidator::FieldCheck MyFormValidator::createValidation(const QString& name, Rules rules,
                                                              const QString& labelKey) const {
  // The check reads the service's errors at the time it runs, so it holds the validator; a validator
  // outlives the fields of its form. The label is looked up when the text is made: a language chosen
  // after the form was built shows in its messages.
  return [this, name, rules = std::move(rules),
          labelKey](const std::optional<QString>& value) -> std::optional<QString> {
    // A stored service error wins before the value is looked at, so it shows even for a text that
    // passes the rules.
    if (auto serverError = serverErrorOf(name)) return serverError;
    // Rules see only non-empty texts, and the first one to fail decides the message. A missing or
    // empty value gets the required message, even in a field without rules.
    if (value && !value->isEmpty()) {
      for (const auto& rule : rules) {
        if (auto error = rule->validate(value)) return error;
      }
      return std::nullopt;
    }
    return tr_(QStringLiteral("validator_required"), {{QStringLiteral("field"), tr_(labelKey)}});
  };
}

std::optional<QString> MyFormValidator::firstErrorMessage() const {
  // Service errors come first, in the order they were added and whether or not their field is
  // registered; after them the fields follow in order of registration. Empty texts are skipped
  // because there would be nothing to show.
  for (const auto& [name, error] : _serverErrors) {
    if (auto text = textOf(error); text && !text->isEmpty()) return text;
  }
  for (const Field& field : _fields) {
    const std::optional<QString> value =
        field.controller ? std::optional<QString>(field.controller->text()) : std::nullopt;
    if (auto error = field.check(value); error && !error->isEmpty()) return error;
  }
  return std::nullopt;
}

QList<MyFormField*> MyFormValidator::formFields() const {
  QList<MyFormField*> fields;
  if (!_form) return fields;
  for (QWidget* child : _form->findChildren<QWidget*>()) {
    // MyFormField is not a QObject, so findChildren cannot search for it directly; every widget
    // below the form is tested with a dynamic_cast instead.
    if (auto* field = dynamic_cast<MyFormField*>(child)) fields.append(field);
  }
  return fields;
}

bool MyFormValidator::validateForm(bool consumeError) {
  if (!_form) return false;
  bool valid = true;
  // validate() stands on the left of && so that it runs for every field. The other way round, the
  // first failure would stop the later fields from showing their errors. A form without fields
  // counts as valid.
  for (MyFormField* field : formFields()) valid = field->validate() && valid;
  if (!valid) {
    const std::optional<QString> first = firstErrorMessage();
    if (first && !first->isEmpty()) {
      if (errorPresenter()) {
        errorPresenter()(*first);
      } else {
        qCInfo(lcAppTooltip) << "form error:" << *first;
      }
    }
  }
  // Clearing comes last because both the fields and firstErrorMessage read these errors. The next
  // run then judges by the rules alone, unless new errors are added.
  if (consumeError) _serverErrors.clear();
  return valid;
}

void MyFormValidator::resetForm() {
  for (MyFormField* field : formFields()) field->reset();
}

void MyFormValidator::clearFormData() {
  // Reset first: a reset restores each field's starting text, and the form must end up empty.
  resetForm();
  // This goes over the registered inputs, so they are emptied even when no form is set and
  // resetForm had nothing to do.
  for (Field& field : _fields) {
    if (field.controller) {
      field.controller->setText(QString());
      field.controller->setCursorPosition(0);
    }
  }
  _serverErrors.clear();
}

void MyFormValidator::setErrorPresenter(std::function<void(const QString&)> presenter) {
  // The new presenter applies to all validators at once; an empty function brings back the log
  // output.
  errorPresenter() = std::move(presenter);
}
