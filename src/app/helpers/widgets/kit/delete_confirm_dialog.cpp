/*
 * Builds the dialogs from shared pieces: a frame, a message, and a column of rows holding one
 * button each. The three simple ones wire their buttons to close the dialog, then wait in
 * runModalDialog; the two questions read the answer back from its std::any. The reactive one
 * leaves closing after a confirm to the caller's action, and sets its buttons again from a busy
 * test whenever the controller asks for a rebuild.
 */
#include "helpers/widgets/kit/delete_confirm_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/repaint_source.h"

namespace {
// The dialogs differ only in title and minimum height (260 for the delete questions, 220 for an
// action, 200 for a notice); the width stays between 320 and 380 for all of them.
FormModalOptions confirmFrame(const QString& title, double minHeight) {
  FormModalOptions o;
  o.title = title;
  o.maxWidth = 380;
  o.minWidth = 320;
  o.minHeight = minHeight;
  o.maxHeightFactor = 0.9;
  return o;
}

// The text is created without a parent; column() gives it one by adding it to the body's layout.
MyText* messageText(const QString& message) {
  auto* text = new MyText(message, MyTextType::bodyMedium);
  text->setObjectName(QStringLiteral("confirmMessage"));
  return text;
}

// A centred box of a fixed width holding one button.
QHBoxLayout* centred(QWidget* button, int width = 260) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  button->setFixedWidth(width);
  row->addStretch(1);
  row->addWidget(button);
  row->addStretch(1);
  return row;
}

// The single stretch takes the spare width and pushes the button to the right edge. Unlike
// centred(), this leaves the button's own width alone.
QHBoxLayout* atRight(QWidget* button) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(button);
  return row;
}

// Stacks the message and the button rows. gaps[i] is the space above rows[i], so gaps needs at
// least as many entries as rows: {20, 10} puts 20 pixels under the message and 10 between the two
// buttons.
QWidget* column(QWidget* message, const QList<QLayout*>& rows, const QList<int>& gaps) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(message);
  for (int i = 0; i < rows.size(); ++i) {
    layout->addSpacing(gaps[i]);
    // The rows were made without a parent; adding one here hands it to the body's layout and makes
    // its button a child of body.
    layout->addLayout(rows[i]);
  }
  return body;
}
}  // namespace

QCoro::Task<std::optional<bool>> showDeleteConfirmDialog(QWidget* parent, const QString& title,
                                                         const QString& message,
                                                         const std::optional<QString>& okLabel) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("deleteConfirmDialog"));

  auto* remove = new FormTextActionButton(
      buttonLabel(okLabel.value_or(tr_(QStringLiteral("delete"))), formDestructiveColor()));
  remove->setObjectName(QStringLiteral("confirmDeleteButton"));
  remove->setOnPressed([dialog] { dialog->closeWith(true); });
  auto* cancel = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("cancel")), QColor(Qt::white)));
  cancel->setObjectName(QStringLiteral("confirmCancelButton"));
  cancel->setOnPressed([dialog] { dialog->closeWith(false); });

  QWidget* body = column(messageText(message), {atRight(remove), centred(cancel)}, {20, 10});
  // No FormSubmitScope is put around the frame here, so this function gives Enter no answer of its
  // own, unlike the other dialogs.
  dialog->setContent(new FormModalTemplate(body, confirmFrame(title, 260)));

  // The text parameters are references, so they are all read before this first suspension; by the
  // time the coroutine resumes, the caller's strings may be gone.
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null instead of throwing when the result holds no bool, so
  // a dialog closed without either button falls through to nullopt.
  if (const bool* answer = std::any_cast<bool>(&result)) co_return *answer;
  co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> showActionConfirmDialog(QWidget* parent, const QString& message,
                                                         const QString& title,
                                                         const std::optional<QString>& okLabel) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("actionConfirmDialog"));

  const QColor accent = AppTheme::primaryColor();
  FormOutlinedButtonOptions okOptions;
  okOptions.borderWidth = 1;
  auto* ok = new FormOutlinedButton(buttonLabel(okLabel.value_or(QStringLiteral("OK")), accent), okOptions);
  ok->setObjectName(QStringLiteral("confirmOkButton"));
  ok->setOnPressed([dialog] { dialog->closeWith(true); });
  auto* cancel = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("cancel")), QColor(Qt::white)));
  cancel->setObjectName(QStringLiteral("confirmCancelButton"));
  cancel->setOnPressed([dialog] { dialog->closeWith(false); });

  QWidget* body = column(messageText(message), {centred(ok), centred(cancel)}, {20, 10});
  auto* frame = new FormModalTemplate(body, confirmFrame(title, 220));
  // Enter answers like cancel: a non-destructive question is never confirmed by a stray key.
  dialog->setContent(new FormSubmitScope(frame, [dialog] { dialog->closeWith(false); }));

  const std::any result = co_await runModalDialog(dialog);
  if (const bool* answer = std::any_cast<bool>(&result)) co_return *answer;
  co_return std::nullopt;
}

