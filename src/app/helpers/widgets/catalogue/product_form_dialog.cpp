/*
 * Creates or edits one product in a modal form of text fields and two boxes, for the manufacturer
 * and the unit, which open dialogs of their own. The data sits in a ProductFormState owned by the
 * coroutine that shows the form, while the callbacks stored in it refer back weakly. A dialog
 * opened from a box writes its result into the state and calls repaint, which rebuilds both boxes
 * and updates the buttons. In edit mode the boxes offer no adding or removing, only editing.
 * doSubmit closes the form after a successful answer; copying closes it first and hands the data
 * over afterwards.
 */
#include "helpers/widgets/catalogue/product_form_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

using org_form::FormTextField;

// Shared by the form and the work started from it. Widgets are held by QPointer, because that work
// can resume after they are destroyed; a null dialog is the sign that the form is gone.
struct ProductFormState {
  bool edit = false;
  QPointer<AppModalDialog> dialog;
  // The boxes only display these two; the state holds the actual choice, and collectData takes it
  // from here.
  std::optional<Org> manufacturer;
  std::optional<Unit> unit;
  bool saving = false;
  bool readingManufacturer = false;  // the manufacturer's whole record is being read for its edit
  ManufacturerCallbacks manufacturerCallbacks;
  UnitCallbacks unitCallbacks;
  ProductSubmitCallback onSubmit;
  ProductCopyCallback onCopy;
  // Filled by the copy action just before it closes the form. showProductFormDialog reads it after
  // the closing to tell a copy from a cancel.
  std::optional<ProductFormData> pendingCopy;

  QPointer<FormTextField> name;
  QPointer<FormTextField> fullName;
  QPointer<FormTextField> model;
  QPointer<FormTextField> article;
  QPointer<FormTextField> description;
  QPointer<QWidget> manufacturerBox;
  QPointer<QWidget> unitBox;
  QPointer<org_form::SaveCancelButtons> buttons;
  QPointer<FormTextActionButton> copyButton;
  // These functions are stored inside the state they work on, so they must capture it weakly: a
  // shared_ptr here would form a cycle and the state would not be freed.
  std::function<void()> submit;
  std::function<void()> copy;
  std::function<void()> repaintBoxes;

  // Brings the buttons and both boxes in line with the state; call it after each change to
  // manufacturer, unit or saving. While saving, the copy button is given an empty function in
  // place of its action. Parts not built yet are skipped.
  void repaint() {
    if (buttons) buttons->setForDialog(dialog, submit, saving);
    if (copyButton) copyButton->setOnPressed(saving ? std::function<void()>() : copy);
    if (repaintBoxes) repaintBoxes();
  }

  // Reads the fields without testing their pointers, so it may run only while the dialog exists;
  // doSubmit and the copy action test that first. The values are matched to ProductFormData by
  // position, and five neighbours are strings, so a changed order would compile and mix them up.
  ProductFormData collectData() const {
    return {name->text().trimmed(),
            fullName->text().trimmed(),
            model->text().trimmed(),
            article->text().trimmed(),
            description->text().trimmed(),
            manufacturer,
            unit};
  }
};

using FormStatePtr = std::shared_ptr<ProductFormState>;

// ----- the boxes of the manufacturer and the unit

QToolButton* boxButton(const char* name, const QString& glyph, const QColor& color,
                       std::function<void()> action) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setText(glyph);
  button->setAutoRaise(true);
  button->setFixedSize(32, 32);
  button->setStyleSheet(QStringLiteral("color:%1;font-size:16px;").arg(color.name()));
  QObject::connect(button, &QToolButton::clicked, button, std::move(action));
  return button;
}

// The one look for both kinds of line: the main line of a box is bold, the others are muted.
MyTextOptions boxLineOptions(bool bold) {
  MyTextOptions o;
  if (bold) o.fontWeight = 700;
  o.muted = !bold;
  return o;
}

// A line of the program's own text: a key of the texts.
MyText* boxLine(const QString& key, const char* name, bool bold = false) {
  auto* line = new MyText(key, bold ? MyTextType::bodyMedium : MyTextType::bodySmall, boxLineOptions(bold));
  line->setObjectName(QString::fromLatin1(name));
  return line;
}

