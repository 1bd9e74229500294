/*
 * Runs two modal dialogs for broadcasts: one composes and sends a new one, the other shows an
 * existing one and offers to cancel, purge or repeat it. Each dialog has a shared state struct;
 * handlers change its fields and call its repaint(), which writes them to the widgets. Widget
 * callbacks hold the state weakly, while a running coroutine holds it strongly and tests the
 * dialog pointer after waiting. A new broadcast passes from the form through
 * broadcastCreateFormError() to the create action, and a failed create leaves the form open with
 * its input.
 */
#include "helpers/widgets/inbox/broadcast_edit_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"
#include "helpers/widgets/kit/app_date_picker.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_time_picker.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/markdown/markdown_text_input.h"

namespace {

constexpr int kColumnWidth = 260;
const QString kEn = QStringLiteral("en");
const QString kRu = QStringLiteral("ru");

FormModalOptions broadcastFrame(const QString& titleKey) {
  FormModalOptions frame;
  frame.title = tr_(titleKey);
  frame.width = 720;
  frame.minWidth = 560;
  frame.maxWidth = 760;
  frame.minHeight = 360;
  frame.maxHeightFactor = 0.9;
  return frame;
}

QVBoxLayout* columnOf(QWidget* widget, int spacing) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// A left-aligned outlined button 260 px wide; its label is kept for later texts.
FormOutlinedButton* leftOutlinedButton(QBoxLayout* column, const QString& name, MyText** label) {
  *label = buttonLabel(QString(), AppTheme::primaryColor());
  // The label is still empty here; the state's repaint() writes its text.
  auto* button = new FormOutlinedButton(*label);
  button->setObjectName(name);
  button->setFixedWidth(kColumnWidth);
  column->addWidget(button, 0, Qt::AlignLeft);
  return button;
}

// ----- the create dialog

struct CreateDialogState {
  // Turns null when the window is destroyed. The state can outlive the window in a waiting
  // coroutine, so this is tested before the controllers below are used.
  QPointer<AppModalDialog> dialog;
  BroadcastTemplateLoader loadTemplate;
  BroadcastCreateAction create;
  QList<BroadcastTemplate> templates;

  // Owned by the dialog.
  MarkdownTextController* titleEn = nullptr;
  MarkdownTextController* titleRu = nullptr;
  MarkdownTextController* bodyEn = nullptr;
  MarkdownTextController* bodyRu = nullptr;
  MarkdownTextController* version = nullptr;
  QString templateId;
  // A draft or a template replaces this only when its own target is not empty.
  QString target = QStringLiteral("all");
  QStringList platforms;
  std::optional<QDateTime> sendAt;  // local time
  // Kept apart from sendAt: clearing the tick hides the chosen time but does not forget it, and
  // saveBroadcast() sends the time only while the tick is set.
  bool scheduled = false;
  bool saving = false;
  bool loadingTemplate = false;
  QList<BroadcastPickedUser> picked;

  QPointer<BroadcastSelectField<QString>> templateField;
  QPointer<BroadcastSelectField<QString>> targetField;
  QPointer<BroadcastPlatformsField> platformsField;
  QPointer<FormOutlinedButton> usersButton;
  // A plain pointer, used only after usersButton is found alive; sendAtLabel is tied to its button
  // in the same way.
  MyText* usersLabel = nullptr;
  QPointer<BroadcastLabeledCheckbox> scheduleBox;
  QPointer<FormOutlinedButton> sendAtButton;
  MyText* sendAtLabel = nullptr;
  QPointer<org_form::SaveCancelButtons> buttons;
  std::function<void()> submit;

