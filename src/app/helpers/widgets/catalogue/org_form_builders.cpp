/*
 * Builds the widgets that the organisation forms are put together from, and wraps their coroutines
 * so that an exception ends in the log. A FormTextField holds either a one-line edit or a text
 * area; a user's edit of the one-line kind passes the digits filter first and the check second,
 * and the outcome is kept as the error text that restyle turns into a border. The builders return
 * raw pointers to widgets that the caller still has to place in a layout. The save, add, copy and
 * delete buttons leave here without an action, which the caller sets afterwards.
 */
#include "helpers/widgets/catalogue/org_form_builders.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <exception>
#include <functional>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/picker_list.h"
#include "utils/phone_utils.h"

namespace org_form {

namespace {
// Runs the action after every resize of the watched widget, once the widget has taken the new size.
class AfterResize : public QObject {
 public:
  // The watched widget is the parent and so owns this object: a bare `new` at the call is enough,
  // and the filter goes when the widget goes.
  AfterResize(QWidget* watched, std::function<void()> action) : QObject(watched), _action(std::move(action)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // An event filter sees the resize before the widget handles it, so the action is put off to
    // the next turn of the event loop. With `this` as the context, the pending call is dropped if
    // the widget is destroyed first.
    if (event->type() == QEvent::Resize) QTimer::singleShot(0, this, _action);
    // False lets the event travel on to the widget, which would otherwise never lay itself out for
    // the new size.
    return false;
  }

 private:
  std::function<void()> _action;
};

// Writes a colour for a style sheet. An alpha of 0 to 255 replaces the colour's own, a negative
// one keeps it; it is written as a fraction, so 40 becomes 40 / 255 = 0.157.
QString css(QColor color, int alpha = -1) {
  if (alpha >= 0) color.setAlpha(alpha);
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}

QFrame* rule(const ContentTheme& theme) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(css(theme.onBackground, 40)));
  return line;
}
}  // namespace

QWidget* buildSectionHeader(const ContentTheme& theme, const QString& titleKey) {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 20, 0, 12);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(rule(theme), 1, Qt::AlignVCenter);
  MyTextOptions bold;
  bold.fontWeight = 700;
  auto* title = new MyText(titleKey, MyTextType::bodyMedium, bold);
  title->setObjectName(QStringLiteral("sectionHeaderTitle"));
  // Maximum stops the title from growing past its size hint, so the two rules, with a stretch of 1
  // each, share the remaining width equally and the title stays centred.
  title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  row->addWidget(title, 0, Qt::AlignVCenter);
  row->addWidget(rule(theme), 1, Qt::AlignVCenter);
  // The row belonged to no widget while it was being filled. Adding it to the header's layout
  // makes the header the parent of the rules and the title, so they are destroyed with it.
  column->addLayout(row);
  return header;
}

QString formatReadonlyDate(const std::optional<MicroDateTime>& date) {
  return shownDateTime(date, DateTimeForm::slashedSeconds);
}

QWidget* buildReadonlyDateField(const QString& labelKey, const std::optional<MicroDateTime>& date) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MyTextOptions muted;
  muted.muted = true;
  auto* label = new MyText(labelKey, MyTextType::bodyMedium, muted);
  label->setFixedWidth(120);
  layout->addWidget(label);
  auto* value = new MyText(formatReadonlyDate(date), MyTextType::bodyMedium);
  value->setObjectName(QStringLiteral("readonlyDateValue"));
  layout->addWidget(value, 1);
  return row;
}

void attachDigitsFilter(QLineEdit* edit, int maxLength) {
  // Listens to textEdited, which a plain setText does not emit, so text set by the program is not
  // filtered here.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxLength](const QString& text) {
    QString digits;
    int cursor = 0;
    const int oldCursor = edit->cursorPosition();
    for (int i = 0; i < text.size(); ++i) {
      // isDigit also accepts the digits of other scripts; the second test leaves only 0 to 9.
      if (!text.at(i).isDigit() || text.at(i).unicode() > 127) continue;
      if (digits.size() >= maxLength) break;
      digits.append(text.at(i));
      // Counts the kept digits that stood before the caret. With "12a3" and the caret after the
      // "a" (position 3), the result is "123" with the caret at 2.
      if (i < oldCursor) cursor = int(digits.size());
    }
    // Besides sparing clean input, this ends the recursion: the textEdited emitted below calls
    // this same handler again, now with digits only.
    if (digits == text) return;
    edit->setText(digits);
    // setText leaves the caret at the end, so it has to be put back afterwards.
    edit->setCursorPosition(cursor);
    // setText is no user edit; the field's own listeners still have to learn the kept text.
    emit edit->textEdited(digits);
  });
}

