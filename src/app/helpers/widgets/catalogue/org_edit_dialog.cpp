/*
 * Runs the modal edit form of one organisation and answers nothing to its caller: results leave
 * through the save callback. Field edits flow into a shared state's controllers as they are typed;
 * saving assembles an organisation from those texts plus the untouched parts of the one it was
 * opened with. Refreshing overwrites the texts from a fetch by INN, and the contact dialogs
 * replace two lists that have no field here. The coroutines own the state while they wait, whereas
 * widget handlers hold it weakly, so each wait must be followed by a check that the dialog still
 * exists.
 */
#include "helpers/widgets/catalogue/org_edit_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/catalogue/org_form_controllers.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"

namespace {

using org_form::FormTextField;
using F = OrgFormField;

// One open edit dialog: the form's texts, its two flags and the widgets that show them.
struct OrgEditState {
  // Turns null when Qt destroys the dialog, which is how a coroutine resuming from a wait learns
  // that there is nothing left to update.
  QPointer<AppModalDialog> dialog;
  Org reference;  // the organisation the dialog was opened with; a refresh never changes it
  // Holds more than the visible fields: the phone and e-mail lists live only here, as joined text.
  OrgFormControllers controllers;
  // Set for the whole length of a fetch; it both blocks a second one and swaps the button for the
  // spinner.
  bool refreshing = false;
  bool saving = false;
  // Filled by addField alone, so a form field without a widget has no entry here.
  QMap<F, QPointer<FormTextField>> fields;
  QPointer<QToolButton> refreshButton;
  QPointer<BusySpinner> refreshSpinner;
  QPointer<org_form::SaveCancelButtons> buttons;
  // Kept in the state because repaint() hands it to the buttons again on each call.
  std::function<void()> save;

  OrgFetchByInnCallback onFetchByInn;
  OrgSaveCallback onSave;

  // Must follow each change of refreshing or saving, since the widgets don't watch the flags. The
  // null checks matter because the widgets can be gone before the state is.
  void repaint() {
    if (refreshButton) refreshButton->setVisible(!refreshing);
    if (refreshSpinner) refreshSpinner->setVisible(refreshing);
    if (buttons) buttons->setForDialog(dialog, save, saving);
  }

  // The form's texts into the shown fields (after a refresh replaced them).
  void showTexts() {
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
      if (it.value()) it.value()->setText(controllers.text(it.key()));
    }
  }

  // Bank accounts, branches and the dates passed here have no editable text, or are handed over as
  // the opening values, so they come from the reference even after a refresh.
  Org formOrg() const {
    return controllers.toOrg(reference.bankAccounts, reference.branches, reference.createdAt,
                             reference.ogrnDate, reference.registrationDate, reference.updatedAt);
  }
};

// The pointer is taken by value so that the coroutine's frame owns the state across the wait; a
// reference could dangle once the caller returned.
QCoro::Task<> doSave(std::shared_ptr<OrgEditState> s) {
  // The button and the form's submit action both lead here, so a second request during a running
  // save is dropped.
  if (s->saving) co_return;
  s->saving = true;
  s->repaint();
  const Org org = s->formOrg();
  bool saved = false;
  // A throwing callback leaves saved false, which ends the same way as an answer of false: the
  // dialog stays open with its texts and can be saved again.
  try {
    // The local copy keeps the callable, and anything a lambda captured, alive in this frame until
    // the wait ends.
    auto onSave = s->onSave;
    saved = co_await onSave(org);
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "organisation save callback failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "organisation save callback failed";
  }
  // Must come before any use of the dialog, which may have been destroyed during the wait.
  if (!s->dialog) co_return;
  s->saving = false;
  s->repaint();
  if (saved) s->dialog->accept();
}

// Uses the same pattern as doSave, but replaces the form's texts and leaves the dialog open;
// nothing is stored until the user saves.
QCoro::Task<> doRefresh(std::shared_ptr<OrgEditState> s) {
  if (s->refreshing) co_return;
  s->refreshing = true;
  s->repaint();
  std::optional<Org> fetched;
  try {
    auto fetch = s->onFetchByInn;
    // An empty callback throws std::bad_function_call here, so it ends in the handler below like
    // any other failed fetch.
    fetched = co_await fetch(s->controllers.text(F::inn));
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "organisation refresh callback failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "organisation refresh callback failed";
  }
  if (!s->dialog) co_return;
  // A failed call and an answer without an organisation both leave fetched empty, so they show the
  // same message and keep the typed texts.
  if (fetched) {
    // The controllers go first because showTexts() copies from them into the widgets.
    s->controllers.fillFrom(*fetched);
    s->showTexts();
  } else {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_org_not_found")));
  }
  s->refreshing = false;
  s->repaint();
}

