/*
 * Shows an organisation's e-mails or phones as a list in a modal dialog, with a second dialog to
 * add, edit or delete one value. A ContactKind supplies the texts and the phone formatting, so the
 * two public functions share the rest. The list dialog opens on a spinner while a fetch runs
 * beside it; adding, editing and deleting call the caller's callbacks and change the local list
 * after a success. These steps share one ContactListState, whose busy flag keeps their requests
 * from overlapping and whose repaint() redraws the list after a change. Closing returns the local
 * list.
 */
#include "helpers/widgets/catalogue/org_contacts_dialog.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "utils/phone_utils.h"
#include "utils/russian_org_validators.h"

namespace {

// What differs between the e-mail and the phone dialogs.
struct ContactKind {
  // emailKind and phoneKind fill this struct by position, so a new or moved field has to be
  // matched in both. The titles and messages are keys, translated where they are shown.
  bool phone = false;
  QString listTitle;
  QString emptyKey;
  QString addedKey;
  QString updatedKey;
  QString deletedKey;
  QString addTitle;
  QString editTitle;
  QString fieldLabel;
  QString deleteTitle;
  QString deleteWarning;
  QString icon;

  QString shown(const QString& value) const { return phone ? PhoneUtils::toDisplayFormat(value) : value; }
};

ContactKind emailKind() {
  return {false,
          QStringLiteral("admin_org_emails"),
          QStringLiteral("admin_org_no_emails"),
          QStringLiteral("admin_org_email_added"),
          QStringLiteral("admin_org_email_updated"),
          QStringLiteral("admin_org_email_deleted"),
          QStringLiteral("admin_add_email_title"),
          QStringLiteral("admin_edit_email_title"),
          QStringLiteral("admin_org_emails"),
          QStringLiteral("admin_delete_email_title"),
          QStringLiteral("admin_delete_email_warning"),
          QStringLiteral("✉")};
}

ContactKind phoneKind() {
  return {true,
          QStringLiteral("admin_org_contacts"),
          QStringLiteral("admin_org_no_phones"),
          QStringLiteral("admin_org_phone_added"),
          QStringLiteral("admin_org_phone_updated"),
          QStringLiteral("admin_org_phone_deleted"),
          QStringLiteral("admin_add_phone_title"),
          QStringLiteral("admin_edit_phone_title"),
          QStringLiteral("admin_org_contacts"),
          QStringLiteral("admin_delete_phone_title"),
          QStringLiteral("admin_delete_phone_warning"),
          QStringLiteral("☎")};
}

// ----- the form of one value

// The value the form saves, or the message that refuses it.
std::variant<QString, ContactEditResult> formValue(const ContactKind& kind, const QString& text) {
  // The two alternatives carry the outcome: a QString is the refusal text, shown to the user as it
  // is, and a ContactEditResult is what to save. For an e-mail this function tests just for empty
  // text and saves it trimmed. A phone goes through the validator and is saved in its storage
  // form, so it may differ from what was typed.
  const QString trimmed = text.trimmed();
  if (!kind.phone) {
    if (trimmed.isEmpty()) return tr_(QStringLiteral("admin_email_invalid"));
    return ContactEditResult{trimmed, false};
  }
  // An empty number is no number: the validator lets it through, the form does not.
  std::optional<QString> error = RussianOrgValidators::validatePhone(trimmed);
  if (!error && trimmed.isEmpty()) error = tr_(QStringLiteral("org_field_phone_invalid"));
  if (error) return *error;
  return ContactEditResult{PhoneUtils::normalizeToStorage(trimmed), false};
}

// Asks for confirmation, runs the delete and closes the form with a deleted result. The arguments
// come by value because the coroutine outlives the click that started it, and the guarded form is
// tested again after both waits. Dismissing the question gives no value, which differs from true
// just as false does, so it deletes nothing. After a failed delete the form stays open.
QCoro::Task<> confirmDelete(QPointer<AppModalDialog> form, ContactKind kind,
                            std::function<QCoro::Task<bool>()> onDelete) {
  if (!form) co_return;
  const std::optional<bool> confirmed =
      co_await showDeleteConfirmDialog(form, tr_(kind.deleteTitle), tr_(kind.deleteWarning));
  if (!form || confirmed != true) co_return;
  const bool deleted = co_await org_form::answerOf(onDelete, "contact delete");
  if (form && deleted) form->closeWith(ContactEditResult::deletedResult());
}

// `initial` decides the mode: without it the form adds a value, with it the form edits that value
// and, given an onDelete, offers the delete row. Gives nothing when closed without a save or a
// delete.
QCoro::Task<std::optional<ContactEditResult>> showContactFormDialog(
    QWidget* parent, ContactKind kind, std::optional<QString> initial,
    std::function<QCoro::Task<bool>()> onDelete) {
  const ContentTheme theme = AdminTheme::theme().contentTheme;
  const bool edit = initial.has_value();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(kind.phone ? QStringLiteral("orgPhoneFormDialog")
                                   : QStringLiteral("orgEmailFormDialog"));
  const QPointer<AppModalDialog> guard(dialog);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(0);
  org_form::FieldOptions o;
  o.label = kind.fieldLabel;
  if (kind.phone) {
    o.hint = QStringLiteral("8 (999) 123-45-67");
    o.phone = true;
    o.validator = [](const std::optional<QString>& v) { return RussianOrgValidators::validatePhone(v); };
  } else {
    o.hint = QStringLiteral("info@example.ru");
    o.emailKeyboard = true;
    o.validator = [](const std::optional<QString>& v) { return RussianOrgValidators::validateEmail(v); };
  }
  auto* field = new org_form::FormTextField(theme, o);
  field->setObjectName(QStringLiteral("contactField"));
  field->edit()->setObjectName(QStringLiteral("contactEdit"));
  if (initial) field->setText(kind.shown(*initial));
  column->addWidget(field);
  column->addSpacing(20);

  // `field` is a raw pointer owned through the dialog's widgets, so the guard is tested before it
  // is used. A refused value is reported and the form stays open with the text.
  const auto save = [guard, kind, field] {
    if (!guard) return;
    const auto value = formValue(kind, field->text());
    if (const auto* error = std::get_if<QString>(&value)) {
      AppTooltipNotifier::instance().showErrorText(*error);
      return;
    }
    guard->closeWith(std::get<ContactEditResult>(value));
  };
  auto* buttons = new org_form::SaveCancelButtons(theme, org_form::SaveCancelButtons::Shape::adaptive);
  buttons->setForDialog(guard, save, false);
  column->addWidget(buttons);
  if (edit && onDelete) {
    column->addSpacing(16);
    FormTextActionButton* remove = nullptr;
    column->addWidget(org_form::buildDeleteRow(&remove));
    remove->setOnPressed([guard, kind, onDelete] {
      org_form::runGuarded([guard, kind, onDelete] { return confirmDelete(guard, kind, onDelete); },
                           "contact delete");
    });
  }
  column->addStretch(1);

  FormModalOptions frame;
  frame.title = tr_(edit ? kind.editTitle : kind.addTitle);
  frame.width = 360;
  frame.maxWidth = 420;
  frame.minHeight = edit ? 280 : 220;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), save));
  field->edit()->setFocus();

  const std::any result = co_await runModalDialog(dialog);
  // An empty result, as after Cancel, makes any_cast return null and the caller gets nullopt.
  if (const auto* answer = std::any_cast<ContactEditResult>(&result)) co_return *answer;
  co_return std::nullopt;
}

