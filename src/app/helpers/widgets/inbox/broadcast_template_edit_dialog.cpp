/*
 * Runs the form that creates or edits a broadcast template. The values live in a shared
 * TemplateDialogState: texts in controllers owned by the dialog, the audience and the platforms as
 * plain members that the fields' callbacks update. Submitting runs doSave(), which validates,
 * builds the input, locks the form through `saving` and awaits the caller's save action. The
 * coroutine that shows the dialog holds the state until the dialog closes, while the callbacks
 * hold it weakly.
 */
#include "helpers/widgets/inbox/broadcast_template_edit_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/markdown/markdown_text_input.h"

namespace {

// Shared by the showing coroutine, a running save and the callbacks. The controller pointers are
// raw and die with the dialog, so check `dialog` before reading them.
struct TemplateDialogState {
  QPointer<AppModalDialog> dialog;
  BroadcastTemplateSaveAction save;
  bool saving = false;
  // Owned by the dialog.
  MarkdownTextController* name = nullptr;
  MarkdownTextController* titleEn = nullptr;
  MarkdownTextController* titleRu = nullptr;
  MarkdownTextController* bodyEn = nullptr;
  MarkdownTextController* bodyRu = nullptr;
  MarkdownTextController* version = nullptr;
  QString target;
  QStringList platforms;
  QPointer<BroadcastSelectField<QString>> targetField;
  QPointer<BroadcastPlatformsField> platformsField;
  QPointer<org_form::SaveCancelButtons> buttons;
  std::function<void()> submit;

  // Hands the buttons the current `saving` flag; call it after each change of that flag.
  void repaint() {
    if (buttons) buttons->setForDialog(dialog, submit, saving);
  }
};

// Takes the shared pointer by value, so the state stays alive across the await even when the
// dialog closes meanwhile.
QCoro::Task<> doSave(std::shared_ptr<TemplateDialogState> s) {
  // A second submit during a running save is dropped here, and a closed dialog means the
  // controllers can no longer be read.
  if (s->saving || !s->dialog) co_return;
  const LocaleTexts title = localeMapFromControllers(s->titleEn, s->titleRu);
  const LocaleTexts body = localeMapFromControllers(s->bodyEn, s->bodyRu);
  // Checked before `saving` is set, so a rejected form stays editable and can be submitted again.
  if (const std::optional<QString> error =
          broadcastTemplateFormError(s->name->text(), title, body, s->version->text())) {
    AppTooltipNotifier::instance().showErrorText(tr_(*error));
    co_return;
  }
  BroadcastTemplateInput input;
  input.name = s->name->text().trimmed();
  input.title = title;
  input.body = body;
  input.bodyFormat = QStringLiteral("markdown");
  input.target = s->target;
  input.platforms = sanitizeBroadcastPlatforms(s->platforms);
  input.version = s->version->text().trimmed();
  s->saving = true;
  s->repaint();
  auto save = s->save;
  std::function<QCoro::Task<bool>()> call = [save, input] { return save(input); };
  const bool saved = co_await org_form::answerOf(call, "broadcast template save");
  // The dialog may have been closed during the save; the result then has nothing left to act on.
  if (!s->dialog) co_return;
  if (saved) {
    s->dialog->accept();
    co_return;
  }
  // A save that returned false unlocks the form with its values kept, ready for another try.
  s->saving = false;
  s->repaint();
}

}  // namespace

// Only English is required: localeMapFromControllers() leaves out empty texts, so a title given
// just in Russian has no "en" entry, value() yields an empty string and the result is
// "admin_broadcast_en_required". A missing English body gives the same key.
std::optional<QString> broadcastTemplateFormError(const QString& name, const LocaleTexts& title,
                                                  const LocaleTexts& body, const QString& version) {
  if (name.trimmed().isEmpty()) return QStringLiteral("admin_broadcast_name_required");
  if (title.value(QStringLiteral("en")).isEmpty()) return QStringLiteral("admin_broadcast_en_required");
  if (body.value(QStringLiteral("en")).isEmpty()) return QStringLiteral("admin_broadcast_en_required");
  if (!isBroadcastVersion(version)) return QStringLiteral("admin_broadcast_version_invalid");
  return std::nullopt;
}