  // Writes the state to the widgets, so a handler only changes fields and calls this. The titles,
  // bodies and version are left out because their controllers hold the text themselves.
  void repaint() {
    if (!dialog) return;
    if (templateField) {
      templateField->setValue(templateId);
      // Locked while a template loads, so a second choice cannot start a load that might finish
      // before the first.
      templateField->setFieldEnabled(!loadingTemplate);
    }
    if (targetField) targetField->setValue(target);
    if (platformsField) platformsField->setPlatforms(platforms);
    if (usersButton) {
      // Only the button is hidden for other targets. The picked users stay in the state and are
      // there again when the target returns to "ids".
      usersButton->setVisible(target == u"ids");
      usersLabel->setText(tr_(QStringLiteral("admin_broadcast_users_selected"),
                              {{QStringLiteral("count"), QString::number(picked.size())}}));
    }
    if (scheduleBox) scheduleBox->setTicked(scheduled);
    if (sendAtButton) {
      sendAtButton->setVisible(scheduled);
      sendAtLabel->setText(sendAt ? formatIssueDate(sendAt) : tr_(QStringLiteral("admin_broadcast_send_at")));
    }
    if (buttons) {
      FormPrimaryButton* primary = buttons->saveButton();
      if (auto* label = qobject_cast<MyText*>(primary->label()))
        label->setText(tr_(scheduled ? QStringLiteral("admin_broadcast_schedule")
                                     : QStringLiteral("admin_broadcast_send_now")));
      // Saving waits for a template load, because the load is about to overwrite the form's
      // fields. While locked the button gets an empty handler, so a press starts nothing.
      const bool locked = saving || loadingTemplate;
      primary->setOnPressed(locked ? std::function<void()>() : submit);
      primary->setLoading(locked);
      const QPointer<AppModalDialog> owner = dialog;
      // Cancel is blocked only while saving; a slow template load can still be left by closing the
      // window.
      buttons->cancelButton()->setOnPressed(saving ? std::function<void()>() : [owner] {
        if (owner) owner->reject();
      });
    }
  }

  // Texts, platforms and version are replaced without asking, even where something was typed. An
  // empty target is the exception: it keeps the current choice. The controllers belong to the
  // dialog, so the caller must first check that it is alive.
  void applyTemplate(const BroadcastTemplate& chosen) {
    titleEn->setValue(chosen.title.value(kEn), 0, 0);
    titleRu->setValue(chosen.title.value(kRu), 0, 0);
    bodyEn->setValue(chosen.body.value(kEn), 0, 0);
    bodyRu->setValue(chosen.body.value(kRu), 0, 0);
    if (!chosen.target.isEmpty()) target = chosen.target;
    platforms = sanitizeBroadcastPlatforms(chosen.platforms);
    version->setValue(chosen.version, 0, 0);
  }

