/*
 * Shows the form that creates or edits a tariff plan and sends the checked values to the caller's
 * save callback. readTariffForm turns the five texts into values or an error key, without touching
 * widgets. doSave joins the two: it reads the form, marks the dialog busy, waits for the callback,
 * then closes the dialog or leaves it open, with a price refusal under its field. The dialog's
 * handlers and a save in progress share one state object, which the handlers hold weakly.
 */
#include "helpers/widgets/administration/tariff_edit_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <limits>
#include <memory>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"

namespace {

using org_form::FormTextField;

constexpr qint64 kLimitMax = std::numeric_limits<qint32>::max();
// Long enough that a pasted number too large for the service reaches the check instead of being cut.
constexpr int kDigitsMaxLength = 24;

// Digits only: the number, or nothing when it is not one or does not fit the service's field.
std::optional<qint64> limitOf(const QString& text) {
  // toLongLong reports empty text, non-digits and a value beyond 64 bits through `ok`, and the
  // range check handles the rest: 2147483647 passes, 2147483648 does not.
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok || value < 0 || value > kLimitMax) return std::nullopt;
  return value;
}

struct TariffDialogState {
  QPointer<AppModalDialog> dialog;
  TariffSaveCallback onSave;
  bool saving = false;
  QPointer<FormTextField> name;
  QPointer<FormTextField> description;
  QPointer<FormTextField> price;
  QPointer<FormTextField> period;
  QPointer<FormTextField> maxMembers;
  QPointer<org_form::SaveCancelButtons> buttons;
  std::function<void()> save;

  void repaint() {
    if (buttons) buttons->setForDialog(dialog, save, saving);
  }
};

QCoro::Task<> doSave(std::shared_ptr<TariffDialogState> s) {
  if (s->saving || !s->dialog) co_return;
  const std::variant<TariffEditValues, QString> read = readTariffForm(
      s->name->text(), s->description->text(), s->price->text(), s->period->text(), s->maxMembers->text());
  if (const QString* errorKey = std::get_if<QString>(&read)) {
    AppTooltipNotifier::instance().showErrorText(tr_(*errorKey));
    co_return;
  }
  // Set before the wait and before the repaint: Enter still reaches doSave through the submit
  // scope while the buttons are busy, and the test at the top turns it away.
  s->saving = true;
  s->repaint();
  const TariffEditValues values = std::get<TariffEditValues>(read);
  auto onSave = s->onSave;
  // answerOf hands back just a bool, so the refusal text travels beside it in this shared slot,
  // which stays empty unless the callback gives one. The captures live in the closure and not in
  // the coroutine it starts, hence `call` is a named local that lasts across the wait below.
  auto refusal = std::make_shared<std::optional<QString>>();
  std::function<QCoro::Task<bool>()> call = [onSave, values, refusal]() -> QCoro::Task<bool> {
    auto saving = onSave(values);
    const TariffSaveAnswer answer = co_await std::move(saving);
    *refusal = answer.priceRefusal;
    co_return answer.saved;
  };
  const bool saved = co_await org_form::answerOf(call, "tariff plan save");
  if (!s->dialog) co_return;
  s->saving = false;
  s->repaint();
  if (saved) {
    s->dialog->accept();
    co_return;
  }
  if (*refusal && s->price) s->price->showError(**refusal);
}

}  // namespace

