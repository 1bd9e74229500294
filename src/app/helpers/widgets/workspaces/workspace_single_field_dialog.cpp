/*
 * Builds a dialog around one text field with a submit and a cancel button, and runs the subclass's
 * coroutine on the trimmed text. Typing, the start of a submit and its end all lead to repaint(),
 * which derives both buttons' handlers from the field's text and _submitting. The button and Enter
 * share submit(), so one check guards both paths. This base leaves closing after a submit to the
 * subclass or its caller.
 */
#include "helpers/widgets/workspaces/workspace_single_field_dialog.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"

namespace {

constexpr int kNarrowWidth = 420;
constexpr int kButtonSpacing = 12;

// The two buttons: one under the other at full width in a narrow dialog, else side by side.
class ButtonPair : public QWidget {
 public:
  ButtonPair(QWidget* primary, QWidget* secondary) {
    _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(kButtonSpacing);
    _layout->addWidget(primary, 1);
    _layout->addWidget(secondary, 1);
  }

 protected:
  // The width compared is that of the pair itself, not of the dialog: at 419 px the buttons stack,
  // at 420 px they share the row.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    _layout->setDirection(event->size().width() < kNarrowWidth ? QBoxLayout::TopToBottom
                                                               : QBoxLayout::LeftToRight);
  }

 private:
  QBoxLayout* _layout;
};

}  // namespace

WorkspaceSingleFieldDialog::WorkspaceSingleFieldDialog(QWidget* parent, const Texts& texts)
    : AppModalDialog(parent) {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  _field = new QLineEdit;
  _field->setObjectName(QStringLiteral("singleField"));
  stock_dialogs::StyledFieldOptions fieldOptions;
  fieldOptions.autofocus = true;
  column->addWidget(stock_dialogs::_buildStyledField(_field, theme, texts.label, texts.label, fieldOptions));
  column->addSpacing(20);

  _submit = new FormPrimaryButton(buttonLabel(texts.submitLabel, Qt::white));
  _submit->setObjectName(QStringLiteral("singleFieldSubmit"));
  _cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), theme.primary));
  _cancel->setObjectName(QStringLiteral("singleFieldCancel"));
  column->addWidget(new ButtonPair(_submit, _cancel));

  // This is the class's own repaint(), which hides QWidget::repaint(): it refreshes the buttons'
  // state instead of painting the widget.
  connect(_field, &QLineEdit::textChanged, this, &WorkspaceSingleFieldDialog::repaint);
  FormModalOptions frame;
  frame.title = texts.title;
  frame.width = 420;
  frame.maxWidth = 500;
  frame.minHeight = 240;
  setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [this] { submit(); }));
  // The first call gives the buttons their handlers; with the field still empty, the submit button
  // starts with none.
  repaint();
}

bool WorkspaceSingleFieldDialog::canSubmit() const {
  // Spaces alone do not count: "   " trims to nothing and is refused.
  return !_submitting && !_field->text().trimmed().isEmpty();
}

void WorkspaceSingleFieldDialog::repaint() {
  _submit->setLoading(_submitting);
  _submit->setOnPressed(canSubmit() ? std::function<void()>([this] { submit(); }) : std::function<void()>());
  // Cancel loses its handler while a submit runs and gets it back from the repaint() that ends the
  // flow.
  _cancel->setOnPressed(_submitting ? std::function<void()>() : std::function<void()>([this] { reject(); }));
}

void WorkspaceSingleFieldDialog::submit() {
  // Enter reaches this point without passing the button's handler, so the condition is tested
  // again here.
  if (!canSubmit()) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  _submitFlow(_field->text().trimmed());
}

QCoro::Task<> WorkspaceSingleFieldDialog::_submitFlow(QString text) {
  const QPointer<WorkspaceSingleFieldDialog> self(this);
  // Set before the first suspension, so that a second Enter during the wait fails in canSubmit().
  _submitting = true;
  repaint();
  try {
    auto running = runSubmit(text);
    co_await std::move(running);
  } catch (const std::exception& e) {
    // Swallowing the exception lets the flow reach the reset below; otherwise the dialog would
    // stay busy.
    qCWarning(lcAppError) << "dialog submit failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "dialog submit failed";
  }
  // The dialog may have been destroyed during the wait, so no member is touched before this test.
  if (!self) co_return;
  _submitting = false;
  repaint();
}
