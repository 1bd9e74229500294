/*
 * Shows the bank accounts or the branches of one organisation in a paged, searchable list, and
 * opens a form over it to create, change or delete a record. The two public functions fill a
 * SubRecordListSpec with a page fetch and a form opener, and runSubRecordList does the rest
 * without knowing the record type, which travels as std::any. Both forms go through runRecordForm,
 * whose buttons lead to runWrite or runDelete. A successful write closes the form with true, and
 * that result travels back to openRecordForm, which reloads the list. Shared state objects and
 * QPointers let the coroutines notice widgets that have gone while they waited.
 */
#include "helpers/widgets/catalogue/org_sub_records_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <any>
#include <exception>
#include <memory>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "utils/russian_org_validators.h"

namespace {

using org_form::FormTextField;

// Unlike a trimmed test, this counts a value of blanks as present.
bool present(const std::optional<QString>& value) {
  return value && !value->isEmpty();
}

// Makes an emptied optional field absent in the record sent, instead of an empty string. Callers
// trim first, so a field of blanks is absent too.
std::optional<QString> nonEmpty(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// ----- the form of one record

// One open form. Its result is whether a record was created, changed or
// deleted.
struct RecordFormState {
  QPointer<AppModalDialog> dialog;
  bool busy = false;
  QPointer<org_form::SaveCancelButtons> buttons;
  QPointer<FormTextActionButton> remove;
  std::function<void()> save;
  std::function<void()> del;

  // Must run after each change of busy and once after save, del and the buttons are set, since it
  // is what hands the handlers to the buttons. While busy the delete button gets an empty handler.
  // A form without a delete button leaves remove null.
  void repaint() {
    if (buttons) buttons->setForDialog(dialog, save, busy);
    if (remove) remove->setOnPressed(busy ? std::function<void()>() : del);
  }
};

using FormPtr = std::shared_ptr<RecordFormState>;

// Runs a create or update. A failure is shown and leaves the form open with its
// input.
QCoro::Task<> runWrite(FormPtr s, std::function<QCoro::Task<>()> write, QString successKey) {
  // The test and the setting of busy have no co_await between them, so a second press on the same
  // event loop finds busy already true.
  if (s->busy || !s->dialog) co_return;
  s->busy = true;
  s->repaint();
  std::exception_ptr failure;
  try {
    co_await write();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppTooltipNotifier::instance().showErrorFromException(failure);
    // The error is shown even when the form has gone; only the return to an editable form needs
    // the dialog.
    if (!s->dialog) co_return;
    s->busy = false;
    s->repaint();
    co_return;
  }
  AppTooltipNotifier::instance().showText(tr_(successKey));
  // This true is what runRecordForm reads as "a record changed"; it makes the list reload.
  if (s->dialog) s->dialog->closeWith(true);
}

// Asks first, then deletes. A failure is shown and leaves the form open.
QCoro::Task<> runDelete(FormPtr s, QString titleKey, QString warningKey,
                        std::function<QCoro::Task<>()> remove, QString successKey) {
  if (s->busy || !s->dialog) co_return;
  const std::optional<bool> confirmed =
      co_await showDeleteConfirmDialog(s->dialog, tr_(titleKey), tr_(warningKey));
  // Without an answer (nullopt) nothing is deleted, the same as with false. The dialog and busy
  // are tested again because the form may have closed or a save may have started during the
  // question.
  if (confirmed != true || !s->dialog || s->busy) co_return;
  co_await runWrite(s, std::move(remove), std::move(successKey));
}

// The field widgets have no parent until runRecordForm adds them to its layout, in the order given
// here. The two dates and deletable count only when editing is true.
struct RecordFormSpec {
  QString dialogName;
  QString title;
  QList<QWidget*> fields;
  bool editing = false;
  std::optional<MicroDateTime> createdAt;
  std::optional<MicroDateTime> updatedAt;
  bool deletable = false;
};

// Shows the form; `onSave` and `onDelete` receive the form's state. True when a
// record changed.
QCoro::Task<bool> runRecordForm(QWidget* parent, RecordFormSpec spec, std::function<void(FormPtr)> onSave,
                                std::function<void(FormPtr)> onDelete) {
  const ContentTheme theme = AdminTheme::theme().contentTheme;
  // This frame keeps the state alive while the dialog is open; a running write holds its own
  // reference.
  auto s = std::make_shared<RecordFormState>();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(spec.dialogName);
  s->dialog = dialog;
  // The closures are stored inside the state itself, so a strong pointer in them would form a
  // cycle and the state would never be freed.
  const std::weak_ptr<RecordFormState> weak = s;
  s->save = [weak, onSave] {
    if (auto state = weak.lock()) onSave(state);
  };
  s->del = [weak, onDelete] {
    if (auto state = weak.lock()) onDelete(state);
  };

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  for (QWidget* field : spec.fields) column->addWidget(field);
  // The date section appears only for an existing record that has at least one of the dates; a
  // missing one gets no row.
  if (spec.editing && (spec.createdAt || spec.updatedAt)) {
    column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_org_date_reg")));
    if (spec.createdAt)
      column->addWidget(
          org_form::buildReadonlyDateField(QStringLiteral("admin_org_created"), spec.createdAt));
    if (spec.updatedAt)
      column->addWidget(
          org_form::buildReadonlyDateField(QStringLiteral("admin_org_updated"), spec.updatedAt));
  }
  column->addSpacing(8);
  auto* buttons = new org_form::SaveCancelButtons(theme, org_form::SaveCancelButtons::Shape::adaptive);
  s->buttons = buttons;
  column->addWidget(buttons);
  if (spec.editing && spec.deletable) {
    FormTextActionButton* remove = nullptr;
    column->addWidget(org_form::buildDeleteRow(&remove));
    s->remove = remove;
  }
  column->addStretch(1);
  // Comes after the delete row is built, so that both button sets receive their handlers.
  s->repaint();

  FormModalOptions frame;
  frame.title = spec.title;
  // Wide enough for the whole title ("Редактирование банковского счета" is longer than the form).
  frame.maxWidth = 520;
  // The width follows the title between 420 and 520: a title needing 300 gives 420, one needing
  // 480 gives 480, one needing 700 gives 520.
  frame.width = std::clamp(formModalWidthForTitle(spec.title), 420.0, frame.maxWidth);
  frame.minHeight = 460;
  // No Enter shortcut here: only the Save button submits.
  dialog->setContent(new FormModalTemplate(body, frame));
  const std::any result = co_await runModalDialog(dialog);
  // The pointer form of any_cast gives null when the dialog closed with no result or one of
  // another type, so a cancelled form counts as unchanged instead of throwing.
  const bool* changed = std::any_cast<bool>(&result);
  co_return changed&&* changed;
}

// Builds one input filled with the stored text, or with empty text when the value is absent.
// "required" only adds " *" to the label here; what may be saved is decided by the validator and
// the form's save handler. The free-text fields pass 0 for digits and an empty validator.
FormTextField* recordField(const char* name, const QString& labelKey, bool required, int digits,
                           OrgFieldValidator validator, const std::optional<QString>& text) {
  org_form::FieldOptions o;
  o.label = required ? tr_(labelKey) + QStringLiteral(" *") : labelKey;
  o.hint = tr_(labelKey);
  o.digitsMaxLength = digits;
  o.validator = std::move(validator);
  auto* field = new FormTextField(AdminTheme::theme().contentTheme, o);
  field->setObjectName(QString::fromLatin1(name));
  field->setText(text.value_or(QString()));
  return field;
}

QCoro::Task<bool> showBankAccountFormDialog(QWidget* parent, QString inn,
                                            std::optional<OrgBankAccount> existing,
                                            OrgBankAccountWriteCallback onCreate,
                                            OrgBankAccountDeleteCallback onDelete,
                                            OrgBankAccountWriteCallback onUpdate) {
  // A new record starts from a default OrgBankAccount, so the same code fills the fields in both
  // cases.
  const OrgBankAccount record = existing.value_or(OrgBankAccount{});
  auto* settlement =
      recordField("bankSettlementField", QStringLiteral("admin_org_settlement_account"), true, 20,
                  &RussianOrgValidators::validateSettlementAccount, record.settlementAccount);
  auto* bankName =
      recordField("bankNameField", QStringLiteral("admin_org_bank_name"), false, 0, {}, record.bankName);
  auto* bik = recordField("bankBikField", QStringLiteral("admin_org_bik"), false, 9,
                          &RussianOrgValidators::validateBik, record.bik);
  auto* correspondent =
      recordField("bankCorrespondentField", QStringLiteral("admin_org_correspondent_account"), false, 20,
                  &RussianOrgValidators::validateCorrespondentAccount, record.correspondentAccount);
  auto* kpp = recordField("bankKppField", QStringLiteral("admin_org_kpp"), false, 9,
                          &RussianOrgValidators::validateKpp, record.kpp);
  // The save handler is a std::function that could be called after the form has gone, so it holds
  // guarded pointers. The fields share one parent and die together, which is why testing one of
  // them is enough.
  const QPointer<FormTextField> fSettlement(settlement), fBankName(bankName), fBik(bik),
      fCorrespondent(correspondent), fKpp(kpp);
  const bool editing = existing.has_value();

  const std::function<void(FormPtr)> save = [=](FormPtr s) {
    if (!fSettlement || s->busy) return;
    const QString settlementText = fSettlement->text().trimmed();
    const QString bikText = fBik->text().trimmed();
    const QString correspondentText = fCorrespondent->text().trimmed();
    const QString kppText = fKpp->text().trimmed();
    const char* error = nullptr;
    // Lengths are taken after trimming, and the first failing test gives the one message shown. A
    // 20-character settlement account with an 8-character BIK reports the BIK, whatever the KPP
    // holds. The three optional values may be empty but not partly filled.
    if (settlementText.size() != 20) {
      error = "admin_bank_account_settlement_invalid";
    } else if (!bikText.isEmpty() && bikText.size() != 9) {
      error = "admin_bank_account_bik_invalid";
    } else if (!correspondentText.isEmpty() && correspondentText.size() != 20) {
      error = "admin_bank_account_correspondent_invalid";
    } else if (!kppText.isEmpty() && kppText.size() != 9) {
      error = "admin_branch_kpp_invalid";
    }
    if (error) {
      AppTooltipNotifier::instance().showErrorText(tr_(QString::fromLatin1(error)));
      return;
    }
    // Filled from the five inputs alone; the created and updated dates shown in the form are not
    // copied into the record sent.
    OrgBankAccount account;
    account.kpp = nonEmpty(kppText);
    account.bik = nonEmpty(bikText);
    account.correspondentAccount = nonEmpty(correspondentText);
    account.bankName = nonEmpty(fBankName->text().trimmed());
    account.settlementAccount = settlementText;
    // The list passes an empty onCreate for an existing record and an empty onUpdate for a new
    // one, so the choice has to follow the same flag that says whether a record was given.
    const OrgBankAccountWriteCallback write = editing ? onUpdate : onCreate;
    std::function<QCoro::Task<>()> call = [write, inn, account] { return write(inn, account); };
    org_form::runGuarded(
        [s, call, editing] {
          return runWrite(s, call,
                          editing ? QStringLiteral("admin_org_bank_account_updated")
                                  : QStringLiteral("admin_org_bank_account_created"));
        },
        "bank account save");
  };
  // The record deleted is the one that was loaded, whatever the field holds by
  // now.
  const QString loadedKey = record.settlementAccount.value_or(QString());
  const std::function<void(FormPtr)> del = [inn, onDelete, loadedKey](FormPtr s) {
    std::function<QCoro::Task<>()> call = [onDelete, inn, loadedKey] { return onDelete(inn, loadedKey); };
    org_form::runGuarded(
        [s, call] {
          return runDelete(s, QStringLiteral("admin_delete_bank_account_title"),
                           QStringLiteral("admin_delete_bank_account_warning"), call,
                           QStringLiteral("admin_org_bank_account_deleted"));
        },
        "bank account delete");
  };

  RecordFormSpec spec;
  spec.dialogName = QStringLiteral("bankAccountFormDialog");
  spec.title = tr_(editing ? QStringLiteral("admin_edit_bank_account_title")
                           : QStringLiteral("admin_create_bank_account_title"));
  spec.fields = {settlement, bankName, bik, correspondent, kpp};
  spec.editing = editing;
  spec.createdAt = record.createdAt;
  spec.updatedAt = record.updatedAt;
  // For a new account onDelete is empty and so is the key, so either condition hides the button.
  spec.deletable = bool(onDelete) && !loadedKey.isEmpty();
  co_return co_await runRecordForm(parent, spec, save, del);
}

// The same pattern as the bank account form, with the KPP as the key of a record instead of the
// settlement account.
QCoro::Task<bool> showBranchFormDialog(QWidget* parent, QString inn, std::optional<OrgBranch> existing,
                                       OrgBranchWriteCallback onCreate, OrgBranchDeleteCallback onDelete,
                                       OrgBranchWriteCallback onUpdate) {
  const OrgBranch record = existing.value_or(OrgBranch{});
  const QString kppLabel = tr_(QStringLiteral("admin_org_kpp"));
  // The label is translated beforehand and captured by value, because the validator lives on in
  // the field after this call has moved on.
  const OrgFieldValidator kppCheck =
      RussianOrgValidators::combine({[kppLabel](const std::optional<QString>& v) {
                                       return RussianOrgValidators::validateRequired(v, kppLabel);
                                     },
                                     &RussianOrgValidators::validateKpp});
  auto* kpp = recordField("branchKppField", QStringLiteral("admin_org_kpp"), true, 9, kppCheck, record.kpp);
  auto* address = recordField("branchAddressField", QStringLiteral("admin_org_full_address"), false, 0, {},
                              record.addressFull);
  const QPointer<FormTextField> fKpp(kpp), fAddress(address);
  const bool editing = existing.has_value();

  const std::function<void(FormPtr)> save = [=](FormPtr s) {
    if (!fKpp || s->busy) return;
    const QString kppText = fKpp->text().trimmed();
    // A new branch may go without a KPP (the field only marks it); a stored one
    // keeps a full one.
    if (editing && kppText.size() != 9) {
      AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_branch_kpp_invalid")));
      return;
    }
    OrgBranch branch;
    // Stored even when empty, unlike the address: a new branch without a KPP is sent with an empty
    // string, not an absent value.
    branch.kpp = kppText;
    branch.addressFull = nonEmpty(fAddress->text().trimmed());
    const OrgBranchWriteCallback write = editing ? onUpdate : onCreate;
    std::function<QCoro::Task<>()> call = [write, inn, branch] { return write(inn, branch); };
    org_form::runGuarded(
        [s, call, editing] {
          return runWrite(s, call,
                          editing ? QStringLiteral("admin_org_branch_updated")
                                  : QStringLiteral("admin_org_branch_created"));
        },
        "branch save");
  };
  // The KPP as loaded, so editing the field and then pressing delete still removes the stored
  // branch. Without one the delete button is not offered.
  const QString loadedKey = record.kpp.value_or(QString());
  const std::function<void(FormPtr)> del = [inn, onDelete, loadedKey](FormPtr s) {
    std::function<QCoro::Task<>()> call = [onDelete, inn, loadedKey] { return onDelete(inn, loadedKey); };
    org_form::runGuarded(
        [s, call] {
          return runDelete(s, QStringLiteral("admin_delete_branch_title"),
                           QStringLiteral("admin_delete_branch_warning"), call,
                           QStringLiteral("admin_org_branch_deleted"));
        },
        "branch delete");
  };

  RecordFormSpec spec;
  spec.dialogName = QStringLiteral("branchFormDialog");
  spec.title =
      tr_(editing ? QStringLiteral("admin_edit_branch_title") : QStringLiteral("admin_create_branch_title"));
  spec.fields = {kpp, address};
  spec.editing = editing;
  spec.createdAt = record.createdAt;
  spec.updatedAt = record.updatedAt;
  spec.deletable = bool(onDelete) && !loadedKey.isEmpty();
  co_return co_await runRecordForm(parent, spec, save, del);
}

// ----- the list

struct SubRecordListSpec {
  QString dialogName;
  QString titleKey;
  QString emptyKey;
  qint64 count = 0;
  // One page of rows whose items are the records.
  std::function<QCoro::Task<PickerPage>(int page, int limit, std::optional<QString> search)> fetch;
  // Opens the form for a record (nothing: a new one); true when something
  // changed.
  std::function<QCoro::Task<bool>(QWidget* parent, std::optional<std::any> record)> openForm;
};

// Holds only guarded pointers and plain values, so the fetch closure can own it strongly without a
// cycle.
struct SubRecordListState {
  QPointer<AppModalDialog> dialog;
  QPointer<PagedPickerList> list;
  bool loadFailed = false;
  qint64 total = 0;  // the caller's count until a page tells
};

// Wraps the caller's fetch to record its outcome for the repaint closure. A failure keeps the
// previous total and is thrown on, so the list learns of it as well. The arguments are by value
// because the fetch function is still in use while the page is awaited.
QCoro::Task<PickerPage> fetchTracked(
    std::shared_ptr<SubRecordListState> s,
    std::function<QCoro::Task<PickerPage>(int, int, std::optional<QString>)> fetch, int page, int limit,
    std::optional<QString> search) {
  // Cleared at the start of each fetch, so a retry does not keep showing the failure of the
  // attempt before it.
  s->loadFailed = false;
  PickerPage answer;
  try {
    answer = co_await fetch(page, limit, std::move(search));
    s->total = answer.total;
  } catch (...) {
    s->loadFailed = true;
    throw;
  }
  co_return answer;
}

// Shared by adding and editing: no record means a new one. The list is reloaded only after a real
// change, so a cancelled form leaves the loaded rows as they were. Dialog and list are tested
// again because both may have gone while the form was open.
QCoro::Task<> openRecordForm(std::shared_ptr<SubRecordListState> s, SubRecordListSpec spec,
                             std::optional<std::any> record) {
  if (!s->dialog) co_return;
  const bool changed = co_await spec.openForm(s->dialog, std::move(record));
  if (changed && s->dialog && s->list) s->list->reload();
}

// Builds the list dialog, connects it, starts the first load and returns when the dialog has
// closed. Its own reference to the state keeps the weak pointers in the handlers valid until then.
QCoro::Task<> runSubRecordList(QWidget* parent, SubRecordListSpec spec) {
  auto s = std::make_shared<SubRecordListState>();
  s->total = spec.count;
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(spec.dialogName);
  s->dialog = dialog;

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(12);
  const auto fetch = spec.fetch;
  // Not a coroutine itself: it passes copies to fetchTracked, whose frame then owns them, so
  // nothing depends on this closure while a page is loading.
  PickerPageFetch tracked = [s, fetch](int page, int limit, std::optional<QString> search) {
    return fetchTracked(s, fetch, page, limit, std::move(search));
  };
  const org_form::PagedListParts parts =
      org_form::buildPagedList(tracked, QStringLiteral("subRecordCounter"), QStringLiteral("subRecordList"));
  PickerSearchField* field = parts.field;
  QLabel* counter = parts.counter;
  PagedPickerList* list = parts.list;
  column->addWidget(field);
  auto* area = new QStackedWidget;
  area->setFixedHeight(340);
  s->list = list;
  area->addWidget(list);
  auto* failed = new QWidget;
  failed->setObjectName(QStringLiteral("subRecordLoadFailed"));
  auto* failedColumn = new QVBoxLayout(failed);
  failedColumn->addStretch(1);
  MyTextOptions centred;
  centred.textAlign = Qt::AlignCenter;
  centred.xMuted = true;
  failedColumn->addWidget(new MyText(QStringLiteral("admin_org_not_found"), MyTextType::bodyMedium, centred));
  auto* retry =
      new FormTextActionButton(buttonLabel(tr_(QStringLiteral("refresh")), AppTheme::primaryColor()));
  retry->setObjectName(QStringLiteral("subRecordRefresh"));
  const QPointer<PagedPickerList> listGuard(list);
  retry->setOnPressed([listGuard] {
    if (listGuard) listGuard->reload();
  });
  failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
  failedColumn->addStretch(1);
  area->addWidget(failed);
  column->addWidget(area);

  const std::weak_ptr<SubRecordListState> weak = s;
  // Used by both the add button and the submit scope around the form, so the two ways of adding
  // stay the same.
  const auto doAdd = [weak, spec] {
    if (auto state = weak.lock()) {
      org_form::runGuarded([state, spec] { return openRecordForm(state, spec, std::nullopt); },
                           "sub-record add");
    }
  };
  const org_form::AddCancelColumn buttons = org_form::buildAddCancelColumn(
      dialog, QStringLiteral("subRecordAdd"), QStringLiteral("subRecordCancel"));
  buttons.add->setOnPressed(doAdd);
  column->addWidget(buttons.widget);

  // Recomputes the counter, the page shown and the empty text from the current state, so it can
  // run on any change. With 12 as the last visible row and a total of 40 the counter reads "12 /
  // 40".
  const auto repaint = [weak, list, field, counter, area, failed, emptyKey = spec.emptyKey] {
    auto state = weak.lock();
    if (!state) return;
    counter->setText(QStringLiteral("%1 / %2").arg(list->lastVisible()).arg(state->total));
    // The failure page takes over only when there is nothing else to show: if a later page fails,
    // the rows already loaded stay visible.
    const bool showFailure =
        list->isLoaded() && !list->isLoading() && state->loadFailed && list->rows().isEmpty();
    area->setCurrentWidget(showFailure ? failed : static_cast<QWidget*>(list));
    // An empty list without a query means there are no records; with a query it means that nothing
    // matched.
    list->noDataText()->setText(list->query().isEmpty() ? emptyKey : QStringLiteral("admin_org_not_found"));
  };
  // Shows the caller's count before the first page has arrived.
  repaint();
  QObject::connect(list, &PagedPickerList::stateChanged, counter, repaint);
  QObject::connect(list, &PagedPickerList::rowActivated, dialog, [weak, list, spec](int row) {
    auto state = weak.lock();
    if (!state || row >= list->rows().size()) return;
    // Copied out of the row, since a reload may replace the rows while the form is open.
    std::optional<std::any> record = list->rows().at(row).item;
    org_form::runGuarded([state, spec, record] { return openRecordForm(state, spec, record); },
                         "sub-record edit");
  });

  FormModalOptions frame;
  frame.title = tr_(spec.titleKey);
  frame.width = 440;
  frame.maxWidth = 600;
  frame.minHeight = 460;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), doAdd));
  field->edit()->setFocus();
  // Started only after the stateChanged connection is in place, so that the first load already
  // updates the counter and the page shown.
  list->start();
  co_await runModalDialog(dialog);
  // The list may have been destroyed with the dialog, hence the guard.
  if (listGuard) listGuard->stop();
}

