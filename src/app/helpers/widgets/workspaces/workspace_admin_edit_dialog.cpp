/*
 * Builds and runs the modal dialog for editing a workspace, and leaves the service work to
 * callbacks passed by the caller. The fixed parts are built once, while the owner, plan and
 * balance parts sit in holders that state->repaint empties and fills again from EditState. Saving
 * and the auto-renew box follow one pattern: set busy, repaint, await the callback, stop if the
 * dialog is no longer shown, then store the answer, clear busy and repaint. The state is a child
 * of its dialog, which is why the dialog is checked after each wait before the state is touched.
 * The small amount and e-mail dialogs share runFieldDialog(), which works the same way.
 */
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog_parts.h"
#include "helpers/widgets/workspaces/yookassa_top_up_dialog.h"

using namespace workspace_edit;

namespace workspace_edit {

QString fmtDtFull(const MicroDateTime& value) {
  return shownDateTime(value, DateTimeForm::isoMinutes);
}

QString fmtDt(const std::optional<MicroDateTime>& value) {
  return shownDateTime(value, DateTimeForm::isoMinutes);
}

QString fmtDtExpires(const std::optional<MicroDateTime>& value) {
  if (!value) return QStringLiteral("-");
  // A date in the year 9999 or later stands for no end. The year is read in UTC, since 9999-01-01
  // 00:00 UTC still falls in 9998 in a zone west of it and would then be shown as a plain date.
  if (value->toQDateTime().toUTC().date().year() >= 9999)
    return tr_(QStringLiteral("workspace_tariff_unlimited"));
  return fmtDtFull(*value);
}

}  // namespace workspace_edit

namespace {

const QByteArray kPenGlyph = "<path d='M4 20h4L19 9l-4-4L4 16zM13 7l4 4'/>";
const QByteArray kMinusGlyph = "<path d='M5 12h14'/>";
const QByteArray kUsersGlyph =
    "<path d='M9 11a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM2 21v-1a6 6 0 0 1 12 0v1M16 3a4 4 0 0 1 0 8M22 21v-1a6 6 0 "
    "0 "
    "0-4-5.6'/>";
const QByteArray kTicketGlyph = "<path d='M3 7h18v4a2 2 0 0 0 0 4v4H3v-4a2 2 0 0 0 0-4zM13 7v12'/>";
const QByteArray kHistoryGlyph = "<path d='M3 12a9 9 0 1 0 3-6.7L3 8M3 3v5h5M12 7v5l3 3'/>";
const QByteArray kReceiptGlyph = "<path d='M6 3h12v18l-3-2-3 2-3-2-3 2zM9 8h6M9 12h6M9 16h4'/>";

// Empties a holder's layout and deletes what it held.
QVBoxLayout* refill(QWidget* holder) {
  // The cast relies on the widget coming from holder(), which gives it a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(holder->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Out of the dialog at once, so that nothing finds the old parts; deleted on the next turn.
    const auto drop = [](QWidget* widget) {
      widget->hide();
      widget->setParent(nullptr);
      // Deferred, so that a widget with a handler of its own still on the stack stays valid until
      // control is back in the event loop.
      widget->deleteLater();
    };
    if (QWidget* widget = item->widget()) drop(widget);
    // One level of nested layout is emptied, so what goes into a holder should not nest layouts
    // deeper than that.
    if (QLayout* inner = item->layout()) {
      while (QLayoutItem* sub = inner->takeAt(0)) {
        if (QWidget* widget = sub->widget()) drop(widget);
        delete sub;
      }
    }
    delete item;
  }
  return layout;
}

QWidget* holder(const QString& name) {
  auto* widget = new QWidget;
  widget->setObjectName(name);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  return widget;
}

// A value in a tinted box with an optional trailing control.
QWidget* tintedBox(const QString& text, const QString& name, QWidget* trailing = nullptr) {
  QLabel* value = dataText(text, true);
  value->setObjectName(name);
  return stock_dialogs::_buildFilledBox(theme(), value, trailing);
}

