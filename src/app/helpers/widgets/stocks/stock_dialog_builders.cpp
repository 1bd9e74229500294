/*
 * Builds the shared parts of the stock dialogs (styled fields, filled boxes, picker fields, save
 * and cancel buttons) and runs their asynchronous submit. The builders return widgets without a
 * parent, so the caller has to place them in a layout or otherwise own them. A submit passes from
 * _runSubmit to _finishSubmitDialog, which either accepts the dialog or returns it to its idle
 * state; _submitShowingRefusal can wrap the submit to show why it was refused. Dialogs and the
 * error line are held through QPointer, because they may be gone by the time the answer arrives.
 */
#include "helpers/widgets/stocks/stock_dialog_builders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"

namespace stock_dialogs {
namespace {

// Keeps the field's text to what the filter lets through, for typing and pasting alike.
void attachInputFilter(QLineEdit* field, std::function<QString(const QString&)> filter) {
  // With a digits-only filter, "12a" is set back to "12" and the cursor moves to the end. The
  // signal emitted at the end runs this handler again, so the filter must return its own output
  // unchanged, or the handler keeps calling itself.
  QObject::connect(field, &QLineEdit::textChanged, field, [field, filter](const QString& text) {
    const QString kept = filter(text);
    if (kept == text) return;
    QSignalBlocker block(field);
    field->setText(kept);
    field->setCursorPosition(int(kept.size()));
    // Listeners see the kept text only.
    block.unblock();
    emit field->textChanged(kept);
  });
}

}  // namespace

// The buttons do nothing until set() gives them their handlers. The stretches on both sides keep
// the 260 pixel column centred in any wider parent.
SaveCancelButtons::SaveCancelButtons(const ContentTheme& theme, const QString& saveLabel, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("saveCancelButtons"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget;
  column->setFixedWidth(260);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FormPrimaryButtonOptions primary;
  primary.width = 260;
  _save = new FormPrimaryButton(buttonLabel(tr_(saveLabel), Qt::white), primary);
  _save->setObjectName(QStringLiteral("dialogSaveButton"));
  FormOutlinedButtonOptions outlined;
  outlined.width = 260;
  _cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), theme.primary), outlined);
  _cancel->setObjectName(QStringLiteral("dialogCancelButton"));
  layout->addWidget(_save);
  layout->addSpacing(12);
  layout->addWidget(_cancel);
  row->addStretch(1);
  row->addWidget(column);
  row->addStretch(1);
}

// Can be called again whenever the busy state changes. While loading, save gets an empty handler
// so a second press can't submit twice; cancel keeps working.
void SaveCancelButtons::set(std::function<void()> onCancel, std::function<void()> onSave, bool isLoading) {
  _save->setLoading(isLoading);
  _save->setOnPressed(isLoading ? std::function<void()>() : std::move(onSave));
  _cancel->setOnPressed(std::move(onCancel));
}

SaveCancelButtons* _buildSaveCancelButtons(const ContentTheme& theme, std::function<void()> onCancel,
                                           std::function<void()> onSave, bool isLoading,
                                           const QString& saveLabel) {
  auto* buttons = new SaveCancelButtons(theme, saveLabel);
  buttons->set(std::move(onCancel), std::move(onSave), isLoading);
  return buttons;
}

// Styles the given field in place and puts it under its label; the returned column becomes its
// parent through the layout. The hint is a translation key.
QWidget* _buildStyledField(QLineEdit* field, const ContentTheme& theme, const QString& hint,
                           const QString& label, const StyledFieldOptions& options) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MyTextOptions labelOptions;
  labelOptions.fontWeight = 600;
  layout->addWidget(new MyText(label, MyTextType::bodyMedium, labelOptions));
  layout->addSpacing(8);

  // A field filled with a text too long to edit keeps the note that says so.
  if (!outsideTextTooLong(field)) field->setPlaceholderText(tr_(hint));
  boundOneLineField(field);
  field->setEnabled(true);
  field->setFrame(false);
  field->setMinimumHeight(44);
  field->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                     " padding: 0 12px; }")
          .arg(withAlpha(theme.onBackground, 12).name(QColor::HexArgb),
               theme.onBackground.name(QColor::HexArgb)));
  // This only suggests a keyboard to the input method and rejects no characters; that is the input
  // filter's job.
  if (options.decimalKeyboard) field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The filter reacts to changes, so text already in the field stays as it is until the next edit.
  if (options.inputFilter) attachInputFilter(field, options.inputFilter);
  // The field is the timer's context object, so the call is dropped if the field is destroyed
  // first.
  if (options.autofocus) {
    // Focus once the dialog is on screen.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
  }
  layout->addWidget(field);
  return column;
}