  // The templates' names by id, the first of an id: the menu asks one label a template at every repaint.
  QHash<QString, QString> templateNames;
  QString templateLabel(const QString& id) const {
    if (id.isEmpty()) return tr_(QStringLiteral("admin_broadcast_template_none"));
    // An id that is not in the list is shown as itself.
    return templateNames.value(id, id);
  }
};

// State and id are taken by value: the coroutine's own copies must last through the wait, when the
// callback that started it has long returned.
QCoro::Task<> onTemplateChanged(std::shared_ptr<CreateDialogState> s, QString id) {
  s->templateId = id;
  s->repaint();
  // Choosing no template clears only the id. Texts filled in from an earlier template stay in the
  // form.
  if (id.isEmpty()) co_return;
  s->loadingTemplate = true;
  s->repaint();
  std::optional<BroadcastTemplate> loaded;
  // Held until the dialog is known to be open, so a failure that arrives after closing is dropped
  // without a message.
  std::exception_ptr failure;
  try {
    auto load = s->loadTemplate(id);
    loaded = co_await std::move(load);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!s->dialog) co_return;
  // After a failed load the fields keep their earlier contents, while the chosen template stays
  // selected.
  if (loaded) s->applyTemplate(*loaded);
  if (failure) AppTooltipNotifier::instance().showErrorFromException(failure);
  s->loadingTemplate = false;
  s->repaint();
}

QCoro::Task<> pickUsers(std::shared_ptr<CreateDialogState> s) {
  auto pick = showBroadcastUserPickerDialog(s->dialog, s->picked);
  const std::optional<QList<BroadcastPickedUser>> chosen = co_await std::move(pick);
  // No answer keeps the earlier picks. An empty list does replace them, and the form check then
  // refuses it for the target "ids".
  if (!chosen || !s->dialog) co_return;
  s->picked = *chosen;
  s->repaint();
}

QCoro::Task<> pickSendAt(std::shared_ptr<CreateDialogState> s) {
  const QDateTime now = QDateTime::currentDateTime();
  // With no time chosen yet the proposal is one hour ahead, and both its day and its time are
  // used: at 23:30 the pickers start at 00:30 of the next day.
  const QDateTime proposal = s->sendAt.value_or(now.addSecs(3600));
  // The days passed with the proposal are today and the day 31,536,000 seconds, or 365 days, from
  // now.
  auto pickDay = showAppDatePicker(s->dialog, proposal.date(), now.date(), now.addSecs(31536000).date());
  const std::optional<QDate> day = co_await std::move(pickDay);
  if (!day || !s->dialog) co_return;
  auto pickTime = showAppTimePicker(s->dialog, QTime(proposal.time().hour(), proposal.time().minute()));
  const std::optional<QTime> time = co_await std::move(pickTime);
  // The state changes only when both pickers have answered, so leaving the time picker also drops
  // the day just chosen and keeps the earlier time.
  if (!time || !s->dialog) co_return;
  // A time earlier today stays accepted: the service decides.
  s->sendAt = QDateTime(*day, QTime(time->hour(), time->minute(), 0), Qt::LocalTime);
  s->repaint();
}

QCoro::Task<> saveBroadcast(std::shared_ptr<CreateDialogState> s) {
  // The button is locked by repaint(), but FormSubmitScope is given the same submit function
  // directly, so the flags are tested here too. The dialog must be alive because the controllers
  // read next belong to it.
  if (s->saving || s->loadingTemplate || !s->dialog) co_return;
  const LocaleTexts title = localeMapFromControllers(s->titleEn, s->titleRu);
  const LocaleTexts body = localeMapFromControllers(s->bodyEn, s->bodyRu);
  if (const std::optional<QString> error =
          broadcastCreateFormError(!s->templateId.isEmpty(), title, body, s->target, s->picked.size(),
                                   s->scheduled, s->sendAt.has_value(), s->version->text())) {
    // Only the first problem is reported. Nothing has been locked or sent yet, so the form can be
    // corrected at once.
    AppTooltipNotifier::instance().showErrorText(tr_(*error));
    co_return;
  }
  CreateBroadcastInput input;
  input.templateId = s->templateId;
  input.title = title;
  input.body = body;
  input.bodyFormat = QStringLiteral("markdown");
  // User ids are added only for the target "ids"; picks left over from an earlier choice of target
  // are not sent.
  input.target = s->target;
  if (s->target == u"ids")
    for (const BroadcastPickedUser& user : s->picked) input.userIds.append(user.id);
  // A time chosen before the tick was cleared stays out of the input, so the broadcast is not
  // scheduled.
  if (s->scheduled && s->sendAt) input.sendAt = MicroDateTime::fromQDateTime(*s->sendAt);
  input.platforms = sanitizeBroadcastPlatforms(s->platforms);
  input.version = s->version->text().trimmed();
  // Set only after the checks have passed, and before the wait, so that a second submit is turned
  // away while the first is running.
  s->saving = true;
  s->repaint();
  auto create = s->create;
  // Action and input are captured by value, and the function itself lives in this coroutine until
  // the answer is in, even if the window closes meanwhile.
  std::function<QCoro::Task<bool>()> call = [create, input] { return create(input); };
  const bool created = co_await org_form::answerOf(call, "broadcast create");
  if (!s->dialog) co_return;
  if (created) {
    s->dialog->accept();
    co_return;
  }
  // A create that was not confirmed unlocks the form with its input intact, ready for another
  // attempt.
  s->saving = false;
  s->repaint();
}

// ----- the view dialog

struct ViewDialogState {
  QPointer<AppModalDialog> dialog;
  BroadcastViewAction cancel;
  BroadcastViewAction purge;
  // One flag for all the actions: while one runs, the handlers of cancel, purge and repeat are
  // taken away together.
  bool busy = false;
  QPointer<FormTextActionButton> cancelButton;
  QPointer<FormTextActionButton> purgeButton;
  QPointer<FormOutlinedButton> repeatButton;
  std::function<void()> onCancel;
  std::function<void()> onPurge;
  std::function<void()> onRepeat;