// A line of the organisation's or the unit's data (a name, a number), or a text already translated: shown
// as it is, never taken for a key.
DataLabel* boxDataLine(const QString& text, const char* name, bool bold = false) {
  MyTextOptions options = boxLineOptions(bold);
  options.kind = ShownTextKind::value;
  auto* line = new DataLabel(text, bold ? MyTextType::bodyMedium : MyTextType::bodySmall, options);
  line->setObjectName(QString::fromLatin1(name));
  return line;
}

// Fills a box with its texts on the left and its buttons on the right.
void fillBox(QWidget* box, const QList<QWidget*>& lines, const QList<QToolButton*>& buttons) {
  QLayout* old = box->layout();
  if (old) {
    // takeAt hands each item over to this loop, which has to free it; the widgets are not freed
    // with their items and are dealt with separately.
    while (QLayoutItem* item = old->takeAt(0)) {
      if (QWidget* widget = item->widget()) {
        // Hidden at once, because deleteLater leaves the widget in the box until control is back
        // in the event loop, and it would show among the new lines.
        widget->hide();
        widget->deleteLater();
      }
      if (item->layout()) {
        // The row holds two columns, so the lines and buttons sit one level down. This goes
        // exactly that deep; widgets in a further nested layout would stay behind in the box.
        while (QLayoutItem* inner = item->layout()->takeAt(0)) {
          if (QWidget* widget = inner->widget()) {
            // Later: the button that asked for the repaint may be this one.
            widget->hide();
            widget->deleteLater();
          }
          delete inner;
        }
      }
      // For a column the item is the layout itself, so this frees the column as well.
      delete item;
    }
    // Has to be gone before the new row is made: a widget that still has a layout does not accept
    // another.
    delete old;
  }
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 8, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  for (QWidget* line : lines) texts->addWidget(line);
  row->addLayout(texts, 1);
  auto* actions = new QVBoxLayout;
  actions->setSpacing(4);
  for (QToolButton* button : buttons) actions->addWidget(button);
  // Takes up the spare height, which keeps the buttons at the top of the box.
  actions->addStretch(1);
  row->addLayout(actions);
}

// ----- the manufacturer

QCoro::Task<> searchManufacturer(FormStatePtr s) {
  if (!s->dialog) co_return;
  const std::weak_ptr<ProductFormState> weak = s;
  OrgSelectedCallback onSelected = [weak](AppModalDialog* search, const Org& org) {
    // The choice is stored only if the form still exists; the search dialog is closed either way.
    if (auto state = weak.lock(); state && state->dialog) {
      state->manufacturer = org;
      state->repaint();
    }
    if (search) search->accept();
  };
  co_await showOrgSearchDialog(s->dialog, true, onSelected, s->manufacturerCallbacks.searchOrgs,
                               tr_(QStringLiteral("admin_product_select_manufacturer")));
}

// Sends the edited organisation and returns the answer to the edit dialog. The form takes over the
// new record only after a success, so a refused change leaves the box as it was.
QCoro::Task<bool> saveManufacturer(std::weak_ptr<ProductFormState> weak,
                                   std::function<QCoro::Task<bool>(Org)> updateOrg, Org org) {
  // Without a callback nothing can be saved, which is answered as a failure.
  if (!updateOrg) co_return false;
  const bool saved = co_await updateOrg(org);
  // Locked after the wait and not before, since the form may have closed in between.
  if (auto state = weak.lock(); saved && state && state->dialog) {
    state->manufacturer = org;
    state->repaint();
  }
  co_return saved;
}