QCoro::Task<> showBroadcastTemplateEditDialog(QWidget* parent, BroadcastTemplateSaveAction save,
                                              std::optional<BroadcastTemplate> edited) {
  auto s = std::make_shared<TemplateDialogState>();
  s->save = std::move(save);
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("broadcastTemplateEditDialog"));
  s->dialog = dialog;
  const std::weak_ptr<TemplateDialogState> weak = s;
  // The state stores this function, so capturing a shared pointer would make a cycle that keeps
  // the state alive for good.
  s->submit = [weak] {
    if (auto state = weak.lock()) doSave(state);
  };
  const auto text = [&](const QString& value) { return new MarkdownTextController(value, dialog); };
  // A named object, so that the two references below have something to bind to for a new template.
  const LocaleTexts noTexts;
  const LocaleTexts& titles = edited ? edited->title : noTexts;
  const LocaleTexts& bodies = edited ? edited->body : noTexts;
  s->name = text(edited ? edited->name : QString());
  s->titleEn = text(titles.value(QStringLiteral("en")));
  s->titleRu = text(titles.value(QStringLiteral("ru")));
  s->bodyEn = text(bodies.value(QStringLiteral("en")));
  s->bodyRu = text(bodies.value(QStringLiteral("ru")));
  s->version = text(edited ? edited->version : QString());
  // A new template starts with the empty audience, which is why the select field is built with the
  // empty option included.
  s->target = edited ? edited->target : QString();
  s->platforms = edited ? sanitizeBroadcastPlatforms(edited->platforms) : QStringList();

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(14);

  auto* nameBlock = new QWidget;
  auto* nameColumn = new QVBoxLayout(nameBlock);
  nameColumn->setContentsMargins(0, 0, 0, 0);
  nameColumn->setSpacing(6);
  nameColumn->addWidget(broadcastFormLabel(QStringLiteral("admin_broadcast_template_name")));
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("broadcastTemplateName"));
  broadcastFormDecoration(AppTheme::theme()).applyTo(name);
  bindLineEditToController(name, s->name);
  nameColumn->addWidget(name);
  column->addWidget(nameBlock);

  column->addWidget(new BroadcastLocaleFields(s->titleEn, s->titleRu, s->bodyEn, s->bodyRu, false));
  auto* target = new BroadcastSelectField<QString>(
      QStringLiteral("admin_broadcast_target"), s->target, broadcastTargetOptions(true),
      [](const QString& value) { return broadcastTargetOptionLabel(value); },
      [weak](const QString& value) {
        const auto state = weak.lock();
        if (!state) return;
        state->target = value;
        // The select field reports a choice without adopting it, so the new value has to be set
        // back or the box would go on showing the old label.
        if (state->targetField) state->targetField->setValue(value);
      });
  target->setObjectName(QStringLiteral("broadcastTemplateTarget"));
  s->targetField = target;
  column->addWidget(target);
  auto* platforms = new BroadcastPlatformsField(s->platforms, [weak](QStringList value) {
    const auto state = weak.lock();
    if (!state) return;
    state->platforms = value;
    // As with the audience, the field leaves its own set unchanged on a tick and has to be given
    // the new one.
    if (state->platformsField) state->platformsField->setPlatforms(value);
  });
  s->platformsField = platforms;
  column->addWidget(platforms);
  column->addWidget(new BroadcastVersionField(s->version));
  column->addSpacing(6);

  s->buttons = new org_form::SaveCancelButtons(AdminTheme::theme().contentTheme,
                                               org_form::SaveCancelButtons::Shape::fixedColumn);
  column->addWidget(s->buttons);
  // First hook-up of the buttons, possible only now that the dialog, `submit` and `buttons` are
  // all set.
  s->repaint();

  FormModalOptions frame;
  frame.title = tr_(edited ? QStringLiteral("admin_broadcast_template_edit_title")
                           : QStringLiteral("admin_broadcast_template_create_title"));
  frame.width = 720;
  frame.minWidth = 560;
  frame.maxWidth = 760;
  frame.minHeight = 360;
  frame.maxHeightFactor = 0.9;
  // The scope gets the same `submit` as the buttons, so both ways of submitting meet the `saving`
  // check in doSave().
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), s->submit));
  name->setFocus();

  // `s` lives in this coroutine's frame until the dialog closes; without it the weak pointers in
  // the callbacks would find nothing.
  co_await runModalDialog(dialog);
}