QFrame* dateRow(const QString& labelKey, const std::optional<MicroDateTime>& value, const QString& name) {
  auto* row = new QFrame;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  QLabel* label = smallMutedLabel(tr_(labelKey));
  label->setFixedWidth(120);
  layout->addWidget(label);
  QLabel* text = dataText(fmtDt(value));
  text->setObjectName(name);
  layout->addWidget(text, 1);
  return row;
}

// A full-width outlined button with an icon and a label.
FormOutlinedButton* sectionButton(const QString& key, const QByteArray& glyph,
                                  std::function<void()> onPressed) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addStretch(1);
  auto* icon = new QLabel;
  icon->setPixmap(strokeIcon(glyph, theme().primary, 18).pixmap(18, 18));
  row->addWidget(icon);
  row->addWidget(new QLabel(tr_(key)));
  row->addStretch(1);
  auto* button = new FormOutlinedButton(content);
  // Named after the translation key, so the name stays the same in each language.
  button->setObjectName(QStringLiteral("button:") + key);
  button->setOnPressed(std::move(onPressed));
  return button;
}

// Runs a dialog whose one field is submitted trimmed (nothing happens while it is empty): busy while
// `submit` runs, closed with the text when it answers true, kept with its input otherwise. Answers the
// text submitted, or nothing when the dialog closed otherwise.
QCoro::Task<std::optional<QString>> runFieldDialog(AppModalDialog* dialog, QWidget* body, QLineEdit* field,
                                                   stock_dialogs::SaveCancelButtons* buttons,
                                                   FormModalOptions frame,
                                                   std::function<QCoro::Task<bool>(QString text)> submit) {
  // The dialog may be closed and deleted while `submit` is awaited; the guard then turns null.
  const QPointer<AppModalDialog> guard(dialog);
  // The two functions call each other, so both live in one object owned by the dialog. They hold
  // it by bare pointer, which creates no ownership cycle but makes it valid only as long as the
  // dialog.
  struct State : QObject {
    using QObject::QObject;
    bool busy = false;
    std::function<void()> paint;
    std::function<void()> submit;
  };
  auto* state = new State(dialog);
  state->paint = [guard, state, buttons] {
    if (!guard) return;
    // While busy both buttons get empty handlers, so the dialog can be neither submitted again nor
    // closed by them until the answer is there.
    buttons->set(state->busy ? std::function<void()>() : stock_dialogs::_closeAction(guard),
                 state->busy ? std::function<void()>() : state->submit, state->busy);
  };
  state->submit = [guard, state, field, submit] {
    // The submit scope around the form calls this too, not just the button, so the busy state is
    // tested here as well.
    if (state->busy) return;
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return;
    state->busy = true;
    state->paint();
    auto run = [guard, state, submit, text]() -> QCoro::Task<> {
      auto answering = answerOf([submit, text] { return submit(text); }, false);
      const bool done = co_await std::move(answering);
      // The state dies with the dialog, so nothing of it may be touched before this test.
      if (!isShown(guard)) co_return;
      if (done) {
        guard->closeWith(text);
        co_return;
      }
      // A refused change keeps the dialog open with the text as typed and gives the buttons their
      // handlers back.
      state->busy = false;
      state->paint();
    };
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine's
    // frame. `run` is a local that ends with this function, so it is handed to runOwned() instead
    // of being called here.
    launchIn(nullptr, runOwned(run), QStringLiteral("workspace field dialog"));
  };
  state->paint();
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [state] { state->submit(); }));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null, rather than throwing, when the dialog closed without
  // a text.
  if (const auto* text = std::any_cast<QString>(&result)) co_return *text;
  co_return std::nullopt;
}