// The title is the bank name, else the settlement account, else a dash. An account with only a BIK
// gets the title "—" and one subtitle line; one without a bank name shows its settlement account
// both as title and in the subtitle.
PickerRow bankAccountRow(const OrgBankAccount& account) {
  PickerRow row;
  row.title = present(account.bankName)            ? *account.bankName
              : present(account.settlementAccount) ? *account.settlementAccount
                                                   : QStringLiteral("—");
  QStringList lines;
  // Each value on its own line of the row, whatever line breaks it holds.
  const auto line = [&lines](const char* key, const std::optional<QString>& value) {
    if (present(value))
      lines.append(tr_(QString::fromLatin1(key)) + QStringLiteral(": ") + shownOneLine(*value));
  };
  line("admin_org_settlement_account", account.settlementAccount);
  line("admin_org_bik", account.bik);
  line("admin_org_correspondent_account", account.correspondentAccount);
  row.subtitle = lines.join(u'\n');
  row.icon = PickerIcon::organisation;
  row.item = account;
  return row;
}

// The address is the title, with a dash when it is missing; the subtitle stays empty for a branch
// without a KPP.
PickerRow branchRow(const OrgBranch& branch) {
  PickerRow row;
  row.title = present(branch.addressFull) ? *branch.addressFull : QStringLiteral("—");
  if (present(branch.kpp))
    row.subtitle = tr_(QStringLiteral("admin_org_kpp")) + QStringLiteral(": ") + shownOneLine(*branch.kpp);
  row.icon = PickerIcon::organisation;
  row.item = branch;
  return row;
}

}  // namespace