// ----- the list

// The most values the list builds tiles for: far more than any organisation has.
constexpr qsizetype kListedContacts = 100;

struct ContactListState {
  ContactKind kind;
  QString inn;
  QPointer<AppModalDialog> dialog;
  // Begins with the organisation's own values, is replaced by a successful fetch and then follows
  // the successful changes. It is also the dialog's result, so formatting for display is left to
  // the tiles and not stored here.
  QStringList items;
  // Set while a create, update or delete is waiting; repaint() then takes the handlers from the
  // add button and the tiles.
  bool busy = false;
  bool loading = true;
  OrgContactCreateCallback onCreate;
  OrgContactDeleteCallback onDelete;
  OrgContactUpdateCallback onUpdate;
  // Page 0 is the spinner, 1 the empty text, 2 the scrolled list; repaint() picks by number, so
  // the pages have to be added in that order.
  QPointer<QStackedWidget> area;
  QPointer<QWidget> listHolder;
  QPointer<MyText> emptyText;
  QPointer<FormPrimaryButton> addButton;
  std::function<void()> add;
  std::function<void(int)> tap;

  void repaint();
};

// A value in its tile: the organisation's data, never a key of the texts, on one line cut with an
// ellipsis to the width the tile gives it. It asks for its whole width, so that a tile sits its value
// in the middle, and needs no more than a few characters: a long value leaves the list as wide as it is.
class ContactValueLabel : public ElidedDataLabel {
 public:
  explicit ContactValueLabel(const QString& value) : ElidedDataLabel(value, MyTextType::bodyMedium, {}) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }

  // The width includes the margins on both sides. An advance of 100.2 gives 101 rounded up, plus
  // 1, so 102 before margins; a hint even slightly too narrow would make a value that fits end in
  // an ellipsis.
  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    // The exact advance, rounded up: the rounded one falls short of what eliding measures.
    const int advance = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText()))) + 1;
    const int width = advance + m.left() + m.right() + 2 * margin();
    return {width, ElidedDataLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override {
    return {fontMetrics().averageCharWidth() * 4, ElidedDataLabel::minimumSizeHint().height()};
  }
};