  // A button that was not created, because the status does not offer its action, has a null
  // pointer and is skipped.
  void repaint() {
    if (cancelButton) {
      cancelButton->setOnPressed(busy ? std::function<void()>() : onCancel);
      cancelButton->setLoading(busy);
    }
    if (purgeButton) {
      purgeButton->setOnPressed(busy ? std::function<void()>() : onPurge);
      purgeButton->setLoading(busy);
    }
    if (repeatButton) repeatButton->setOnPressed(busy ? std::function<void()>() : onRepeat);
  }
};

// Runs the action with the busy flag set; closes the dialog on true.
QCoro::Task<> runViewAction(std::shared_ptr<ViewDialogState> s, BroadcastViewAction action) {
  // The callers have checked that no action is running. Setting the flag before the wait keeps a
  // second one from starting.
  s->busy = true;
  s->repaint();
  const bool done = co_await org_form::answerOf(action, "broadcast action");
  if (!s->dialog) co_return;
  if (done) {
    s->dialog->accept();
    co_return;
  }
  // When the action did not succeed, the window stays open and its buttons work again.
  s->busy = false;
  s->repaint();
}

QCoro::Task<> cancelFromView(std::shared_ptr<ViewDialogState> s) {
  if (s->busy || !s->cancel) co_return;
  auto ask = showDeleteConfirmDialog(s->dialog, tr_(QStringLiteral("admin_broadcast_cancel_title")),
                                     tr_(QStringLiteral("admin_broadcast_cancel_warning")),
                                     tr_(QStringLiteral("admin_broadcast_cancel")));
  const std::optional<bool> answer = co_await std::move(ask);
  // Comparing the optional with true turns away both "no" and a question closed without an answer.
  // The dialog and the flag are tested again because either may have changed while the question
  // was open.
  if (answer != true || !s->dialog || s->busy) co_return;
  auto run = runViewAction(s, s->cancel);
  co_await std::move(run);
}

QCoro::Task<> purgeFromView(std::shared_ptr<ViewDialogState> s) {
  // The action is empty unless the broadcast's status is "sent", and calling an empty
  // std::function would throw.
  if (s->busy || !s->purge) co_return;
  auto run = runViewAction(s, s->purge);
  co_await std::move(run);
}

// "<label>: <value>" in body-small text, one value.
QWidget* infoLine(const QString& labelKey, const QString& value, bool strong = false) {
  MyTextOptions options;
  if (strong) options.fontWeight = 600;
  options.kind = ShownTextKind::value;
  return new DataLabel(tr_(labelKey) + QStringLiteral(": ") + value, MyTextType::bodySmall, options);
}

FormTextActionButton* redAction(QBoxLayout* column, const QString& name, const QString& labelKey) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretch before the button pushes it to the right edge. Its handler is not set here;
  // ViewDialogState::repaint() does that.
  layout->addStretch(1);
  FormTextActionButtonOptions options;
  options.progressColor = formDestructiveColor();
  auto* button = new FormTextActionButton(buttonLabel(tr_(labelKey), formDestructiveColor()), options);
  button->setObjectName(name);
  layout->addWidget(button);
  column->addWidget(row);
  column->addSpacing(10);
  return button;
}

}  // namespace