// ----- FormTextField

FormTextField::FormTextField(const ContentTheme& theme, const FieldOptions& options, QWidget* parent)
    : QWidget(parent), _options(options), _theme(theme) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (!options.label.isEmpty()) {
    MyTextOptions labelOptions;
    labelOptions.fontWeight = 600;
    auto* label = new MyText(options.label, MyTextType::bodyMedium, labelOptions);
    label->setObjectName(QStringLiteral("fieldLabel"));
    column->addWidget(label);
  }
  // Exactly one of _edit and _area is created here and the other stays null; input, text, setText
  // and restyle choose by _edit.
  if (options.minLines > 1) {
    _area = new QPlainTextEdit;
    _area->setPlaceholderText(options.hint);
    // Tab moves on to the next field, as it does in a one-line field, instead of being typed into
    // the text.
    _area->setTabChangesFocus(true);
    // Lines are laid out at the font's fractional spacing: whole pixels per line would come short.
    const qreal line = QFontMetricsF(_area->font()).lineSpacing();
    // Sizes the box to its text. The line height and the options are captured by value because
    // this outlives the constructor and its arguments.
    const auto fit = [this, line, options] {
      // A plain text edit's document gives its height in lines, not pixels, wrapped lines
      // included. With limits of 2 and 5, one line gives 2 and seven give 5. std::clamp needs
      // minLines to be no greater than maxLines, so whoever raises minLines must set maxLines too,
      // whose default is 1.
      const int lines =
          std::clamp(int(_area->document()->size().height()), options.minLines, options.maxLines);
      // Around the lines: the frame and padding of the box's style (known once it is laid out) and the
      // document's margins.
      const int chrome = _area->height() - _area->viewport()->height() +
                         2 * int(std::ceil(_area->document()->documentMargin()));
      // The extra height is at least 20 px: three lines at 17.25 px make 51.75, rounded up to 52,
      // and a chrome of 14 adds 20, for 72 in all. A chrome of 24 would add 26.
      _area->setFixedHeight(int(std::ceil(lines * line)) + std::max(20, chrome + 2));
    };
    fit();
    // The lines are counted again whenever the box takes another width (first of all when it is laid
    // out): a text set before wraps into more lines than it was measured with.
    new AfterResize(_area, fit);
    connect(_area, &QPlainTextEdit::textChanged, this, [this, fit] {
      fit();
      emit textChanged(text());
    });
    column->addWidget(_area);
  } else {
    _edit = new QLineEdit;
    _edit->setPlaceholderText(options.hint);
    _edit->setMinimumHeight(40);
    boundOneLineField(_edit);
    // Slots run in the order they were connected, so the filter has to be attached before the
    // check below; the check then reads the digits that were kept, not what was typed.
    if (options.digitsMaxLength > 0) attachDigitsFilter(_edit, options.digitsMaxLength);
    if (options.phone) PhoneInputFormatter::attach(_edit);
    // Each call replaces the hints set before it. When several options are on, e-mail wins over
    // phone and phone over digits.
    if (options.numericKeyboard || options.digitsMaxLength > 0) _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    if (options.phone) _edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (options.emailKeyboard) _edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The read-only state is looked up at each edit in _options, which setReadOnly updates, and
    // not in the constructor's argument.
    connect(_edit, &QLineEdit::textEdited, this, [this] {
      if (!_options.readOnly) validate();
    });
    // The field's text as it is now: a filter that rewrote an edit has already replaced the text that
    // the line edit's own notification still carries.
    connect(_edit, &QLineEdit::textChanged, this, [this] { emit textChanged(text()); });
    column->addWidget(_edit);
  }
  MyTextOptions errorOptions;
  errorOptions.color = formDestructiveColor();
  // A check's worded text or the service's refusal: shown as it is, as far as a message is read.
  errorOptions.literal = true;
  errorOptions.kind = ShownTextKind::message;
  _error = new MyText(QString(), MyTextType::bodySmall, errorOptions);
  _error->setObjectName(QStringLiteral("fieldError"));
  _error->hide();
  column->addWidget(_error);
  // Comes last because it touches both the input and the error label and ends in the first
  // restyle.
  setReadOnly(options.readOnly);
}

QWidget* FormTextField::input() const {
  return _edit ? static_cast<QWidget*>(_edit) : static_cast<QWidget*>(_area);
}

QString FormTextField::text() const {
  return _edit ? outsideFieldText(_edit) : outsideFieldText(_area);
}

