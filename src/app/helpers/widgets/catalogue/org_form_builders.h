#pragma once

// The pieces the organisation dialogs and the catalogue forms are built from: section headers,
// read-only date rows, labelled text fields with their checks, the contact buttons of the
// organisation form and the save and cancel buttons.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/micro_date_time.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/kit/picker_list.h"
#include "utils/russian_org_validators.h"

class AppModalDialog;
class FormOutlinedButton;
class FormPrimaryButton;
class FormTextActionButton;
class MyText;
class QLabel;
class QBoxLayout;
class QLineEdit;
class QPlainTextEdit;

namespace org_form {

// A rule, the title in bold with 12 px on each side, a second rule; 20 px above and 12 px below.
QWidget* buildSectionHeader(const ContentTheme& theme, const QString& titleKey);

// Local time as day/month/year hours:minutes:seconds, every field but the year two digits wide;
// "-" when absent.
QString formatReadonlyDate(const std::optional<MicroDateTime>& date);
// The label in a 120 px column, then the date as formatReadonlyDate writes it.
QWidget* buildReadonlyDateField(const QString& labelKey, const std::optional<MicroDateTime>& date);

// Keeps only the digits of what is typed or pasted, at most `maxLength` of them ("12a3" leaves "123"),
// instead of refusing the edit.
void attachDigitsFilter(QLineEdit* edit, int maxLength);

struct FieldOptions {
  QString label;            // a translation key or a literal, shown above the field
  QString hint;             // the placeholder, already as shown
  bool readOnly = false;    // also disabled and drawn paler; never checked
  int digitsMaxLength = 0;  // above 0: digits only, at most this many
  bool numericKeyboard = false;
  bool emailKeyboard = false;
  bool phone = false;  // formatted as a telephone number while typing
  int minLines = 1;    // above 1: a multi-line text area that grows to `maxLines`
  int maxLines = 1;
  OrgFieldValidator validator;  // runs on every edit by the user and marks the field
};

// A label above a filled text field, with the check's message under it in red. Holds one line of
// text, or several when `minLines` is above 1 (then `edit()` is null and `textArea()` is the field).
class FormTextField : public QWidget {
  Q_OBJECT
 public:
  FormTextField(const ContentTheme& theme, const FieldOptions& options, QWidget* parent = nullptr);

  QLineEdit* edit() const { return _edit; }
  QWidget* input() const;
  MyText* errorLabel() const { return _error; }
  // The text it was given while nothing was edited, whole, else the text as edited.
  QString text() const;
  // Sets the text as a program change: the check does not run. A text too long to edit here is kept
  // whole, shown as such, read-only.
  void setText(const QString& text);
  void setReadOnly(bool readOnly);
  // Runs the check now and shows its message, or clears it.
  std::optional<QString> validate();
  std::optional<QString> errorText() const { return _errorText; }
  // Shows a message under the field as a check's would (the service's refusal of the value), until the
  // next edit.
  void showError(const QString& message);

 signals:
  void textChanged(const QString& text);

 private:
  void restyle();

  FieldOptions _options;
  ContentTheme _theme;
  QLineEdit* _edit = nullptr;
  QPlainTextEdit* _area = nullptr;
  MyText* _error = nullptr;
  std::optional<QString> _errorText;
};

// A full-width outlined button with an 18 px icon glyph and the label.
FormOutlinedButton* buildStubActionButton(const ContentTheme& theme, const QString& icon,
                                          const QString& labelKey, std::function<void()> action);

// Save over Cancel. `fixedColumn`: a centred column 260 px wide. `adaptive`: below 420 px of width a
// column of full-width buttons, from 420 px a row of two buttons (width − 12) / 2 wide each.
class SaveCancelButtons : public QWidget {
  Q_OBJECT
 public:
  enum class Shape { fixedColumn, adaptive };
  SaveCancelButtons(const ContentTheme& theme, Shape shape, QWidget* parent = nullptr);

  // An absent action disables its button; while busy Save spins and both are disabled.
  void set(std::function<void()> onSave, std::function<void()> onCancel, bool busy);
  // The same with Cancel closing the dialog without a result.
  void setForDialog(const QPointer<AppModalDialog>& dialog, std::function<void()> onSave, bool busy);
  FormPrimaryButton* saveButton() const { return _save; }
  FormOutlinedButton* cancelButton() const { return _cancel; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Shape _shape;
  QBoxLayout* _box = nullptr;
  FormPrimaryButton* _save = nullptr;
  FormOutlinedButton* _cancel = nullptr;
};

// The end of the list dialogs: a centred column 260 px wide, "add" (primary) over "cancel" (outlined,
// closes the dialog without a result).
struct AddCancelColumn {
  QWidget* widget = nullptr;
  FormPrimaryButton* add = nullptr;
  FormOutlinedButton* cancel = nullptr;
};
AddCancelColumn buildAddCancelColumn(AppModalDialog* dialog, const QString& addName,
                                     const QString& cancelName);

// The filter field (hint "filter", 48 px high, with a spinner while a page loads and a counter at its
// end) over a paged list 340 px high, wired together; the caller writes the counter.
struct PagedListParts {
  PickerSearchField* field = nullptr;
  QLabel* counter = nullptr;
  PagedPickerList* list = nullptr;
};
PagedListParts buildPagedList(std::function<QCoro::Task<PickerPage>(int, int, std::optional<QString>)> fetch,
                              const QString& counterName, const QString& listName);

// A page of records as picker rows, one row per record in order, with the page's numbers.
template <typename Record, typename Page>
QCoro::Task<PickerPage> pickerPageOf(QCoro::Task<Page> load, PickerRow (*makeRow)(const Record&)) {
  const Page answer = co_await std::move(load);
  PickerPage out;
  out.rows.reserve(answer.items.size());
  for (const Record& record : answer.items) out.rows.append(makeRow(record));
  out.page = answer.page;
  out.total = answer.total;
  out.totalPages = answer.totalPages;
  co_return out;
}

// The end of the record forms: a divider, a right-aligned copy button when `copyLabelKey` is given,
// then Save over Cancel in a centred column 260 px wide.
struct FormEnd {
  FormTextActionButton* copy = nullptr;
  SaveCancelButtons* buttons = nullptr;
};
FormEnd addFormEnd(QBoxLayout* column, const ContentTheme& theme, const std::optional<QString>& copyLabelKey,
                   const QString& copyName);

// A red text button "delete" at the right end of its row.
QWidget* buildDeleteRow(FormTextActionButton** button);

// A root task of a dialog: awaits the work and logs a failure instead of letting it leave the event
// handler that started it.
QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> work, const char* what);
// Awaits a callback that answers true or false and reports its own failures; one that fails all the
// same counts as false (logged), so the dialog stays usable.
QCoro::Task<bool> answerOf(std::function<QCoro::Task<bool>()> call, const char* what);

}  // namespace org_form