QCoro::Task<> showOrgBankAccountsDialog(QWidget* parent, QString inn, qint64 count,
                                        OrgBankAccountWriteCallback onCreateBankAccount,
                                        OrgBankAccountDeleteCallback onDeleteBankAccount,
                                        OrgBankAccountListCallback onListBankAccounts,
                                        OrgBankAccountWriteCallback onUpdateBankAccount) {
  SubRecordListSpec spec;
  spec.dialogName = QStringLiteral("orgBankAccountsDialog");
  spec.titleKey = QStringLiteral("admin_org_bank_accounts");
  spec.emptyKey = QStringLiteral("admin_org_no_bank_accounts");
  spec.count = count;
  spec.fetch = [inn, onListBankAccounts](int page, int limit, std::optional<QString> search) {
    // Converts the page of accounts into picker rows through bankAccountRow, which also puts the
    // account into row.item for openForm.
    return org_form::pickerPageOf<OrgBankAccount>(onListBankAccounts(inn, page, limit, std::move(search)),
                                                  &bankAccountRow);
  };
  spec.openForm = [inn, onCreateBankAccount, onDeleteBankAccount, onUpdateBankAccount](
                      QWidget* over, std::optional<std::any> record) {
    // A record opens the form with update and delete, and no record opens it with create alone;
    // the callbacks that do not apply are passed empty.
    if (record) {
      return showBankAccountFormDialog(over, inn, std::any_cast<OrgBankAccount>(*record), {},
                                       onDeleteBankAccount, onUpdateBankAccount);
    }
    return showBankAccountFormDialog(over, inn, std::nullopt, onCreateBankAccount, {}, {});
  };
  co_await runSubRecordList(parent, std::move(spec));
}