void FormTextField::setText(const QString& text) {
  if (_edit) {
    setOutsideText(_edit, text);
  } else {
    setOutsideText(_area, text);
  }
}

// Locking the field drops its message, since a read-only field is not checked. Unlocking does not
// run the check: the message comes back only with a later validate or showError.
void FormTextField::setReadOnly(bool readOnly) {
  _options.readOnly = readOnly;
  input()->setEnabled(!readOnly);
  if (readOnly) {
    _errorText.reset();
    _error->hide();
  }
  restyle();
}

std::optional<QString> FormTextField::validate() {
  // Cleared first, so a read-only field or one without a validator comes out as having no error,
  // and a message left by showError goes as well.
  _errorText.reset();
  if (!_options.readOnly && _options.validator) _errorText = _options.validator(text());
  _error->setText(_errorText.value_or(QString()));
  _error->setVisible(_errorText.has_value());
  restyle();
  return _errorText;
}

void FormTextField::showError(const QString& message) {
  // The whole message is kept for errorText; only the label gets the bounded form.
  _errorText = message;
  // The service's refusal of the field: shown as far as a message is read.
  _error->setText(shownOutsideText(message, kShownMessageBound));
  _error->setVisible(true);
  restyle();
}

// Rebuilds the input's whole style sheet from the read-only state and the error text, so it has to
// be called after either of them changes.
void FormTextField::restyle() {
  const int fill = _options.readOnly ? 8 : 18;
  // The normal state has a border too, a transparent one of the same 1 px, so the text does not
  // shift when an error turns it red.
  const QString border = _errorText ? QStringLiteral("1px solid %1").arg(formDestructiveColor().name())
                                    : QStringLiteral("1px solid transparent");
  // The selector has to name the class of the widget in use, or the rule would not apply to it.
  const QString kind = _edit ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
  input()->setStyleSheet(
      QStringLiteral("%1{background:%2;border:%3;border-radius:8px;padding:6px 12px;color:%4;}")
          .arg(kind, css(_theme.onBackground, fill), border,
               css(_theme.onBackground, _options.readOnly ? 140 : 255)));
}

// ----- buttons

FormOutlinedButton* buildStubActionButton(const ContentTheme& theme, const QString& icon,
                                          const QString& labelKey, std::function<void()> action) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* glyph = new QLabel(icon);
  QFont font = glyph->font();
  font.setPixelSize(18);
  glyph->setFont(font);
  glyph->setFixedSize(18, 18);
  glyph->setAlignment(Qt::AlignCenter);
  // A theme without a valid primary colour falls back to the application's own.
  glyph->setStyleSheet(
      QStringLiteral("color:%1;")
          .arg(theme.primary.isValid() ? theme.primary.name() : AppTheme::primaryColor().name()));
  row->addStretch(1);
  row->addWidget(glyph);
  row->addWidget(buttonLabel(tr_(labelKey), AppTheme::primaryColor()));
  row->addStretch(1);
  auto* button = new FormOutlinedButton(content);
  button->setOnPressed(std::move(action));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

// Both shapes start as a column; only the adaptive one is turned later, in resizeEvent. The
// buttons have no action until set or setForDialog is called.
SaveCancelButtons::SaveCancelButtons(const ContentTheme& theme, Shape shape, QWidget* parent)
    : QWidget(parent), _shape(shape) {
  Q_UNUSED(theme);
  _save = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("save")), Qt::white));
  _save->setObjectName(QStringLiteral("saveButton"));
  _cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  _cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* holder = new QWidget;
  _box = new QBoxLayout(QBoxLayout::TopToBottom, holder);
  _box->setContentsMargins(0, 0, 0, 0);
  _box->setSpacing(12);
  // The equal stretch counts once the box is a row: at a width of 452 px the spacing takes 12 and
  // each button gets 220.
  _box->addWidget(_save, 1);
  _box->addWidget(_cancel, 1);
  if (shape == Shape::fixedColumn) {
    holder->setFixedWidth(260);
    outer->addStretch(1);
    outer->addWidget(holder);
    outer->addStretch(1);
  } else {
    outer->addWidget(holder);
  }
}

void SaveCancelButtons::set(std::function<void()> onSave, std::function<void()> onCancel, bool busy) {
  // While busy the actions passed in are dropped, not stored, so the owner has to call set again
  // with them once the work is over.
  _save->setOnPressed(busy ? std::function<void()>() : std::move(onSave));
  _save->setLoading(busy);
  _cancel->setOnPressed(busy ? std::function<void()>() : std::move(onCancel));
}