// The manufacturer as its edit takes it: whole, read first where the form holds its names alone.
QCoro::Task<std::optional<Org>> manufacturerToEdit(FormStatePtr s) {
  const auto read = s->manufacturerCallbacks.wholeRecord;
  // Without a reader, the record the form already holds is taken as whole.
  if (!read) co_return s->manufacturer;
  // While this is set, editManufacturer ignores further presses, so one slow read cannot open two
  // edit dialogs. It is cleared on the normal path and on the exception path; left set, it would
  // block editing until the form is reopened.
  s->readingManufacturer = true;
  std::optional<Org> whole;
  try {
    auto reading = read(*s->manufacturer);
    whole = co_await std::move(reading);
  } catch (...) {
    s->readingManufacturer = false;
    // Passed on through editManufacturer to the runGuarded call that started the work.
    throw;
  }
  s->readingManufacturer = false;
  co_return whole;
}

QCoro::Task<> editManufacturer(FormStatePtr s) {
  if (!s->dialog || !s->manufacturer || s->readingManufacturer) co_return;
  const std::optional<Org> org = co_await manufacturerToEdit(s);
  // The read may have outlasted the form, and an empty result leaves nothing to edit.
  if (!s->dialog || !org) co_return;
  // Stays valid while the dialog below is open, because the parameter s keeps the state alive
  // until this coroutine ends.
  const ManufacturerCallbacks& m = s->manufacturerCallbacks;
  const std::weak_ptr<ProductFormState> weak = s;
  const auto updateOrg = m.updateOrg;
  // Not a coroutine itself: saveManufacturer takes copies of the captures as its parameters, so
  // the running task does not depend on this lambda.
  OrgSaveCallback onSave = [weak, updateOrg](Org org) {
    return saveManufacturer(weak, updateOrg, std::move(org));
  };
  co_await showOrgEditDialog(s->dialog, m.fetchOrgData, onSave, m.openBankAccounts, m.openBranches,
                             m.openEmails, m.openPhones, *org);
}

// ----- the unit

UnitSaveCallback localUnitEdit(std::weak_ptr<ProductFormState> weak) {
  // For a product still being created: the unit is changed in the form alone, without a request,
  // and goes out with the product. The answer is therefore true whenever the form still exists.
  return [weak](QWidget*, QString name, UnitData data) -> QCoro::Task<bool> {
    auto state = weak.lock();
    if (!state || !state->dialog) co_return false;
    // A unit changed here is no longer the one in the list: its name says so,
    // once.
    QString unitName = name.isEmpty() ? data.base.name : name;
    // If the prefix reads "edited", the unit "box" becomes "edited box"; a second edit finds the
    // prefix in place and leaves the name alone.
    const QString prefix = tr_(QStringLiteral("admin_product_unit_edited_prefix")) + u' ';
    if (!unitName.startsWith(prefix)) unitName = prefix + unitName;
    // Built anew instead of changed in place, so only the name and the data carry over from the
    // unit picked in the list.
    state->unit = Unit{0, unitName, data, std::nullopt, std::nullopt};
    state->repaint();
    co_return true;
  };
}

// For a product that exists already: the change is sent first and shown in the form only after a
// success. The caller's answer goes back to the unit dialog unchanged.
QCoro::Task<bool> saveExtendedUnit(std::weak_ptr<ProductFormState> weak, UnitSaveCallback saveUnits,
                                   QWidget* context, QString name, UnitData data) {
  if (!saveUnits) co_return false;
  const bool saved = co_await saveUnits(context, name, data);
  if (auto state = weak.lock(); saved && state && state->dialog) {
    state->unit = Unit{0, name, data, std::nullopt, std::nullopt};
    state->repaint();
  }
  co_return saved;
}

QCoro::Task<> editUnit(FormStatePtr s) {
  if (!s->dialog || !s->unit) co_return;
  const std::weak_ptr<ProductFormState> weak = s;
  UnitEditDialogOptions options;
  options.nameReadOnly = true;
  UnitSaveCallback onSave;
  // The mode decides both what may be changed and where the change goes: to the service at once
  // for an existing product, or into this form for a new one.
  if (s->edit) {
    // The product's unit can only be extended, and that is saved at once.
    options.baseReadOnly = true;
    options.additionalReadOnly = true;
    // Copied out, so that the lambda carries its own callback and needs no access to the state.
    const UnitSaveCallback saveUnits = s->unitCallbacks.saveUnits;
    onSave = [weak, saveUnits](QWidget* context, QString name, UnitData data) {
      return saveExtendedUnit(weak, saveUnits, context, std::move(name), std::move(data));
    };
  } else {
    onSave = localUnitEdit(weak);
  }
  co_await showUnitEditDialog(s->dialog, onSave, *s->unit, options);
}