// The button and Enter both accept the dialog, and the result is dropped, so a caller cannot tell
// how the notice was closed.
QCoro::Task<> showInfoDialog(QWidget* parent, const QString& message, const QString& title,
                             const std::optional<QString>& okLabel) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("infoDialog"));
  auto* ok = new FormPrimaryButton(buttonLabel(okLabel.value_or(QStringLiteral("OK")), QColor(Qt::white)));
  ok->setObjectName(QStringLiteral("infoOkButton"));
  ok->setOnPressed([dialog] { dialog->accept(); });
  QWidget* body = column(messageText(message), {centred(ok)}, {20});
  auto* frame = new FormModalTemplate(body, confirmFrame(title, 200));
  dialog->setContent(new FormSubmitScope(frame, [dialog] { dialog->accept(); }));
  co_await runModalDialog(dialog);
}

namespace {
// Runs the caller's confirm action as a root task of the dialog: a failure is logged, never thrown
// out of the button's handler.
QCoro::Task<> runConfirm(std::function<QCoro::Task<>(QDialog*)> onConfirm, QPointer<QDialog> dialog) {
  // Both parameters are copies kept in the coroutine's frame, so the action stays alive while it
  // is suspended, even if the dialog and its button handlers go first.
  try {
    // The dialog is tested once, before the action starts. The action gets a plain pointer, so
    // after a suspension of its own it has to check for itself that the dialog still exists.
    if (dialog) co_await onConfirm(dialog);
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "delete confirmation action failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "delete confirmation action failed";
  }
}
}  // namespace

QCoro::Task<> showReactiveDeleteConfirmDialog(QWidget* parent, RepaintSource* controller,
                                              std::function<bool()> isBusy,
                                              std::function<QCoro::Task<>(QDialog* dialog)> onConfirm,
                                              const QString& title, const QString& message,
                                              const std::optional<QString>& confirmLabel,
                                              const std::optional<QString>& updateId) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("reactiveDeleteConfirmDialog"));
  // The handlers below can be called by a button, by Enter or by a repaint. They hold this
  // pointer, which turns null when the dialog is destroyed.
  const QPointer<QDialog> guard(dialog);

  auto* remove = new FormTextActionButton(
      buttonLabel(confirmLabel.value_or(tr_(QStringLiteral("delete"))), formDestructiveColor()),
      FormTextActionButtonOptions{formDestructiveColor()});
  remove->setObjectName(QStringLiteral("confirmDeleteButton"));
  auto* cancel = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("cancel")), QColor(Qt::white)));
  cancel->setObjectName(QStringLiteral("confirmCancelButton"));

  // A missing busy test counts as not busy.
  auto busy = [isBusy] { return isBusy && isBusy(); };
  // Asks the busy test again at the moment of the press, because Enter comes here through the
  // FormSubmitScope whatever state the buttons are in. The returned task is not awaited: the
  // action goes on by itself and the handler returns at its first suspension.
  auto confirm = [onConfirm, guard, busy] {
    if (!guard || busy()) return;
    runConfirm(onConfirm, guard);
  };
  // Rebuild: ask the busy test afresh and set both buttons from it.
  auto rebuild = [remove, cancel, guard, busy, confirm] {
    // This test also covers remove and cancel, which are captured as plain pointers and sit inside
    // the dialog's content.
    if (!guard) return;
    const bool running = busy();
    remove->setLoading(running);
    // While the action runs both handlers are empty; the next rebuild that finds the busy test
    // false puts them back.
    remove->setOnPressed(running ? std::function<void()>() : std::function<void()>(confirm));
    cancel->setOnPressed(running ? std::function<void()>() : std::function<void()>([guard] {
      if (guard) guard->reject();
    }));
  };

  QWidget* body = column(messageText(message), {atRight(remove), centred(cancel)}, {20, 10});
  auto* frame = new FormModalTemplate(body, confirmFrame(title, 260));
  dialog->setContent(new FormSubmitScope(frame, confirm));
  // The buttons were created without handlers, so this first call is what makes them work, with or
  // without a controller.
  rebuild();
  if (controller) controller->subscribe(dialog, updateId.value_or(QString()), rebuild);

  co_await runModalDialog(dialog);
}