QCoro::Task<> showOrgBranchesDialog(QWidget* parent, QString inn, qint64 count,
                                    OrgBranchWriteCallback onCreateBranch,
                                    OrgBranchDeleteCallback onDeleteBranch,
                                    OrgBranchListCallback onListBranches,
                                    OrgBranchWriteCallback onUpdateBranch) {
  SubRecordListSpec spec;
  spec.dialogName = QStringLiteral("orgBranchesDialog");
  spec.titleKey = QStringLiteral("admin_org_branches");
  spec.emptyKey = QStringLiteral("admin_org_no_branches");
  spec.count = count;
  spec.fetch = [inn, onListBranches](int page, int limit, std::optional<QString> search) {
    // The records reach openForm through branchRow's item, so the cast there has to name
    // OrgBranch.
    return org_form::pickerPageOf<OrgBranch>(onListBranches(inn, page, limit, std::move(search)), &branchRow);
  };
  spec.openForm = [inn, onCreateBranch, onDeleteBranch, onUpdateBranch](QWidget* over,
                                                                        std::optional<std::any> record) {
    if (record) {
      return showBranchFormDialog(over, inn, std::any_cast<OrgBranch>(*record), {}, onDeleteBranch,
                                  onUpdateBranch);
    }
    // The empty delete callback keeps the delete row out of the form for a new branch.
    return showBranchFormDialog(over, inn, std::nullopt, onCreateBranch, {}, {});
  };
  co_await runSubRecordList(parent, std::move(spec));
}