// Texts are trimmed before they are tested, so blanks count as empty. The price is checked for
// presence here and passes on as text. Period "0" or blank gives no period and "30" gives 30;
// members "0" gives a limit of 0 and blank gives none. "3000000000" in either returns that field's
// error key.
std::variant<TariffEditValues, QString> readTariffForm(const QString& name, const QString& description,
                                                       const QString& price, const QString& period,
                                                       const QString& maxMembers) {
  TariffEditValues values;
  values.name = name.trimmed();
  values.description = description.trimmed();
  values.price = price.trimmed();
  if (values.name.isEmpty() || values.price.isEmpty()) return QStringLiteral("admin_tariff_fields_required");
  const QString periodText = period.trimmed();
  if (!periodText.isEmpty()) {
    const std::optional<qint64> days = limitOf(periodText);
    if (!days) return QStringLiteral("admin_tariff_period_invalid");
    if (*days > 0) values.periodDays = days;
  }
  const QString membersText = maxMembers.trimmed();
  if (!membersText.isEmpty()) {
    values.maxMembers = limitOf(membersText);
    if (!values.maxMembers) return QStringLiteral("admin_tariff_max_members_invalid");
  }
  return values;
}

QCoro::Task<> showTariffEditDialog(QWidget* parent, TariffSaveCallback onSave,
                                   std::optional<BillingPlan> plan) {
  auto s = std::make_shared<TariffDialogState>();
  s->onSave = std::move(onSave);
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("tariffEditDialog"));
  s->dialog = dialog;
  const std::weak_ptr<TariffDialogState> weak = s;
  // The save is started without being awaited: it runs on by itself and keeps the state through
  // its own shared pointer.
  s->save = [weak] {
    if (auto state = weak.lock()) doSave(state);
  };

  const ContentTheme theme = AdminTheme::theme().contentTheme;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  // Creates a field and appends it to the column, so the order of the calls below is the order on
  // the form.
  const auto field = [&](const char* labelKey, const QString& hint, const QString& objectName,
                         const QString& text, const std::function<void(org_form::FieldOptions&)>& shape) {
    org_form::FieldOptions o;
    o.label = QString::fromLatin1(labelKey);
    o.hint = hint;
    if (shape) shape(o);
    auto* f = new FormTextField(theme, o);
    f->setObjectName(objectName);
    f->setText(text);
    column->addWidget(f);
    return f;
  };
  const auto digits = [](org_form::FieldOptions& o) {
    o.digitsMaxLength = kDigitsMaxLength;
    o.numericKeyboard = true;
  };
  // An absent limit becomes an empty text and 0 becomes "0", which readTariffForm reads back as
  // the same member limit.
  const auto limitText = [](const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
  };
  s->name = field("name", tr_(QStringLiteral("admin_tariff_name")), QStringLiteral("tariffName"),
                  plan ? plan->name : QString(), {});
  s->description = field("admin_tariff_description", tr_(QStringLiteral("admin_tariff_description")),
                         QStringLiteral("tariffDescription"), plan ? plan->description : QString(),
                         [](org_form::FieldOptions& o) {
                           o.minLines = 2;
                           o.maxLines = 4;
                         });
  s->price =
      field("admin_tariff_price", QStringLiteral("0.00"), QStringLiteral("tariffPrice"),
            plan ? plan->price : QString(), [](org_form::FieldOptions& o) { o.numericKeyboard = true; });
  s->period = field("admin_tariff_period", tr_(QStringLiteral("admin_tariff_period_hint")),
                    QStringLiteral("tariffPeriod"), plan ? limitText(plan->periodDays) : QString(), digits);
  s->maxMembers =
      field("admin_tariff_max_members", tr_(QStringLiteral("admin_tariff_max_members_hint")),
            QStringLiteral("tariffMaxMembers"), plan ? limitText(plan->maxMembers) : QString(), digits);
  const org_form::FormEnd end = org_form::addFormEnd(column, theme, std::nullopt, QString());
  s->buttons = end.buttons;
  // Attaches the save handler, so both s->save and s->buttons have to be set by now.
  s->repaint();

  FormModalOptions frame;
  frame.title =
      tr_(plan ? QStringLiteral("admin_tariff_edit_title") : QStringLiteral("admin_tariff_create_title"));
  frame.width = 520;
  frame.minWidth = 320;
  frame.maxWidth = 480;
  frame.minHeight = 360;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), s->save));
  if (s->name->edit()) s->name->edit()->setFocus();

  co_await runModalDialog(dialog);
}