QWidget* contactTile(const ContactKind& kind, const QString& value, std::function<void()> onTap) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(12);
  auto* glyph = new QLabel(kind.icon);
  glyph->setStyleSheet(QStringLiteral("color:%1;font-size:18px;").arg(AppTheme::primaryColor().name()));
  row->addWidget(glyph);
  // A value of a megabyte shows its start; the value itself (its edit, its delete) stays whole.
  auto* text = new ContactValueLabel(shownOneLine(kind.shown(value)));
  text->setObjectName(QStringLiteral("contactTileText"));
  row->addWidget(text, 1);
  MyButtonOptions options;
  options.buttonType = MyButtonType::text;
  options.borderRadiusAll = 8;
  options.padding = QMargins(12, 8, 12, 8);
  options.splashColor = AppTheme::primaryColor();
  auto* tile = new MyButton(content, options);
  tile->setObjectName(QStringLiteral("contactTile"));
  tile->setOnPressed(std::move(onTap));
  return tile;
}

// Draws the state: the add button first, then the spinner, the empty text or fresh rows. A change
// to `items`, `busy` or `loading` is followed by a call here. Rebuilding matters for the tiles,
// because a tile carries the index its value had when it was built; after a removal the old tiles
// behind it would point one place too far.
void ContactListState::repaint() {
  if (!dialog) return;
  if (addButton) addButton->setOnPressed(busy ? std::function<void()>() : add);
  if (!area) return;
  if (loading) {
    area->setCurrentIndex(0);
    return;
  }
  if (items.isEmpty()) {
    area->setCurrentIndex(1);
    return;
  }
  // The list is a handful of values: it is built afresh on each repaint, its first kListedContacts
  // (an answer of thousands would hold the window for seconds with every tile).
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // With 250 items 100 tiles are built and the note gets 100 and 250; with exactly 100 there is no
  // note. The values past the bound stay in `items` and in the result.
  const int listed = int(std::min<qsizetype>(items.size(), kListedContacts));
  for (int i = 0; i < listed; ++i) {
    if (i > 0) {
      auto* divider = new QFrame;
      divider->setFixedHeight(1);
      divider->setStyleSheet(QStringLiteral("background:rgba(127,127,127,0.25);"));
      column->addWidget(divider);
    }
    const auto onTap = busy ? std::function<void()>() : std::function<void()>([tap = tap, i] { tap(i); });
    column->addWidget(contactTile(kind, items.at(i), onTap));
  }
  if (listed < items.size()) {
    auto* note = listedFirstNote(QStringLiteral("org_contacts_listed_first"), listed, items.size());
    note->setObjectName(QStringLiteral("contactsListedNote"));
    column->addWidget(note);
  }
  column->addStretch(1);
  auto* scroll = qobject_cast<QScrollArea*>(listHolder.data());
  // setWidget would delete the present widget at once, so it is taken out first and deleted from
  // the event loop, which lets a running handler of an old tile finish. The first list drawn has
  // none to take.
  QWidget* old = scroll->takeWidget();
  if (old) old->deleteLater();
  scroll->setWidget(rows);
  area->setCurrentIndex(2);
}