// The balance edit dialog: an amount (digits and "." only, starting "0") and OK; `submit` answers
// whether the change was made, and the dialog closes on true. After a change that failed, the service's
// refusal of the amount (`refusal`) stands under the field until the amount is edited.
QCoro::Task<> showBalanceEditDialog(QWidget* context, QString titleKey,
                                    std::function<QCoro::Task<bool>(QString amount)> submit,
                                    std::function<std::optional<QString>()> refusal) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsBalanceEditDialog"));
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->addWidget(smallMutedLabel(tr_(QStringLiteral("workspace_top_up_amount"))));
  column->addSpacing(8);
  auto* amount = new QLineEdit(QStringLiteral("0"));
  amount->setObjectName(QStringLiteral("wsBalanceAmountField"));
  stock_dialogs::StyledFieldOptions options;
  options.autofocus = true;
  options.decimalKeyboard = true;
  options.inputFilter = yooKassaAmountFilter;
  column->addWidget(stock_dialogs::_buildStyledField(amount, theme(), QString(), QString(), options));
  clearStartingZeroOnFocus(amount);
  auto* error = new QLabel;
  error->setObjectName(QStringLiteral("wsBalanceAmountError"));
  error->setWordWrap(true);
  error->setStyleSheet(QStringLiteral("color:%1;").arg(formDestructiveColor().name()));
  error->hide();
  column->addWidget(error);
  // textEdited is emitted for the user's edits only, so setting the text from code leaves a
  // refusal standing.
  QObject::connect(amount, &QLineEdit::textEdited, error, &QLabel::hide);
  column->addSpacing(20);
  // The buttons start without handlers; runFieldDialog() sets them with its first paint.
  auto* buttons = stock_dialogs::_buildSaveCancelButtons(theme(), {}, {}, false, QStringLiteral("ok"));
  column->addWidget(buttons);
  // The answer may arrive after the dialog and its label have gone, hence a guarded pointer.
  const QPointer<QLabel> errorLine(error);
  auto checked = [submit, refusal, errorLine](QString text) {
    return stock_dialogs::_submitShowingRefusal([submit, text] { return submit(text); }, refusal, errorLine);
  };
  // The text answered is not needed: `submit` has already taken the amount and dealt with the new
  // balance.
  co_await runFieldDialog(dialog, body, amount, buttons, frameOptions(titleKey, 360, 480, 300), checked);
}

// Hands the workspace to another owner by e-mail; answers the new owner's e-mail once done.
QCoro::Task<std::optional<QString>> showTransferOwnershipEmailDialog(
    QWidget* context, QString currentOwnerEmail, std::function<QCoro::Task<bool>(QString email)> transfer) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsTransferOwnerDialog"));
  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->addWidget(readonlyField(tr_(QStringLiteral("workspace_owner_email")),
                                  currentOwnerEmail.isEmpty() ? QStringLiteral("-") : currentOwnerEmail,
                                  QStringLiteral("wsCurrentOwnerField")));
  column->addSpacing(8);
  auto* email = new QLineEdit;
  email->setObjectName(QStringLiteral("wsNewOwnerEmailField"));
  column->addWidget(editableField(email, tr_(QStringLiteral("workspace_new_owner_email")), true));
  column->addSpacing(20);
  auto* buttons = stock_dialogs::_buildSaveCancelButtons(theme(), {}, {});
  column->addWidget(buttons);
  co_return co_await runFieldDialog(
      dialog, body, email, buttons,
      frameOptions(QStringLiteral("workspace_transfer_owner_title"), 360, 420, 270), transfer);
}

// What the edit dialog keeps while open.
struct EditState : QObject {
  using QObject::QObject;
  // Set while a save or an auto-renew change is awaited. Both test it before they start, so they
  // never overlap.
  bool busy = false;
  // The plan picked in the dialog; it reaches the service only with a save.
  std::optional<QString> selectedPlanId;
  // The plan at the time of opening, kept so that a save can tell whether the choice changed.
  std::optional<QString> openingPlanId;
  // The amount as the service words it, shown as it is and never calculated here.
  QString balanceText;
  bool autoRenew = false;
  // Replaced after a transfer, so that a second transfer starts from the new owner.
  QString ownerEmail;
  // Both functions are assigned near the end of showWorkspaceAdminEditDialog() and are empty until
  // then, so nothing may call them while the widgets are still being built.
  std::function<void()> repaint;
  std::function<void()> save;
};

// The answer points into `plans` and is valid only as long as that list is; null without an id or
// a match.
const BillingPlan* planById(const QList<BillingPlan>& plans, const std::optional<QString>& id) {
  if (!id) return nullptr;
  for (const BillingPlan& plan : plans) {
    if (plan.id == *id) return &plan;
  }
  return nullptr;
}

}  // namespace