QCoro::Task<> createLocalUnit(FormStatePtr s) {
  if (!s->dialog) co_return;
  const std::weak_ptr<ProductFormState> weak = s;
  // Puts the new unit into the form without a request; it is saved only as part of the product
  // when the form is submitted.
  UnitSaveCallback onCreate = [weak](QWidget*, QString name, UnitData data) -> QCoro::Task<bool> {
    auto state = weak.lock();
    if (!state || !state->dialog) co_return false;
    state->unit = Unit{0, name, data, std::nullopt, std::nullopt};
    state->repaint();
    co_return true;
  };
  UnitCreateDialogOptions options;
  // The name is fixed to the translated text passed below; the dialog is left to define the rest
  // of the unit.
  options.nameReadOnly = true;
  co_await showUnitCreateDialog(s->dialog, tr_(QStringLiteral("admin_product_unit_manual_name")), onCreate,
                                options);
}

// The way the unit list was closed, carried as the dialog's result. The value none stands for a
// closing that went through neither a row nor the add button.
enum class UnitPickerOutcome { none, picked, add };

// The list of units to pick from; "add" closes it and asks for a unit defined
// here instead.
QCoro::Task<UnitPickerOutcome> showUnitPickerDialog(QWidget* parent, UnitCallbacks callbacks,
                                                    std::function<void(const Unit&)> onPick) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("unitPickerDialog"));
  const QPointer<AppModalDialog> guard(dialog);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(12);
  const auto listUnits = callbacks.listUnits;
  // Turns each page of units into picker rows by way of unitPickerRow. The callback is copied into
  // the function, which the list goes on calling while the user scrolls or searches.
  PickerPageFetch fetch = [listUnits](int page, int limit, std::optional<QString> search) {
    return org_form::pickerPageOf<Unit>(listUnits(page, limit, std::move(search)), &unitPickerRow);
  };
  const org_form::PagedListParts parts =
      org_form::buildPagedList(fetch, QStringLiteral("unitPickerCounter"), QStringLiteral("unitPickerList"));
  PickerSearchField* field = parts.field;
  QLabel* counter = parts.counter;
  PagedPickerList* list = parts.list;
  column->addWidget(field);
  column->addWidget(list);
  const org_form::AddCancelColumn buttons = org_form::buildAddCancelColumn(
      dialog, QStringLiteral("unitPickerAdd"), QStringLiteral("unitPickerCancel"));
  buttons.add->setOnPressed([guard] {
    if (guard) guard->closeWith(UnitPickerOutcome::add);
  });
  column->addWidget(buttons.widget);

  // With 20 rows scrolled into view out of 57, the counter reads "20 / 57".
  QObject::connect(list, &PagedPickerList::stateChanged, counter, [list, counter] {
    counter->setText(QStringLiteral("%1 / %2").arg(list->lastVisible()).arg(list->total()));
  });
  QObject::connect(list, &PagedPickerList::rowActivated, dialog, [guard, list, onPick](int row) {
    // A row number past the end of the current rows is ignored instead of being read out of range.
    if (!guard || row >= list->rows().size()) return;
    // The cast throws unless the row's item holds a Unit, so the fetch above has to build its rows
    // with pickerPageOf<Unit>. The unit is handed on before the dialog closes, so the form already
    // has it when the caller resumes.
    onPick(std::any_cast<Unit>(list->rows().at(row).item));
    guard->closeWith(UnitPickerOutcome::picked);
  });

  FormModalOptions frame;
  frame.title = tr_(QStringLiteral("admin_product_select_unit"));
  frame.width = 440;
  frame.maxWidth = 600;
  frame.minHeight = 500;
  dialog->setContent(new FormModalTemplate(body, frame));
  field->edit()->setFocus();
  // Started after the connections above, so that the first change of state already reaches the
  // counter.
  list->start();
  const QPointer<PagedPickerList> listGuard(list);
  const std::any result = co_await runModalDialog(dialog);
  // The list may have been destroyed together with the dialog by now, hence the guard.
  if (listGuard) listGuard->stop();
  // The pointer form of any_cast gives null for an empty or different result instead of throwing,
  // so a plain cancel falls through to none.
  if (const auto* outcome = std::any_cast<UnitPickerOutcome>(&result)) co_return *outcome;
  co_return UnitPickerOutcome::none;
}