// Reads the current values once and ends the spinner whatever the outcome. On failure the error is
// logged and the values already in `items` are listed instead. An answer that arrives after the
// dialog is gone is dropped.
QCoro::Task<> firstFetch(std::shared_ptr<ContactListState> s, OrgContactGetCallback onGet) {
  try {
    QStringList fetched = co_await onGet(s->inn);
    if (s->dialog) s->items = fetched;
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "contact list fetch failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "contact list fetch failed";
  }
  if (!s->dialog) co_return;
  s->loading = false;
  s->repaint();
}

// Opens the add form, then creates the value and appends it. `busy` is raised after the form
// closes, so it covers the request and not the typing. Cancelling leaves no value and ends the
// action before that. On failure the list stays unchanged and the add button comes back.
QCoro::Task<> doAdd(std::shared_ptr<ContactListState> s) {
  if (s->busy || !s->dialog) co_return;
  const std::function<QCoro::Task<bool>()> noDelete;
  const std::optional<ContactEditResult> result =
      co_await showContactFormDialog(s->dialog, s->kind, std::nullopt, noDelete);
  if (!result || !result->value || !s->dialog) co_return;
  const QString value = *result->value;
  s->busy = true;
  s->repaint();
  auto create = s->onCreate;
  const QString inn = s->inn;
  std::function<QCoro::Task<bool>()> call = [create, inn, value] { return create(inn, value); };
  const bool created = co_await org_form::answerOf(call, "contact create");
  if (!s->dialog) co_return;
  s->busy = false;
  if (created) {
    s->items.append(value);
    AppTooltipNotifier::instance().showText(tr_(s->kind.addedKey));
  }
  s->repaint();
}

// The form's delete action for the value at `index`.
QCoro::Task<bool> deleteAt(std::shared_ptr<ContactListState> s, int index) {
  if (s->busy || index >= s->items.size()) co_return false;
  const QString value = s->items.at(index);
  s->busy = true;
  s->repaint();
  auto remove = s->onDelete;
  const QString inn = s->inn;
  std::function<QCoro::Task<bool>()> call = [remove, inn, value] { return remove(inn, value); };
  const bool deleted = co_await org_form::answerOf(call, "contact delete");
  if (!s->dialog) co_return deleted;
  s->busy = false;
  // The list may have changed during the wait, so the item is removed just when the same value
  // still stands at this index.
  if (deleted && index < s->items.size() && s->items.at(index) == value) s->items.removeAt(index);
  s->repaint();
  co_return deleted;
}

// Runs the edit form for one value, which ends in one of three ways: closed without a result,
// deleted, or a value to save. The delete has already happened by the time the form returns, since
// deleteAt runs from inside it and removes the item; just the message and a repaint remain. An
// update replaces the item at the same index once the callback succeeded.
QCoro::Task<> doEdit(std::shared_ptr<ContactListState> s, int index) {
  if (!s->dialog || index >= s->items.size()) co_return;
  const QString old = s->items.at(index);
  std::function<QCoro::Task<bool>()> onDelete = [s, index] { return deleteAt(s, index); };
  const std::optional<ContactEditResult> result =
      co_await showContactFormDialog(s->dialog, s->kind, old, onDelete);
  if (!result || !s->dialog) co_return;
  if (result->deleted) {
    s->repaint();
    AppTooltipNotifier::instance().showText(tr_(s->kind.deletedKey));
    co_return;
  }
  if (!result->value || s->busy) co_return;
  const QString value = *result->value;
  s->busy = true;
  s->repaint();
  auto update = s->onUpdate;
  const QString inn = s->inn;
  // The update runs even when the value did not change: the service decides.
  std::function<QCoro::Task<bool>()> call = [update, inn, old, value] { return update(inn, old, value); };
  const bool updated = co_await org_form::answerOf(call, "contact update");
  if (!s->dialog) co_return;
  s->busy = false;
  if (updated && index < s->items.size()) {
    s->items[index] = value;
    AppTooltipNotifier::instance().showText(tr_(s->kind.updatedKey));
  }
  s->repaint();
}