// If the dialog was destroyed during the submit, neither callback runs, since they may refer to
// its contents. Otherwise the busy state is cleared before the repaint, so the repaint already
// shows the idle state. Either callback may be empty.
void _finishSubmitDialog(const QPointer<AppModalDialog>& dialog, bool answer,
                         const std::function<void()>& clearBusy, const std::function<void()>& repaint) {
  if (!dialog) return;
  if (answer) {
    dialog->accept();
    return;
  }
  if (clearBusy) clearBusy();
  if (repaint) repaint();
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first suspension.
QCoro::Task<> _runSubmit(QPointer<AppModalDialog> dialog, std::function<QCoro::Task<bool>()> submit,
                         std::function<void()> clearBusy, std::function<void()> repaint) {
  // Stays false when the submit throws, so a failure is logged and then handled like a refusal:
  // the dialog stays open and usable.
  bool answer = false;
  try {
    answer = co_await submit();
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "stock dialog submit failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "stock dialog submit failed";
  }
  _finishSubmitDialog(dialog, answer, clearBusy, repaint);
}

// Passes the submit's answer on unchanged. An exception isn't caught here and goes to the awaiting
// caller, so no refusal is read in that case.
QCoro::Task<bool> _submitShowingRefusal(std::function<QCoro::Task<bool>()> submit,
                                        std::function<std::optional<QString>()> refusal,
                                        QPointer<QLabel> errorLine) {
  // The function object stays in this coroutine's frame until the task is done; a coroutine lambda
  // reads its captures from that object, not from a copy of its own.
  auto submitting = submit();
  const bool done = co_await std::move(submitting);
  // The reason is asked for only after a false answer, so it can be something the submit itself
  // has just recorded.
  const std::optional<QString> refused = !done && refusal ? refusal() : std::nullopt;
  if (refused && errorLine) {
    // The service's words, shown as written and as far as a message is read.
    errorLine->setTextFormat(Qt::PlainText);
    setShownText(errorLine, *refused, ShownTextKind::message);
    errorLine->show();
  }
  co_return done;
}

// The content takes all the spare width and the trailing widget, which may be null, keeps its own
// size at the right.
QWidget* _buildFilledBox(const ContentTheme& theme, QWidget* content, QWidget* trailing) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("filledBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  // The object name selector limits the background to the box, so the widgets inside don't inherit
  // it.
  box->setStyleSheet(QStringLiteral("#filledBox { background: %1; border-radius: 8px; }")
                         .arg(withAlpha(theme.onBackground, 12).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 8, 8, 8);
  row->setSpacing(8);
  row->addWidget(content, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  return box;
}

QWidget* _buildBoxButton(BoxAction action, std::function<void()> onPressed) {
  auto* button = new QToolButton;
  // Adding and changing use the primary colour; only clear replaces it. The background and the
  // disabled text are paler versions of whichever colour was chosen.
  QColor color = AppTheme::primaryColor();
  switch (action) {
    case BoxAction::add:
      button->setText(QStringLiteral("+"));
      button->setObjectName(QStringLiteral("boxAddButton"));
      button->setFixedSize(36, 36);
      break;
    case BoxAction::change:
      button->setText(QStringLiteral("✎"));
      button->setObjectName(QStringLiteral("boxChangeButton"));
      button->setFixedSize(28, 28);
      break;
    case BoxAction::clear:
      button->setText(QStringLiteral("✕"));
      button->setObjectName(QStringLiteral("boxClearButton"));
      button->setFixedSize(28, 28);
      color = formDestructiveColor();
      break;
  }
  button->setStyleSheet(
      QStringLiteral(
          "QToolButton { color: %1; background: %2; border: none; border-radius: 6px; font-weight: 600; }"
          "QToolButton:disabled { color: %3; }")
          .arg(color.name(), withAlpha(color, 28).name(QColor::HexArgb),
               withAlpha(color, 90).name(QColor::HexArgb)));
  button->setCursor(Qt::PointingHandCursor);
  QObject::connect(button, &QToolButton::clicked, button, [onPressed] {
    if (onPressed) onPressed();
  });
  return button;
}

// The widget must not have a layout yet, because Qt refuses to install a second one. The top
// alignment keeps the rows together when the widget is taller than they need.
QVBoxLayout* _buildColumnLayout(QWidget* widget) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->setAlignment(Qt::AlignTop);
  return column;
}

QLabel* _buildDataLabel(const QString& text, int weight, bool small, bool muted, ShownTextKind kind) {
  // Its layout asks its height for one width several times: each is measured once.
  auto* label = new MeasuredLabel(kind, text);
  // Plain text makes markup in the data appear as written instead of being rendered.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setWeight(QFont::Weight(weight));
  if (small) font.setPixelSize(12);
  label->setFont(font);
  if (muted) {
    label->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(withAlpha(AdminTheme::theme().contentTheme.onBackground, 160).name(QColor::HexArgb)));
  }
  return label;
}

// The returned action may outlive the dialog: it holds a weak pointer and does nothing once the
// dialog is gone.
std::function<void()> _closeAction(const QPointer<AppModalDialog>& dialog) {
  return [dialog] {
    if (dialog) dialog->reject();
  };
}

// Redraws the picker from the current item and can be called repeatedly on the same holder.
// Without an item it shows the placeholder with an add button; with one it shows the title, an
// optional subtitle, and the change and clear buttons.
void _fillPickerField(QWidget* holder, const std::optional<PickedItem>& item, const QString& placeholderKey,
                      const std::function<void()>& pick, const std::function<void()>& clear, bool enabled) {
  if (QLayout* old = holder->layout()) {
    while (QLayoutItem* entry = old->takeAt(0)) {
      // The refill may be triggered by a click on a button inside this very box, so the widget is
      // deleted later, once that click has been handled. The layout entry belongs to the caller
      // after takeAt() and is deleted at once.
      if (entry->widget()) entry->widget()->deleteLater();
      delete entry;
    }
  }
  // The emptied layout is reused, since a widget holds only one. The cast requires that a holder
  // arriving with a layout has a QVBoxLayout.
  auto* layout = holder->layout() ? static_cast<QVBoxLayout*>(holder->layout()) : _buildColumnLayout(holder);
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  QWidget* box = nullptr;
  if (!item) {
    MyTextOptions o;
    o.xMuted = true;
    box = _buildFilledBox(theme, new MyText(placeholderKey, MyTextType::bodyMedium, o),
                          _buildBoxButton(BoxAction::add, pick));
  } else {
    auto* text = new QWidget;
    auto* lines = _buildColumnLayout(text);
    auto* title = _buildDataLabel(item->title, 600);
    title->setObjectName(item->titleName);
    lines->addWidget(title);
    if (!item->subtitle.isEmpty()) lines->addWidget(_buildDataLabel(item->subtitle, 400, true, true));
    auto* actions = new QWidget;
    auto* buttons = _buildColumnLayout(actions);
    buttons->setSpacing(4);
    buttons->addWidget(_buildBoxButton(BoxAction::change, pick));
    buttons->addWidget(_buildBoxButton(BoxAction::clear, clear));
    box = _buildFilledBox(theme, text, actions);
  }
  // Disabling the box also disables the buttons inside it, so neither pick nor clear can be
  // triggered.
  box->setEnabled(enabled);
  layout->addWidget(box);
}

}  // namespace stock_dialogs