QCoro::Task<> pickUnit(FormStatePtr s) {
  if (!s->dialog) co_return;
  const std::weak_ptr<ProductFormState> weak = s;
  std::function<void(const Unit&)> onPick = [weak](const Unit& unit) {
    if (auto state = weak.lock(); state && state->dialog) {
      state->unit = unit;
      state->repaint();
    }
  };
  const UnitPickerOutcome outcome = co_await showUnitPickerDialog(s->dialog, s->unitCallbacks, onPick);
  // The list has closed by this point, so the dialog for a new unit opens over the form and not
  // over the list. A picked unit needs nothing more here, as onPick has stored it.
  if (outcome == UnitPickerOutcome::add && s->dialog) co_await createLocalUnit(s);
}

// ----- the form

// A box button's action: runs the work unless the form is gone or saving.
std::function<void()> boxAction(std::weak_ptr<ProductFormState> weak, QCoro::Task<> (*work)(FormStatePtr),
                                const char* what) {
  // The state is locked only at the press and then held by the inner function for the work. The
  // pointer what is kept as it is, without a copy of the text, so it must be a string literal or
  // live as long as the button.
  return [weak, work, what] {
    if (auto state = weak.lock(); state && !state->saving) {
      org_form::runGuarded([state, work] { return work(state); }, what);
    }
  };
}

// A box's remove button: forgets the manufacturer or the unit.
template <typename T>
std::function<void()> clearAction(std::weak_ptr<ProductFormState> weak,
                                  std::optional<T> ProductFormState::*member) {
  // The pointer to member lets one function serve both boxes: with &ProductFormState::unit, T is
  // Unit and the press empties the unit. Only the form's data changes, and the repaint then shows
  // the box with its add button.
  return [weak, member] {
    if (auto state = weak.lock()) {
      ((*state).*member).reset();
      state->repaint();
    }
  };
}

// An empty box has one line and, for a new product, the add button. A filled one shows the name
// and the INN with an edit button, and a remove button for a new product only. An existing product
// can thus have its manufacturer edited but not exchanged.
void repaintManufacturerBox(const FormStatePtr& s) {
  if (!s->manufacturerBox) return;
  const std::weak_ptr<ProductFormState> weak = s;
  QList<QWidget*> lines;
  QList<QToolButton*> buttons;
  const QColor accent = AppTheme::primaryColor();
  if (!s->manufacturer) {
    lines.append(boxLine(QStringLiteral("admin_product_manufacturer_not_selected"), "manufacturerNone"));
    if (!s->edit)
      buttons.append(boxButton("manufacturerAddButton", QStringLiteral("＋"), accent,
                               boxAction(weak, &searchManufacturer, "manufacturer search")));
  } else {
    const Org& org = *s->manufacturer;
    // The full name stands in when there is no short name.
    lines.append(boxDataLine(org.shortName.value_or(org.fullName), "manufacturerName", true));
    lines.append(
        boxDataLine(tr_(QStringLiteral("admin_product_inn_manufacturer")) + QStringLiteral(": ") + org.inn,
                    "manufacturerInn"));
    buttons.append(boxButton("manufacturerEditButton", QStringLiteral("✎"), accent,
                             boxAction(weak, &editManufacturer, "manufacturer edit")));
    if (!s->edit) {
      buttons.append(boxButton("manufacturerRemoveButton", QStringLiteral("✕"), formDestructiveColor(),
                               clearAction(weak, &ProductFormState::manufacturer)));
    }
  }
  fillBox(s->manufacturerBox, lines, buttons);
}