// Returns the translation key of the first rule broken, or nothing when the form may be sent, so
// the order of the tests decides which message appears. With no template, an empty English body
// and target "ids" without users, the answer is "admin_broadcast_en_required", not the one about
// users.
std::optional<QString> broadcastCreateFormError(bool hasTemplate, const LocaleTexts& title,
                                                const LocaleTexts& body, const QString& target,
                                                qsizetype pickedUsers, bool scheduled, bool hasSendAt,
                                                const QString& version) {
  // With a template chosen, the English texts and the target may be empty. The rules below hold in
  // either case.
  if (!hasTemplate) {
    if (title.value(kEn).isEmpty() || body.value(kEn).isEmpty())
      return QStringLiteral("admin_broadcast_en_required");
    if (target.isEmpty()) return QStringLiteral("admin_broadcast_target_required");
  }
  if (target == u"ids" && pickedUsers == 0) return QStringLiteral("admin_broadcast_users_required");
  if (scheduled && !hasSendAt) return QStringLiteral("admin_broadcast_send_at_required");
  if (!isBroadcastVersion(version)) return QStringLiteral("admin_broadcast_version_invalid");
  return std::nullopt;
}

QCoro::Task<> showBroadcastCreateDialog(QWidget* parent, std::optional<CreateBroadcastInput> draft,
                                        BroadcastTemplateLoader loadTemplate, BroadcastCreateAction create,
                                        QList<BroadcastTemplate> templates) {
  auto s = std::make_shared<CreateDialogState>();
  s->loadTemplate = std::move(loadTemplate);
  s->create = std::move(create);
  s->templates = std::move(templates);
  for (const BroadcastTemplate& offered : s->templates)
    if (!s->templateNames.contains(offered.id)) s->templateNames.insert(offered.id, offered.name);
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("broadcastCreateDialog"));
  s->dialog = dialog;
  // The state stores submit, and the dialog's widgets store the other callbacks. A strong pointer
  // captured in submit would make the state own itself, and it would never be freed.
  const std::weak_ptr<CreateDialogState> weak = s;
  s->submit = [weak] {
    // The task is not awaited. It runs on by itself and keeps the state alive through its own
    // shared pointer.
    if (auto state = weak.lock()) saveBroadcast(state);
  };

  // Without a draft, a default input stands in, so the same lines below fill the fields in both
  // cases.
  const CreateBroadcastInput from = draft.value_or(CreateBroadcastInput{});
  const auto text = [&](const QString& value) { return new MarkdownTextController(value, dialog); };
  s->titleEn = text(from.title.value(kEn));
  s->titleRu = text(from.title.value(kRu));
  s->bodyEn = text(from.body.value(kEn));
  s->bodyRu = text(from.body.value(kRu));
  s->version = text(from.version);
  if (draft) {
    if (!draft->target.isEmpty()) s->target = draft->target;
    s->platforms = sanitizeBroadcastPlatforms(draft->platforms);
    // A draft carries only ids, so each id also fills the pick's second field. Blank ids are
    // skipped: "7" and " " give one pick.
    for (const QString& id : draft->userIds)
      if (!id.trimmed().isEmpty()) s->picked.append(BroadcastPickedUser{id, id, QString()});
  }

  auto* body = new QWidget;
  auto* column = columnOf(body, 14);
  column->setContentsMargins(0, 8, 0, 8);

  // The leading empty id is the "no template" entry, which templateLabel() gives its own text.
  QStringList templateIds{QString()};
  for (const BroadcastTemplate& offered : s->templates) templateIds.append(offered.id);
  auto* templateField = new BroadcastSelectField<QString>(
      QStringLiteral("admin_broadcast_template"), QString(), templateIds,
      [weak](const QString& id) {
        const auto state = weak.lock();
        // Once the state is gone, the bare id is the only label left to give.
        return state ? state->templateLabel(id) : id;
      },
      [weak](const QString& id) {
        if (auto state = weak.lock()) onTemplateChanged(state, id);
      });
  templateField->setObjectName(QStringLiteral("broadcastTemplatePicker"));
  s->templateField = templateField;
  column->addWidget(templateField);

  column->addWidget(new BroadcastLocaleFields(s->titleEn, s->titleRu, s->bodyEn, s->bodyRu, false));

  auto* targetField = new BroadcastSelectField<QString>(
      QStringLiteral("admin_broadcast_target"), s->target, broadcastTargetOptions(false),
      [](const QString& value) { return broadcastTargetOptionLabel(value); },
      [weak](const QString& value) {
        if (auto state = weak.lock()) {
          // Stored first, then painted: repaint() shows the user button for "ids" and hides it for
          // the rest.
          state->target = value;
          state->repaint();
        }
      });
  targetField->setObjectName(QStringLiteral("broadcastTargetPicker"));
  s->targetField = targetField;
  column->addWidget(targetField);

  s->usersButton = leftOutlinedButton(column, QStringLiteral("broadcastPickUsers"), &s->usersLabel);
  s->usersButton->setOnPressed([weak] {
    if (auto state = weak.lock()) pickUsers(state);
  });

  auto* platforms = new BroadcastPlatformsField(s->platforms, [weak](QStringList value) {
    if (auto state = weak.lock()) {
      state->platforms = std::move(value);
      state->repaint();
    }
  });
  s->platformsField = platforms;
  column->addWidget(platforms);
  column->addWidget(new BroadcastVersionField(s->version));

  auto* schedule =
      new BroadcastLabeledCheckbox(false, QStringLiteral("admin_broadcast_schedule"), [weak](bool on) {
        if (auto state = weak.lock()) {
          state->scheduled = on;
          state->repaint();
        }
      });
  schedule->setObjectName(QStringLiteral("broadcastSchedule"));
  s->scheduleBox = schedule;
  column->addWidget(schedule);
  s->sendAtButton = leftOutlinedButton(column, QStringLiteral("broadcastPickSendAt"), &s->sendAtLabel);
  s->sendAtButton->setOnPressed([weak] {
    if (auto state = weak.lock()) pickSendAt(state);
  });

  column->addSpacing(6);
  s->buttons = new org_form::SaveCancelButtons(AdminTheme::theme().contentTheme,
                                               org_form::SaveCancelButtons::Shape::fixedColumn);
  column->addWidget(s->buttons);
  // The first paint fills the labels created empty, hides the user and time buttons where they do
  // not apply and gives the save and cancel buttons their handlers. It has to come after all the
  // widget pointers are set.
  s->repaint();

  dialog->setContent(new FormSubmitScope(
      new FormModalTemplate(body, broadcastFrame(QStringLiteral("admin_broadcast_create_title"))),
      s->submit));
  // While the window is open, this waiting coroutine holds the lasting strong reference to the
  // state; the callbacks can lock their weak pointers because of it.
  co_await runModalDialog(dialog);
}