// Owns the state for the life of the dialog and returns the list as it stands at closing, however
// it was closed. `add` and `tap` live inside that state, so they capture it weakly to avoid a
// cycle.
QCoro::Task<QStringList> showContactsDialog(QWidget* parent, ContactKind kind,
                                            OrgContactCreateCallback onCreate,
                                            OrgContactDeleteCallback onDelete, OrgContactGetCallback onGet,
                                            OrgContactUpdateCallback onUpdate, Org org) {
  auto s = std::make_shared<ContactListState>();
  s->kind = kind;
  s->inn = org.inn;
  s->items = (kind.phone ? org.phones : org.emails).value_or(QStringList());
  s->onCreate = std::move(onCreate);
  s->onDelete = std::move(onDelete);
  s->onUpdate = std::move(onUpdate);
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(kind.phone ? QStringLiteral("orgPhonesDialog") : QStringLiteral("orgEmailsDialog"));
  s->dialog = dialog;
  const std::weak_ptr<ContactListState> weak = s;
  s->add = [weak] {
    if (auto state = weak.lock()) org_form::runGuarded([state] { return doAdd(state); }, "contact add");
  };
  s->tap = [weak](int index) {
    if (auto state = weak.lock())
      org_form::runGuarded([state, index] { return doEdit(state, index); }, "contact edit");
  };

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(0);
  auto* area = new QStackedWidget;
  area->setObjectName(QStringLiteral("contactListArea"));
  area->setFixedHeight(340);
  auto* spinnerPage = new QWidget;
  auto* centre = new QVBoxLayout(spinnerPage);
  auto* spinner = new BusySpinner(36, 4);
  spinner->setObjectName(QStringLiteral("contactListSpinner"));
  centre->addWidget(spinner, 0, Qt::AlignCenter);
  area->addWidget(spinnerPage);
  MyTextOptions emptyOptions;
  emptyOptions.xMuted = true;
  emptyOptions.textAlign = Qt::AlignCenter;
  auto* empty = new MyText(kind.emptyKey, MyTextType::bodyMedium, emptyOptions);
  empty->setObjectName(QStringLiteral("contactListEmpty"));
  area->addWidget(empty);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("contactList"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->addWidget(scroll);
  column->addWidget(area);
  column->addSpacing(16);
  s->area = area;
  s->listHolder = scroll;
  s->emptyText = empty;

  const org_form::AddCancelColumn buttons = org_form::buildAddCancelColumn(
      dialog, QStringLiteral("contactAddButton"), QStringLiteral("contactCancelButton"));
  s->addButton = buttons.add;
  column->addWidget(buttons.widget);

  FormModalOptions frame;
  frame.title = tr_(kind.listTitle);
  frame.width = 440;
  frame.maxWidth = 600;
  frame.minHeight = 460;
  // Enter reaches the list dialog through this handler, not through the add button, so it tests
  // `busy` itself.
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), [weak] {
    if (auto state = weak.lock(); state && !state->busy) state->add();
  }));
  // Shows the spinner page and attaches the add handler before the fetch starts; area and
  // addButton have to be stored by now.
  s->repaint();

  // Not awaited here, so the dialog opens while the values are still being read. If it closes
  // before they arrive, the result rests on the list taken from `org`.
  org_form::runGuarded([s, onGet] { return firstFetch(s, onGet); }, "contact list fetch");
  co_await runModalDialog(dialog);
  co_return QStringList(s->items);
}

}  // namespace

QCoro::Task<QStringList> showOrgEmailsDialog(QWidget* parent, OrgContactCreateCallback onCreateEmail,
                                             OrgContactDeleteCallback onDeleteEmail,
                                             OrgContactGetCallback onGetEmails,
                                             OrgContactUpdateCallback onUpdateEmail, Org org) {
  co_return co_await showContactsDialog(parent, emailKind(), std::move(onCreateEmail),
                                        std::move(onDeleteEmail), std::move(onGetEmails),
                                        std::move(onUpdateEmail), std::move(org));
}

QCoro::Task<QStringList> showOrgPhonesDialog(QWidget* parent, OrgContactCreateCallback onCreatePhone,
                                             OrgContactDeleteCallback onDeletePhone,
                                             OrgContactGetCallback onGetPhones,
                                             OrgContactUpdateCallback onUpdatePhone, Org org) {
  co_return co_await showContactsDialog(parent, phoneKind(), std::move(onCreatePhone),
                                        std::move(onDeletePhone), std::move(onGetPhones),
                                        std::move(onUpdatePhone), std::move(org));
}