// Follows the same pattern as the manufacturer's box: editing in both modes, adding and removing
// for a new product only.
void repaintUnitBox(const FormStatePtr& s) {
  if (!s->unitBox) return;
  const std::weak_ptr<ProductFormState> weak = s;
  QList<QWidget*> lines;
  QList<QToolButton*> buttons;
  const QColor accent = AppTheme::primaryColor();
  if (!s->unit) {
    lines.append(boxLine(QStringLiteral("admin_product_unit_not_selected"), "unitNone"));
    if (!s->edit)
      buttons.append(
          boxButton("unitAddButton", QStringLiteral("＋"), accent, boxAction(weak, &pickUnit, "unit pick")));
  } else {
    const Unit& unit = *s->unit;
    // A unit without a name of its own goes by the name of its base unit.
    lines.append(boxDataLine(unit.name.isEmpty() ? unit.units.base.name : unit.name, "unitName", true));
    if (!unit.units.base.fullName.isEmpty())
      lines.append(boxDataLine(unit.units.base.fullName, "unitBaseFullName"));
    lines.append(boxDataLine(tr_(QStringLiteral("admin_unit_precision")) + QStringLiteral(": ") +
                                 QString::number(unit.units.precision),
                             "unitPrecision"));
    // Gives only the number of additional units, so three of them end the line in ": 3"; without
    // any, the line is left out.
    if (!unit.units.additional.isEmpty()) {
      const QString key =
          s->edit ? QStringLiteral("admin_product_edit_unit") : QStringLiteral("admin_unit_additional");
      lines.append(boxDataLine(
          tr_(key) + QStringLiteral(": ") + QString::number(unit.units.additional.size()), "unitAdditional"));
    }
    buttons.append(
        boxButton("unitEditButton", QStringLiteral("✎"), accent, boxAction(weak, &editUnit, "unit edit")));
    if (!s->edit) {
      buttons.append(boxButton("unitRemoveButton", QStringLiteral("✕"), formDestructiveColor(),
                               clearAction(weak, &ProductFormState::unit)));
    }
  }
  fillBox(s->unitBox, lines, buttons);
}

QCoro::Task<> doSubmit(FormStatePtr s) {
  // Enter and the save button both lead here, so a second press during a save has to stop at this
  // test.
  if (s->saving || !s->dialog) co_return;
  // The name is the one field this form insists on; text of only spaces counts as missing. The
  // check comes before saving is set, so the form stays usable.
  if (s->name->text().trimmed().isEmpty()) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_product_name_required")));
    co_return;
  }
  // Set before the data is sent, and the repaint passes it on to the buttons.
  s->saving = true;
  s->repaint();
  // A snapshot taken before the wait, so the request does not depend on the fields while it runs.
  const ProductFormData data = s->collectData();
  const ProductSubmitCallback onSubmit = s->onSubmit;
  std::function<QCoro::Task<bool>()> call = [onSubmit, data] { return onSubmit(data); };
  const bool saved = co_await org_form::answerOf(call, "product submit");
  // The form may be gone after the wait, and then there is nothing left to unlock or close.
  if (!s->dialog) co_return;
  // Unlocked whatever the answer, so that after a failure the user can correct the data and submit
  // again.
  s->saving = false;
  s->repaint();
  if (saved) s->dialog->accept();
}

QWidget* filledBox(const char* name) {
  auto* box = new QFrame;
  box->setObjectName(QString::fromLatin1(name));
  // The selector by object name limits the style to the frame; without it the labels and buttons
  // inside would take on the background and the rounded corners too.
  box->setStyleSheet(QStringLiteral("#%1{background:rgba(127,127,127,0.08);border-radius:8px;}").arg(name));
  return box;
}

}  // namespace