QCoro::Task<bool> showBroadcastViewDialog(QWidget* parent, NotificationBroadcast broadcast,
                                          BroadcastViewAction cancel, BroadcastViewAction purge) {
  auto s = std::make_shared<ViewDialogState>();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("broadcastViewDialog"));
  s->dialog = dialog;
  // What the status offers, whatever was passed.
  if (broadcast.status == u"pending") s->cancel = std::move(cancel);
  // For any other status both actions stay empty, so their buttons are not created further down.
  if (broadcast.status == u"sent") s->purge = std::move(purge);
  const std::weak_ptr<ViewDialogState> weak = s;
  s->onCancel = [weak] {
    if (auto state = weak.lock()) cancelFromView(state);
  };
  s->onPurge = [weak] {
    if (auto state = weak.lock()) purgeFromView(state);
  };
  s->onRepeat = [weak] {
    // Repeat does nothing more here than close with the value true, which this function returns to
    // its caller to act on.
    if (auto state = weak.lock(); state && state->dialog) state->dialog->closeWith(true);
  };

  auto* body = new QWidget;
  auto* column = columnOf(body, 0);
  column->setContentsMargins(0, 8, 0, 8);
  auto* info = new QWidget;
  auto* lines = columnOf(info, 6);
  lines->addWidget(infoLine(QStringLiteral("status"), broadcastStatusLabel(broadcast.status), true));
  lines->addWidget(
      infoLine(QStringLiteral("admin_broadcast_target"), broadcastTargetLabel(broadcast.target)));
  lines->addWidget(
      infoLine(QStringLiteral("admin_broadcast_platforms"), broadcastPlatformsLabel(broadcast.platforms)));
  lines->addWidget(
      infoLine(QStringLiteral("admin_broadcast_version"), broadcastVersionLabel(broadcast.version)));
  lines->addWidget(infoLine(QStringLiteral("admin_broadcast_col_author"), broadcast.createdByEmail));
  if (broadcast.sendAt)
    lines->addWidget(infoLine(QStringLiteral("admin_broadcast_send_at"),
                              formatIssueDate(broadcast.sendAt->toQDateTime())));
  // A count of zero gets no line, just as a missing send time gets none.
  if (broadcast.recipientCount > 0)
    lines->addWidget(
        infoLine(QStringLiteral("admin_broadcast_recipients"), QString::number(broadcast.recipientCount)));
  column->addWidget(info);
  column->addSpacing(14);

  // The dialog is the controllers' parent, so they are deleted with it.
  const auto text = [&](const QString& value) { return new MarkdownTextController(value, dialog); };
  column->addWidget(
      new BroadcastLocaleFields(text(broadcast.title.value(kEn)), text(broadcast.title.value(kRu)),
                                text(broadcast.body.value(kEn)), text(broadcast.body.value(kRu)), true));
  column->addSpacing(14);

  if (s->cancel)
    s->cancelButton =
        redAction(column, QStringLiteral("broadcastViewCancel"), QStringLiteral("admin_broadcast_cancel"));
  if (s->purge)
    s->purgeButton = redAction(column, QStringLiteral("broadcastViewPurge"),
                               QStringLiteral("admin_broadcast_inbox_purge"));

  auto* repeat = new FormOutlinedButton(
      buttonLabel(tr_(QStringLiteral("admin_broadcast_repeat")), AppTheme::primaryColor()));
  repeat->setObjectName(QStringLiteral("broadcastViewRepeat"));
  s->repeatButton = repeat;
  auto* close = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("close")), Qt::white));
  close->setObjectName(QStringLiteral("broadcastViewClose"));
  // Close is not locked while an action runs, so the window can disappear in the middle of one.
  // That is why runViewAction() tests the dialog after its wait.
  close->setOnPressed([weak] {
    if (auto state = weak.lock(); state && state->dialog) state->dialog->reject();
  });
  const QWidget* window = parent ? parent->window() : nullptr;
  // The shape of the parent's window decides, not that of this dialog: 800 by 1200 stacks the
  // buttons, while a square window or no parent puts them side by side.
  const bool portrait = window && window->height() > window->width();
  auto* buttons = new QWidget;
  if (portrait) {
    auto* stack = columnOf(buttons, 12);
    buttons->setFixedWidth(kColumnWidth);
    stack->addWidget(repeat);
    stack->addWidget(close);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
  } else {
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(repeat, 1);
    row->addWidget(close, 1);
    column->addWidget(buttons);
  }
  // Until this call the cancel, purge and repeat buttons have no handlers.
  s->repaint();

  dialog->setContent(
      new FormModalTemplate(body, broadcastFrame(QStringLiteral("admin_broadcast_view_title"))));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null instead of throwing when the result holds no bool, so
  // a window closed without such a value counts as "do not repeat".
  const bool* repeatAsked = std::any_cast<bool>(&result);
  co_return repeatAsked&&* repeatAsked;
}