// Finishes when the dialog has closed. The plans, detail, callbacks and options are taken by
// value, because the coroutine's frame has to own them while it is suspended; a reference to a
// caller's temporary would dangle.
QCoro::Task<> showWorkspaceAdminEditDialog(QList<BillingPlan> plans, QWidget* context,
                                           WorkspaceDetail workspaceDetail, WorkspaceEditCallbacks callbacks,
                                           WorkspaceEditOptions options) {
  auto* dialog = new AppModalDialog(context);
  dialog->setObjectName(QStringLiteral("wsAdminEditDialog"));
  const QPointer<AppModalDialog> guard(dialog);
  auto* state = new EditState(dialog);
  const WorkspaceDetail detail = workspaceDetail;
  const Workspace& ws = detail.workspace;
  if (detail.plan) state->selectedPlanId = detail.plan->id;
  state->openingPlanId = state->selectedPlanId;
  state->balanceText = detail.balance ? detail.balance->amount : QString();
  // Without a subscription the flag is false and no box is made for it.
  state->autoRenew = detail.subscription && detail.subscription->autoRenew;
  state->ownerEmail = detail.ownerEmail;

  auto* body = new QWidget;
  auto* column = stock_dialogs::_buildColumnLayout(body);
  column->setSpacing(6);

  // 1. Name and description.
  column->addWidget(sectionHeader(QStringLiteral("workspace_name")));
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("wsEditNameField"));
  column->addWidget(editableField(name, tr_(QStringLiteral("workspace_name")), true));
  // Name and description are filled with setOutsideText() and read back with outsideFieldText() in
  // the save; keep the two calls paired.
  setOutsideText(name, ws.name);
  auto* description = new QPlainTextEdit;
  setOutsideText(description, ws.description);
  description->setObjectName(QStringLiteral("wsEditDescriptionField"));
  description->setPlaceholderText(tr_(QStringLiteral("workspace_description")));
  // Tab moves on to the next control instead of being typed into the description.
  description->setTabChangesFocus(true);
  // Room for three lines plus 20 px for the frame and padding: a line spacing of 17 gives 71 px.
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 20);
  // The tint is the text colour at an alpha of 18 out of 255, about 7 %. HexArgb is needed because
  // the default colour name drops the alpha.
  description->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 8px; padding: 4px 8px; }")
          .arg(QColor(theme().onBackground.red(), theme().onBackground.green(), theme().onBackground.blue(),
                      18)
                   .name(QColor::HexArgb)));
  column->addWidget(boldLabel(tr_(QStringLiteral("workspace_description"))));
  column->addWidget(description);
  QObject::connect(name, &QLineEdit::returnPressed, description, [description] { description->setFocus(); });

  // 2. The owner.
  column->addWidget(sectionHeader(QStringLiteral("workspace_owner_email")));
  // Stays empty until the first repaint, like the plan and balance holders.
  QWidget* ownerHolder = holder(QStringLiteral("wsOwnerHolder"));
  column->addWidget(ownerHolder);

  // 3. The status flags.
  column->addWidget(sectionHeader(QStringLiteral("workspace_status")));
  auto* badges = new QWidget;
  auto* badgeRow = new QHBoxLayout(badges);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  badgeRow->setSpacing(8);
  badgeRow->addWidget(statusBadge(ws.isActive, QStringLiteral("workspace_is_active")));
  badgeRow->addWidget(statusBadge(ws.isDelete, QStringLiteral("workspace_status_deleted"), kRed));
  badgeRow->addWidget(statusBadge(ws.billingBlocked, QStringLiteral("workspace_status_fin_block"), kOrange));
  badgeRow->addStretch(1);
  column->addWidget(badges);

  // 4. The tariff.
  column->addWidget(sectionHeader(QStringLiteral("workspace_tariff")));
  QWidget* planHolder = holder(QStringLiteral("wsPlanHolder"));
  column->addWidget(planHolder);

  // 5. The subscription.
  QCheckBox* autoRenew = nullptr;
  // Without a subscription the whole section is left out and autoRenew stays null, which repaint
  // tests for.
  if (detail.subscription) {
    const BillingSubscription& sub = *detail.subscription;
    column->addWidget(sectionHeader(QStringLiteral("workspace_subscription_status")));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // A status not listed below is shown as its raw text in grey.
    QColor color = QColor::fromRgb(0x757575);
    QString text = sub.status;
    if (sub.status == u"active") {
      color = kGreen;
      text = tr_(QStringLiteral("workspace_subscription_status_active"));
    } else if (sub.status == u"expired") {
      color = kRed;
      text = tr_(QStringLiteral("workspace_subscription_status_expired"));
    } else if (sub.status == u"cancelled") {
      color = kOrange;
      text = tr_(QStringLiteral("workspace_subscription_status_cancelled"));
    }
    QLabel* statusPill = badge(text, color);
    statusPill->setObjectName(QStringLiteral("wsSubscriptionBadge"));
    rowLayout->addWidget(statusPill);
    rowLayout->addStretch(1);
    autoRenew = new QCheckBox(tr_(QStringLiteral("workspace_subscription_auto_renew")));
    autoRenew->setObjectName(QStringLiteral("wsAutoRenewBox"));
    autoRenew->setChecked(state->autoRenew);
    rowLayout->addWidget(autoRenew);
    column->addWidget(row);
    column->addWidget(readonlyField(tr_(QStringLiteral("workspace_subscription_started")),
                                    fmtDt(sub.startedAt), QStringLiteral("wsSubscriptionStarted")));
    column->addWidget(readonlyField(tr_(QStringLiteral("workspace_tariff_expires")),
                                    fmtDtExpires(sub.expiresAt), QStringLiteral("wsSubscriptionExpires")));
    // clicked is emitted for the user's clicks and not for setChecked(), so putting the box back
    // inside the handler does not call it again. With the flag off, a click arrives as wanted =
    // true, the box returns to off, and it is ticked by the repaint once the callback has answered
    // true.
    QObject::connect(autoRenew, &QCheckBox::clicked, state,
                     [guard, state, autoRenew, callbacks](bool wanted) {
                       // The box shows the state that holds; it changes only once the callback agreed.
                       autoRenew->setChecked(state->autoRenew);
                       if (state->busy) return;
                       state->busy = true;
                       state->repaint();
                       auto onAutoRenew = callbacks.onAutoRenew;
                       auto run = [guard, state, onAutoRenew, wanted]() -> QCoro::Task<> {
                         auto answering = answerOf(
                             [onAutoRenew, wanted]() -> QCoro::Task<bool> {
                               if (!onAutoRenew) co_return false;
                               co_return co_await onAutoRenew(wanted);
                             },
                             false);
                         const bool done = co_await std::move(answering);
                         if (!isShown(guard)) co_return;
                         // After a refusal the flag keeps its old value, and the repaint just
                         // enables the box again.
                         if (done) state->autoRenew = wanted;
                         state->busy = false;
                         state->repaint();
                       };
                       launchIn(nullptr, runOwned(run), QStringLiteral("workspace auto-renew"));
                     });
  }

  // 6. The balance.
  QWidget* balanceHolder = nullptr;
  if (detail.balance) {
    column->addWidget(sectionHeader(QStringLiteral("workspace_balance")));
    balanceHolder = holder(QStringLiteral("wsBalanceHolder"));
    column->addWidget(balanceHolder);
  }

  // 7. The sub-dialogs.
  column->addSpacing(10);
  // Wraps a callback for a section button. The dialog is looked up at the time of the click, and a
  // callback that was not given makes the button do nothing.
  const auto opener = [guard](const WsSubDialogOpener& open, const QString& what) {
    return [guard, open, what] {
      if (!guard || !open) return;
      QWidget* context = guard.data();
      launchIn(nullptr, runOwned([open, context] { return open(context); }), what);
    };
  };
  column->addWidget(sectionButton(QStringLiteral("workspace_members_btn"), kUsersGlyph,
                                  opener(callbacks.onMembers, QStringLiteral("workspace members"))));
  column->addWidget(sectionButton(QStringLiteral("workspace_invitations_btn"), kTicketGlyph,
                                  opener(callbacks.onInvitations, QStringLiteral("workspace invitations"))));
  column->addWidget(sectionButton(QStringLiteral("workspace_events_btn"), kHistoryGlyph,
                                  opener(callbacks.onEvents, QStringLiteral("workspace events"))));
  column->addWidget(
      sectionButton(QStringLiteral("workspace_subscriptions_btn"), stroke_glyph::kCalendar,
                    opener(callbacks.onSubscriptions, QStringLiteral("workspace subscriptions"))));
  column->addWidget(
      sectionButton(QStringLiteral("workspace_transactions_btn"), kReceiptGlyph,
                    opener(callbacks.onTransactions, QStringLiteral("workspace transactions"))));

  // 8. The dates, 9. the buttons.
  column->addSpacing(10);
  column->addWidget(
      dateRow(QStringLiteral("workspace_created_at"), ws.createdAt, QStringLiteral("wsCreatedAt")));
  column->addWidget(
      dateRow(QStringLiteral("workspace_updated_at"), ws.updatedAt, QStringLiteral("wsUpdatedAt")));
  column->addSpacing(16);
  auto* buttons = stock_dialogs::_buildSaveCancelButtons(theme(), {}, {});
  column->addWidget(buttons);

  // The balance actions: a direct flow of the caller, else the balance edit dialog.
  const auto balanceAction = [guard, state](bool up, const WorkspaceEditOptions& o) -> std::function<void()> {
    // Picks the flow for one direction: a direct flow of the caller wins, then the amount dialog
    // if a change callback is given. An empty function means that the action is not offered, and
    // repaint makes no button for it.
    if (up && o.onTopUpDirect) {
      auto direct = o.onTopUpDirect;
      return [direct] { launchIn(nullptr, runOwned(direct), QStringLiteral("workspace top-up")); };
    }
    // The direct top-down flow is a plain function and is returned as it is; the top-up one gives
    // a task, which has to be launched.
    if (!up && o.onTopDownDirect) return o.onTopDownDirect;
    auto change = up ? o.onTopUpBalance : o.onTopDownBalance;
    if (!change) return {};
    auto refusal = o.amountRefusal;
    const QString title =
        up ? QStringLiteral("workspace_top_up_balance") : QStringLiteral("workspace_top_down_balance");
    return [guard, state, change, refusal, title] {
      if (!guard) return;
      auto submit = [guard, state, change](QString amount) -> QCoro::Task<bool> {
        // The callback answers the new balance, or nothing when the change was not made; false
        // then keeps the amount dialog open.
        const std::optional<QString> balance = co_await change(amount);
        if (!balance) co_return false;
        // The edit dialog may have gone while the service answered. The change has been made all
        // the same, so only the display is skipped and the answer remains true.
        if (guard) {
          state->balanceText = *balance;
          state->repaint();
        }
        co_return true;
      };
      auto task = showBalanceEditDialog(guard.data(), title, submit, refusal);
      launchIn(nullptr, std::move(task), QStringLiteral("workspace balance"));
    };
  };

  // Captures copies of the locals as they stand at this line, widget pointers included. A widget
  // it uses must therefore be created above; one assigned later would be seen here as null or
  // unset.
  state->repaint = [=]() {
    if (!guard) return;
    // The owner, with the transfer button when a transfer is offered (enabled even while busy).
    {
      QVBoxLayout* layout = refill(ownerHolder);
      QWidget* edit = nullptr;
      if (callbacks.onTransferOwnership) {
        auto transfer = callbacks.onTransferOwnership;
        edit = iconButton(
            QStringLiteral("wsTransferOwnerButton"), kPenGlyph, kBlue,
            tr_(QStringLiteral("workspace_transfer_owner_title")), [guard, state, transfer] {
              if (!guard) return;
              auto task = showTransferOwnershipEmailDialog(guard.data(), state->ownerEmail, transfer);
              // The dialog is given as the context here because the continuation uses the state,
              // which is the dialog's child.
              launchIn(guard.data(), std::move(task), QStringLiteral("ownership transfer dialog"),
                       [state](std::optional<QString> email) {
                         // No e-mail means that the dialog was closed without a transfer, so the
                         // owner shown stays.
                         if (!email) return;
                         state->ownerEmail = *email;
                         state->repaint();
                       });
            });
      }
      layout->addWidget(tintedBox(state->ownerEmail.isEmpty() ? QStringLiteral("-") : state->ownerEmail,
                                  QStringLiteral("wsOwnerEmail"), edit));
    }
    // The plan field and its details.
    {
      QVBoxLayout* layout = refill(planHolder);
      const BillingPlan* shown = planById(plans, state->selectedPlanId);
      // The workspace's own plan may be absent from the list offered. It is then taken from the
      // detail, but only while it is still the one selected.
      if (!shown && detail.plan && state->selectedPlanId == detail.plan->id) shown = &*detail.plan;
      QWidget* edit = nullptr;
      // Without this button no new picker can be opened while a save is sending the chosen plan.
      if (!state->busy) {
        edit =
            iconButton(QStringLiteral("wsPlanPickButton"), kPenGlyph, kBlue,
                       tr_(QStringLiteral("workspace_assign_plan")), [guard, state, plans, detail, options] {
                         if (!guard) return;
                         auto task = showPlanPickerDialog(
                             plans, guard.data(), detail.plan, state->selectedPlanId,
                             [guard, state](QString id) {
                               if (!guard) return;
                               // A choice changes only what is shown; state->save sends it later.
                               state->selectedPlanId = id;
                               state->repaint();
                             },
                             options.restrictInactivePlansToCurrentSelection);
                         launchIn(nullptr, std::move(task), QStringLiteral("plan picker"));
                       });
      }
      auto* planText = new QWidget;
      auto* planColumn = new QVBoxLayout(planText);
      planColumn->setContentsMargins(0, 0, 0, 0);
      planColumn->setSpacing(2);
      QLabel* planName = dataText(shown ? shown->name : QStringLiteral("-"), true);
      planName->setObjectName(QStringLiteral("wsPlanName"));
      planColumn->addWidget(planName);
      if (shown && !shown->isActive) {
        QLabel* inactive =
            dataText(tr_(QStringLiteral("workspace_plan_inactive")), false, true, false, kOrange);
        inactive->setObjectName(QStringLiteral("wsPlanInactive"));
        planColumn->addWidget(inactive);
      }
      layout->addWidget(stock_dialogs::_buildFilledBox(theme(), planText, edit));
      const BillingPlan* details = planById(plans, state->selectedPlanId);
      if (!details && detail.plan) details = &*detail.plan;
      if (details) {
        layout->addWidget(readonlyField(tr_(QStringLiteral("workspace_plan_price")), details->price,
                                        QStringLiteral("wsPlanPrice")));
        // No period and a period of 0 days both read as unlimited, while 30 is shown as "30". The
        // first test also keeps the second from reading an absent value.
        const bool unlimited = !details->periodDays || *details->periodDays == 0;
        layout->addWidget(readonlyField(tr_(QStringLiteral("workspace_plan_period")),
                                        unlimited ? tr_(QStringLiteral("workspace_tariff_unlimited"))
                                                  : QString::number(*details->periodDays),
                                        QStringLiteral("wsPlanPeriod")));
        // A plan without a member limit gets no row rather than a placeholder.
        if (details->maxMembers) {
          layout->addWidget(readonlyField(tr_(QStringLiteral("workspace_max_members")),
                                          QString::number(*details->maxMembers),
                                          QStringLiteral("wsPlanMaxMembers")));
        }
      }
    }
    // The balance with its controls, none while busy.
    if (balanceHolder) {
      QVBoxLayout* layout = refill(balanceHolder);
      auto* controls = new QWidget;
      controls->setObjectName(QStringLiteral("wsBalanceControls"));
      auto* controlRow = new QHBoxLayout(controls);
      controlRow->setContentsMargins(0, 0, 0, 0);
      controlRow->setSpacing(6);
      // While busy the controls widget stays empty, so no balance change can be started next to a
      // save.
      if (!state->busy) {
        const std::function<void()> up = balanceAction(true, options);
        // The single-button look offers topping up only, so the other direction is not even
        // prepared.
        const std::function<void()> down =
            options.useSingleTopUpButton ? std::function<void()>() : balanceAction(false, options);
        if (options.useSingleTopUpButton) {
          // An empty function is an action that is not offered, so it gets no button; the
          // two-button look below does the same.
          if (up) {
            auto* single =
                new FormTextActionButton(new QLabel(tr_(QStringLiteral("workspace_top_up_balance"))));
            single->setObjectName(QStringLiteral("wsTopUpSingleButton"));
            single->setOnPressed(up);
            controlRow->addWidget(single);
          }
        } else {
          if (up) {
            controlRow->addWidget(iconButton(QStringLiteral("wsTopUpButton"), stroke_glyph::kPlus, kGreen,
                                             tr_(QStringLiteral("workspace_top_up_balance")), up));
          }
          if (down) {
            controlRow->addWidget(iconButton(QStringLiteral("wsTopDownButton"), kMinusGlyph, kOrange,
                                             tr_(QStringLiteral("workspace_top_down_balance")), down));
          }
        }
      }
      layout->addWidget(tintedBox(state->balanceText, QStringLiteral("wsBalanceText"), controls));
    }
    // Brings the box back in line with the state after each change; setChecked() does not set off
    // the clicked handler above.
    if (autoRenew) {
      autoRenew->setChecked(state->autoRenew);
      autoRenew->setEnabled(!state->busy);
    }
    buttons->set(state->busy ? std::function<void()>() : stock_dialogs::_closeAction(guard),
                 state->busy ? std::function<void()>() : state->save, state->busy);
  };

  state->save = [guard, state, name, description, callbacks] {
    // Pressing save and submitting the form both lead here, so a second call during a running save
    // is dropped.
    if (state->busy) return;
    state->busy = true;
    state->repaint();
    // The texts are read before the wait, so the callback gets what stood in the fields when the
    // save began.
    const QString nameText = outsideFieldText(name);
    const QString descriptionText = outsideFieldText(description);
    auto run = [guard, state, callbacks, nameText, descriptionText]() -> QCoro::Task<> {
      auto onSave = callbacks.onSave;
      auto saving = answerOf(
          [onSave, nameText, descriptionText]() -> QCoro::Task<bool> {
            if (!onSave) co_return false;
            co_return co_await onSave(nameText, descriptionText);
          },
          false);
      const bool saved = co_await std::move(saving);
      // The dialog may have closed during the wait, and the state with it; no plan is assigned
      // then either.
      if (!isShown(guard)) co_return;
      // The plan follows only after a successful save and only if it differs from the opening one:
      // opened with A and set to B, onPlan gets B; set back to A, it is not called.
      if (saved && state->selectedPlanId && state->selectedPlanId != state->openingPlanId &&
          callbacks.onPlan) {
        auto onPlan = callbacks.onPlan;
        const QString planId = *state->selectedPlanId;
        auto assigning = answerOf([onPlan, planId] { return onPlan(planId); }, false);
        co_await std::move(assigning);  // its failure has been shown; the dialog closes all the same
        // The assignment was a second wait, so the dialog has to be checked once more.
        if (!isShown(guard)) co_return;
      }
      state->busy = false;
      state->repaint();
      // Last of all, when the state is no longer needed. A failed save leaves the dialog open with
      // its input, ready for another try.
      if (saved) guard->accept();
    };
    launchIn(nullptr, runOwned(run), QStringLiteral("workspace save"));
  };

  // The first repaint fills the holders and gives the buttons their handlers, so it has to come
  // after both functions are assigned and before the dialog runs.
  state->repaint();
  dialog->setContent(new FormSubmitScope(
      new FormModalTemplate(body, frameOptions(QStringLiteral("workspace_admin_edit_title"), 500, 620, 500)),
      [state] {
        if (!state->busy) state->save();
      }));
  co_await runModalDialog(dialog);
}