QCoro::Task<> showProductFormDialog(QWidget* parent, ManufacturerCallbacks manufacturerCallbacks,
                                    ProductFormMode mode, ProductSubmitCallback onSubmit,
                                    UnitCallbacks unitCallbacks, ProductFormDialogOptions options) {
  // This local is the owner behind the weak pointers below. It lives in the coroutine's frame
  // until the dialog has closed and a pending copy is handed over.
  auto s = std::make_shared<ProductFormState>();
  s->edit = mode == ProductFormMode::edit;
  s->manufacturer = options.initialData.initialManufacturer;
  s->unit = options.initialData.initialUnit;
  s->manufacturerCallbacks = std::move(manufacturerCallbacks);
  s->unitCallbacks = std::move(unitCallbacks);
  s->onSubmit = std::move(onSubmit);
  // Copying is for existing products only. For a new one the callback is dropped here, and with it
  // the label of the copy button further down.
  s->onCopy = s->edit ? std::move(options.onCopy) : ProductCopyCallback();
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("productFormDialog"));
  s->dialog = dialog;
  const std::weak_ptr<ProductFormState> weak = s;
  s->submit = [weak] {
    // The returned task is not kept: a QCoro task starts at once and runs on without being
    // awaited, and doSubmit holds the state through its own shared_ptr.
    if (auto state = weak.lock()) doSubmit(state);
  };
  s->copy = [weak] {
    auto state = weak.lock();
    if (!state || state->saving || !state->dialog) return;
    // Collected before the dialog is closed, since the fields may not outlive it.
    state->pendingCopy = state->collectData();
    state->dialog->reject();
  };
  s->repaintBoxes = [weak] {
    if (auto state = weak.lock()) {
      repaintManufacturerBox(state);
      repaintUnitBox(state);
    }
  };

  const ContentTheme theme = AdminTheme::theme().contentTheme;
  const ProductFormInitialData& initial = options.initialData;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  // One line, or a text area of minLines growing to maxLines.
  const auto field = [&](const char* key, const char* name, const QString& text, int minLines, int maxLines) {
    org_form::FieldOptions o;
    // One key serves twice: as it stands for the label, and translated for the hint.
    o.label = QString::fromLatin1(key);
    o.hint = tr_(o.label);
    o.minLines = minLines;
    o.maxLines = maxLines;
    auto* f = new FormTextField(theme, o);
    f->setObjectName(QString::fromLatin1(name));
    f->setText(text);
    column->addWidget(f);
    return f;
  };
  s->name = field("admin_product_name", "productName", initial.initialName, 1, 1);
  s->fullName = field("admin_product_full_name", "productFullName", initial.initialFullName, 2, 5);
  s->model = field("admin_product_model", "productModel", initial.initialModel, 1, 1);
  s->article = field("admin_product_article", "productArticle", initial.initialArticle, 1, 1);
  // A description is read and written as a few sentences: room for four lines before it grows.
  s->description =
      field("admin_product_description", "productDescription", initial.initialDescription, 4, 10);

  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_product_manufacturer")));
  s->manufacturerBox = filledBox("manufacturerBox");
  column->addWidget(s->manufacturerBox);
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_product_units_section")));
  s->unitBox = filledBox("unitBox");
  column->addWidget(s->unitBox);

  const std::optional<QString> copyLabel =
      s->onCopy ? std::optional<QString>(QStringLiteral("admin_product_copy")) : std::nullopt;
  const org_form::FormEnd end =
      org_form::addFormEnd(column, theme, copyLabel, QStringLiteral("productCopyButton"));
  s->copyButton = end.copy;
  s->buttons = end.buttons;
  // The first repaint waits until the boxes and buttons are stored in the state; it fills the
  // boxes and gives the buttons their actions.
  s->repaint();

  FormModalOptions frame;
  frame.title = tr_(s->edit ? QStringLiteral("admin_edit_product_title")
                            : QStringLiteral("admin_create_product_title"));
  frame.width = 480;
  frame.maxWidth = 640;
  frame.minHeight = 560;
  // Submitting from the keyboard uses the same function as the save button, so both pass the same
  // checks in doSubmit.
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), s->submit));
  s->name->edit()->setFocus();

  co_await runModalDialog(dialog);
  // Only the copy action sets pendingCopy, so a save or a cancel ends here. The callback runs
  // after the dialog has closed, so a form it opens does not stand on top of this one.
  if (s->pendingCopy && s->onCopy) {
    const ProductFormData data = *s->pendingCopy;
    const ProductCopyCallback onCopy = s->onCopy;
    onCopy(data);
  }
}