void SaveCancelButtons::setForDialog(const QPointer<AppModalDialog>& dialog, std::function<void()> onSave,
                                     bool busy) {
  set(
      std::move(onSave),
      [dialog] {
        // The dialog may be gone by the time of the press; the QPointer is null then and nothing
        // happens.
        if (dialog) dialog->reject();
      },
      busy);
}

void SaveCancelButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_shape != Shape::adaptive) return;
  // Decided from the new width on every resize: 419 px still gives a column, 420 px a row.
  _box->setDirection(event->size().width() < 420 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

AddCancelColumn buildAddCancelColumn(AppModalDialog* dialog, const QString& addName,
                                     const QString& cancelName) {
  AddCancelColumn parts;
  auto* column = new QWidget;
  column->setFixedWidth(260);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  parts.add = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("add")), Qt::white));
  parts.add->setObjectName(addName);
  layout->addWidget(parts.add);
  parts.cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  parts.cancel->setObjectName(cancelName);
  // The button keeps a guarded pointer, not the raw one, so a press after the dialog's end does
  // nothing.
  const QPointer<AppModalDialog> guard(dialog);
  parts.cancel->setOnPressed([guard] {
    if (guard) guard->reject();
  });
  layout->addWidget(parts.cancel);
  auto* row = new QWidget;
  auto* centre = new QHBoxLayout(row);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addStretch(1);
  centre->addWidget(column);
  centre->addStretch(1);
  parts.widget = row;
  return parts;
}

PagedListParts buildPagedList(std::function<QCoro::Task<PickerPage>(int, int, std::optional<QString>)> fetch,
                              const QString& counterName, const QString& listName) {
  PagedListParts parts;
  parts.field = new PickerSearchField(tr_(QStringLiteral("filter")), 16, true);
  parts.field->setFixedHeight(48);
  parts.counter = new QLabel(QStringLiteral("0 / 0"));
  parts.counter->setObjectName(counterName);
  parts.field->setTrailing(parts.counter);
  parts.list = new PagedPickerList(std::move(fetch));
  parts.list->setObjectName(listName);
  parts.list->setFixedHeight(340);
  // The connections below need the two widgets themselves; `parts` is a local that is gone after
  // the return.
  PagedPickerList* list = parts.list;
  PickerSearchField* field = parts.field;
  QObject::connect(field, &PickerSearchField::textChanged, list, &PagedPickerList::setFilter);
  QObject::connect(field, &PickerSearchField::cleared, list, &PagedPickerList::clearFilter);
  // The list is the sender and the field the context, so the connection ends with whichever is
  // destroyed first and the lambda never meets a dead pointer.
  QObject::connect(list, &PagedPickerList::stateChanged, field,
                   [list, field] { field->setBusy(list->isLoading()); });
  return parts;
}

FormEnd addFormEnd(QBoxLayout* column, const ContentTheme& theme, const std::optional<QString>& copyLabelKey,
                   const QString& copyName) {
  FormEnd end;
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(css(theme.onBackground, 60)));
  column->addWidget(divider);
  // Without a label key no button is made and `end.copy` stays null, which the caller has to test
  // before using it.
  if (copyLabelKey) {
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch(1);
    end.copy = new FormTextActionButton(buttonLabel(tr_(*copyLabelKey), AppTheme::primaryColor()));
    end.copy->setObjectName(copyName);
    copyRow->addWidget(end.copy);
    column->addLayout(copyRow);
  }
  end.buttons = new SaveCancelButtons(theme, SaveCancelButtons::Shape::fixedColumn);
  column->addWidget(end.buttons);
  return end;
}

// Hands the button out through `button`, which must not be null; the row returned owns it.
QWidget* buildDeleteRow(FormTextActionButton** button) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  FormTextActionButtonOptions options;
  options.progressColor = formDestructiveColor();
  *button =
      new FormTextActionButton(buttonLabel(tr_(QStringLiteral("delete")), formDestructiveColor()), options);
  (*button)->setObjectName(QStringLiteral("deleteButton"));
  layout->addWidget(*button);
  return row;
}

// `work` is taken by value so that it lives in the coroutine's frame: a lambda's captures have to
// outlast each suspension of the task it started. `what` is only a pointer and is read after the
// wait, so it should be a string literal.
QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> work, const char* what) {
  try {
    co_await work();
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << what << "failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << what << "failed";
  }
}

QCoro::Task<bool> answerOf(std::function<QCoro::Task<bool>()> call, const char* what) {
  // Starts as false, so both catch branches end in that answer without setting it.
  bool answer = false;
  try {
    answer = co_await call();
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << what << "failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << what << "failed";
  }
  co_return answer;
}

}  // namespace org_form