// A contact dialog hands back its final list; it replaces the form's hidden one.
QCoro::Task<> openContacts(std::shared_ptr<OrgEditState> s, OrgOpenContactsCallback open, F field) {
  if (!open || !s->dialog) co_return;
  std::optional<QStringList> list = co_await open(s->dialog.data(), s->reference);
  // No list means no change, while an empty list is a real answer and clears the stored text.
  if (!s->dialog || !list) co_return;
  // The form keeps a list as one string: entries A and B become "A, B".
  s->controllers.setText(field, list->join(QStringLiteral(", ")));
}

// Unlike openContacts, it takes nothing back, so the form stays as it was.
QCoro::Task<> openSubRecords(std::shared_ptr<OrgEditState> s, OrgOpenSubRecordsCallback open, qint64 count) {
  if (!open || !s->dialog) co_return;
  co_await open(s->dialog.data(), s->reference.inn, count);
}

}  // namespace

QCoro::Task<> showOrgEditDialog(QWidget* parent, OrgFetchByInnCallback onFetchByInn, OrgSaveCallback onSave,
                                OrgOpenSubRecordsCallback onOpenBankAccounts,
                                OrgOpenSubRecordsCallback onOpenBranches,
                                OrgOpenContactsCallback onOpenEmails, OrgOpenContactsCallback onOpenPhones,
                                Org org) {
  auto s = std::make_shared<OrgEditState>();
  s->reference = org;
  s->controllers = OrgFormControllers::fromOrg(org);
  s->onFetchByInn = std::move(onFetchByInn);
  s->onSave = std::move(onSave);
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("orgEditDialog"));
  s->dialog = dialog;
  // The handlers below capture this weak pointer. A strong one in save would make the state own
  // itself and never be freed.
  const std::weak_ptr<OrgEditState> weak = s;
  s->save = [weak] {
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle.
    if (auto state = weak.lock()) doSave(state);
  };

  const ContentTheme theme = AdminTheme::theme().contentTheme;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);

  // Builds a field, fills it and ties it to its controller. Capturing by reference is fine only
  // because it is called before this function first suspends.
  const auto addField = [&](F field, const QString& name, org_form::FieldOptions options) {
    // The label is a translation key; its translation serves as the hint unless the caller set
    // one, as the date fields do.
    if (options.hint.isEmpty()) options.hint = tr_(options.label);
    auto* widget = new FormTextField(theme, options);
    widget->setObjectName(QStringLiteral("orgField_") + name);
    // Set before the connection is made, so the initial text isn't written back to the controller.
    widget->setText(s->controllers.text(field));
    QObject::connect(widget, &FormTextField::textChanged, widget, [weak, field](const QString& text) {
      if (auto state = weak.lock()) state->controllers.setText(field, text);
    });
    s->fields.insert(field, widget);
    return widget;
  };
  // The starting options for a field, with just the label key; callers add limits and validators
  // to their copy.
  const auto plain = [](const char* label) {
    org_form::FieldOptions o;
    o.label = QString::fromLatin1(label);
    return o;
  };

  // INN with its refresh button at the end.
  {
    org_form::FieldOptions o = plain("admin_org_inn");
    o.readOnly = true;
    auto* inn = addField(F::inn, QStringLiteral("inn"), o);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(inn, 1);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("orgRefreshButton"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(tr_(QStringLiteral("admin_org_refresh")));
    refresh->setAutoRaise(true);
    refresh->setFixedSize(36, 36);
    QObject::connect(refresh, &QToolButton::clicked, refresh, [weak] {
      if (auto state = weak.lock()) doRefresh(state);
    });
    auto* spinner = new BusySpinner(16, 2);
    spinner->setObjectName(QStringLiteral("orgRefreshSpinner"));
    row->addWidget(refresh, 0, Qt::AlignBottom);
    row->addWidget(spinner, 0, Qt::AlignBottom);
    s->refreshButton = refresh;
    s->refreshSpinner = spinner;
    column->addLayout(row);
  }
  {
    org_form::FieldOptions o = plain("admin_org_ogrn");
    o.readOnly = true;
    column->addWidget(addField(F::ogrn, QStringLiteral("ogrn"), o));
  }
  {
    org_form::FieldOptions o = plain("admin_org_kpp");
    o.digitsMaxLength = 9;
    o.validator = [](const std::optional<QString>& v) { return RussianOrgValidators::validateKpp(v); };
    column->addWidget(addField(F::kpp, QStringLiteral("kpp"), o));
  }
  {
    org_form::FieldOptions o = plain("admin_org_full_name");
    const QString label = tr_(QStringLiteral("admin_org_full_name"));
    // The label is captured by value because the validator outlives this block.
    o.validator = [label](const std::optional<QString>& v) {
      return RussianOrgValidators::validateRequired(v, label);
    };
    column->addWidget(addField(F::fullName, QStringLiteral("fullName"), o));
  }
  column->addWidget(addField(F::shortName, QStringLiteral("shortName"), plain("admin_org_short_name")));
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_org_director_name")));
  column->addWidget(
      addField(F::managementPost, QStringLiteral("managementPost"), plain("admin_org_director_position")));
  column->addWidget(addField(F::managementFullName, QStringLiteral("managementFullName"),
                             plain("admin_org_director_name")));
  column->addWidget(addField(F::managementShortName, QStringLiteral("managementShortName"),
                             plain("admin_org_management_short_name")));
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_org_addresses")));
  column->addWidget(addField(F::addressFull, QStringLiteral("addressFull"), plain("admin_org_full_address")));
  column->addWidget(
      addField(F::actualAddress, QStringLiteral("actualAddress"), plain("admin_org_actual_address")));
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_org_branch_count")));
  {
    org_form::FieldOptions o = plain("admin_org_branch_count");
    o.numericKeyboard = true;
    o.validator = [](const std::optional<QString>& v) {
      return RussianOrgValidators::validatePositiveInteger(v);
    };
    column->addWidget(addField(F::branchCount, QStringLiteral("branchCount"), o));
  }
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_org_date_reg")));
  for (const auto& [field, name, label] :
       {std::tuple{F::ogrnDate, "ogrnDate", "admin_org_date_ogrn"},
        std::tuple{F::registrationDate, "registrationDate", "admin_org_date_reg"}}) {
    org_form::FieldOptions o = plain(label);
    o.hint = QStringLiteral("YYYY-MM-DD");
    column->addWidget(addField(field, QString::fromLatin1(name), o));
  }

  // The four contact buttons; what they hand over comes from the organisation the dialog opened with.
  column->addSpacing(8);
  // The object name is set here, so each button can be found by a stable name whatever its
  // translated label.
  const auto addOpenButton = [&](const char* name, const QString& icon, const char* label,
                                 std::function<void()> action) {
    auto* button =
        org_form::buildStubActionButton(theme, icon, QString::fromLatin1(label), std::move(action));
    button->setObjectName(QString::fromLatin1(name));
    column->addWidget(button);
  };
  addOpenButton("orgPhonesButton", QStringLiteral("☎"), "admin_org_contacts", [weak, onOpenPhones] {
    if (auto state = weak.lock()) {
      // The inner lambda isn't a coroutine itself: it passes copies into openContacts, whose frame
      // then owns them.
      org_form::runGuarded([state, onOpenPhones] { return openContacts(state, onOpenPhones, F::phones); },
                           "organisation phones dialog");
    }
  });
  addOpenButton("orgEmailsButton", QStringLiteral("✉"), "admin_org_emails", [weak, onOpenEmails] {
    if (auto state = weak.lock()) {
      org_form::runGuarded([state, onOpenEmails] { return openContacts(state, onOpenEmails, F::emails); },
                           "organisation e-mails dialog");
    }
  });
  addOpenButton("orgBranchesButton", QStringLiteral("⌂"), "admin_org_branches", [weak, onOpenBranches] {
    if (auto state = weak.lock()) {
      // Taken from the reference, not the field: if the dialog opened with 3 branches and 5 has
      // been typed, 3 is passed. An unknown count becomes 0.
      const qint64 count = state->reference.branchCount.value_or(0);
      org_form::runGuarded(
          [state, onOpenBranches, count] { return openSubRecords(state, onOpenBranches, count); },
          "organisation branches dialog");
    }
  });
  addOpenButton(
      "orgBankAccountsButton", QStringLiteral("₽"), "admin_org_bank_accounts", [weak, onOpenBankAccounts] {
        if (auto state = weak.lock()) {
          // A missing account list counts as 0, the same as an empty one.
          const qint64 count = state->reference.bankAccounts ? state->reference.bankAccounts->size() : 0;
          org_form::runGuarded(
              [state, onOpenBankAccounts, count] { return openSubRecords(state, onOpenBankAccounts, count); },
              "organisation bank accounts dialog");
        }
      });

  column->addSpacing(8);
  // Both dates come from the opening organisation and aren't in the fields map, so a refresh
  // doesn't alter them.
  column->addWidget(org_form::buildReadonlyDateField(QStringLiteral("admin_created"), org.createdAt));
  column->addWidget(org_form::buildReadonlyDateField(QStringLiteral("admin_updated"), org.updatedAt));
  column->addSpacing(12);
  auto* buttons = new org_form::SaveCancelButtons(theme, org_form::SaveCancelButtons::Shape::fixedColumn);
  s->buttons = buttons;
  column->addWidget(buttons);
  // The first call sets the starting look: spinner hidden, buttons given their save action. It has
  // to wait until the buttons exist and the layouts have given the widgets a parent, since a
  // parentless widget made visible becomes its own window.
  s->repaint();

  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("admin_edit_org_title"));
  frame.width = 520;
  frame.maxWidth = 640;
  frame.minHeight = 480;
  auto* form = new FormModalTemplate(body, frame);
  dialog->setContent(new FormSubmitScope(form, [weak] {
    if (auto state = weak.lock()) doSave(state);
  }));

  // This frame's pointer keeps the state alive while the dialog is open; without it the weak
  // handlers would find nothing to lock.
  co_await runModalDialog(dialog);
  s->controllers.dispose();
}
