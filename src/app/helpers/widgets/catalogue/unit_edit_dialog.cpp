/*
 * Runs one modal form that serves both creating and editing a unit of measure. The two public
 * functions only translate their arguments into a configuration; a common coroutine builds the
 * widgets around a shared state and waits for the dialog to close. That coroutine owns the state,
 * while button handlers hold weak references and so do nothing once it is gone. The base fields
 * are read from their widgets, but the additional rows keep their text in controllers, because
 * their widgets are thrown away and rebuilt whenever a row is added or removed. A save closes the
 * dialog only on success, and a copy is carried out after the close.
 */
#include "helpers/widgets/catalogue/unit_edit_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"

// Writes through the controllers the new entry holds. Copying an entry copies the pointers, so
// both copies then share the same text; build a new entry here when the texts must be independent.
AdditionalUnitEntry AdditionalUnitEntry::fromValues(const QString& name, const QString& fullName,
                                                    const QString& toBase, bool readOnly) {
  AdditionalUnitEntry entry;
  entry.nameController->text = name;
  entry.fullNameController->text = fullName;
  entry.toBaseController->text = toBase;
  entry.readOnly = readOnly;
  return entry;
}

namespace {

using org_form::FormTextField;

// What differs between the two dialogs. The defaults describe the create case: all fields editable
// and no copy action.
struct UnitDialogConfig {
  bool edit = false;
  QString name;
  QString baseName;
  QString baseFullName;
  QString precision;
  QList<AdditionalUnitEntry> rows;
  bool nameReadOnly = false;
  bool baseReadOnly = false;
  bool rowsHonourReadOnly = false;  // only the edit dialog keeps read-only rows
  UnitSaveCallback onSave;
  UnitCopyCallback onCopy;
};

// Everything the handlers share while the dialog is up. The widget pointers turn null when the
// dialog is destroyed. The save and copy functions stored here must capture the state weakly,
// since a strong capture would make it own itself and never be freed.
struct UnitDialogState {
  UnitDialogConfig config;
  QPointer<AppModalDialog> dialog;
  bool saving = false;
  QPointer<FormTextField> name;
  QPointer<FormTextField> baseName;
  QPointer<FormTextField> baseFullName;
  QPointer<FormTextField> precision;
  QPointer<QWidget> rowsBox;
  QPointer<org_form::SaveCancelButtons> buttons;
  QPointer<FormTextActionButton> copyButton;
  std::function<void()> save;
  std::function<void()> copy;
  // Set by the copy button: handed to onCopy once the dialog has closed.
  std::function<void()> pendingCopy;

  // Brings the buttons in line with the saving flag; call it after each change of that flag.
  // During a save the copy button gets an empty action.
  void repaint() {
    if (buttons) buttons->setForDialog(dialog, save, saving);
    if (copyButton) copyButton->setOnPressed(saving ? std::function<void()>() : copy);
  }

  void rebuildRows(const std::shared_ptr<UnitDialogState>& self);
};

// A row field with a hint but no label. Each edit is written to the controller, which the
// connection keeps alive, so the text outlives this widget when the rows are rebuilt.
FormTextField* bareField(const ContentTheme& theme, const char* hintKey, const QString& name,
                         const std::shared_ptr<TextInputController>& controller, bool readOnly) {
  org_form::FieldOptions o;
  o.hint = tr_(QString::fromLatin1(hintKey));
  o.readOnly = readOnly;
  auto* field = new FormTextField(theme, o);
  field->setObjectName(name);
  field->setText(controller->text);
  QObject::connect(field, &FormTextField::textChanged, field,
                   [controller](const QString& text) { controller->text = text; });
  return field;
}

// Discards all row widgets and builds them again from the configured rows. Typed text survives
// because it is in the controllers, not in the widgets. The self argument must be the pointer that
// owns this state; the remove handlers get a weak reference made from it.
void UnitDialogState::rebuildRows(const std::shared_ptr<UnitDialogState>& self) {
  if (!rowsBox) return;
  const ContentTheme theme = AdminTheme::theme().contentTheme;
  auto* layout = rowsBox->layout();
  // Taking an item out of the layout passes its ownership here, and deleting the item does not
  // delete its widget, so the two are disposed of separately.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // Later: the remove button that asked for this may be inside it.
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  const std::weak_ptr<UnitDialogState> weak = self;
  for (int i = 0; i < config.rows.size(); ++i) {
    const AdditionalUnitEntry& entry = config.rows.at(i);
    // A read-only mark on an entry counts only when the configuration honours it; in the create
    // dialog such a row is still editable and removable.
    const bool readOnly = config.rowsHonourReadOnly && entry.readOnly;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("unitRow"));
    box->setStyleSheet(QStringLiteral("#unitRow{border:1px solid rgba(127,127,127,0.3);border-radius:8px;}"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(8);
    auto* names = new QHBoxLayout;
    names->setSpacing(8);
    names->addWidget(bareField(theme, "admin_unit_base_name", QStringLiteral("unitRowName"),
                               entry.nameController, readOnly));
    names->addWidget(bareField(theme, "admin_unit_base_full_name", QStringLiteral("unitRowFullName"),
                               entry.fullNameController, readOnly));
    fields->addLayout(names);
    fields->addWidget(bareField(theme, "admin_unit_base_to_base", QStringLiteral("unitRowToBase"),
                                entry.toBaseController, readOnly));
    row->addLayout(fields, 1);
    if (!readOnly) {
      auto* remove = new QToolButton;
      remove->setObjectName(QStringLiteral("unitRowRemove"));
      remove->setText(QStringLiteral("✕"));
      remove->setToolTip(tr_(QStringLiteral("admin_unit_remove_additional")));
      remove->setAutoRaise(true);
      remove->setStyleSheet(QStringLiteral("color:%1;").arg(formDestructiveColor().name()));
      // The row is found by its controllers, not its index: earlier rows may have gone meanwhile.
      const auto key = entry.nameController;
      QObject::connect(remove, &QToolButton::clicked, remove, [weak, key] {
        auto state = weak.lock();
        if (!state) return;
        for (int j = 0; j < state->config.rows.size(); ++j) {
          if (state->config.rows.at(j).nameController == key) {
            state->config.rows.removeAt(j);
            break;
          }
        }
        state->rebuildRows(state);
      });
      row->addWidget(remove, 0, Qt::AlignTop);
    }
    layout->addWidget(box);
  }
}

// Reads the form into the data to save, so the dialog's fields must still exist. Rows whose name
// is blank after trimming are dropped, even if their other fields are filled in.
UnitData collectData(const UnitDialogState& s) {
  UnitData data;
  for (const AdditionalUnitEntry& entry : s.config.rows) {
    const QString name = entry.nameController->text.trimmed();
    if (name.isEmpty()) continue;
    // A repeated name keeps the first row's position and takes the last row's values.
    data.additional.insert(name, UnitItem{name, entry.fullNameController->text.trimmed(),
                                          entry.toBaseController->text.trimmed()});
  }
  // The base unit's factor to itself is fixed at 1; the form has no field for it.
  data.base = UnitItem{s.baseName->text().trimmed(), s.baseFullName->text().trimmed(), QStringLiteral("1")};
  bool ok = false;
  const qint64 precision = s.precision->text().trimmed().toLongLong(&ok);
  // Text that is not a number, including an empty field, gives 3, the same value the create dialog
  // starts with; " 2 " is trimmed and gives 2.
  data.precision = ok ? precision : 3;
  return data;
}

// Checks the names, calls the save callback and closes the dialog if it answers true. The state is
// taken by value as a strong pointer, so it lives through the wait even if the dialog's own
// coroutine has finished.
QCoro::Task<> doSave(std::shared_ptr<UnitDialogState> s) {
  if (s->saving || !s->dialog) co_return;
  const QString name = s->name->text().trimmed();
  const QString baseName = s->baseName->text().trimmed();
  // The base name is always required. An empty unit name is refused only when the user could have
  // filled it in.
  if (baseName.isEmpty() || (name.isEmpty() && !s->config.nameReadOnly)) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_unit_name_required")));
    co_return;
  }
  // Set before the wait, so a second submit during the save returns at the top of this function.
  s->saving = true;
  s->repaint();
  const UnitData data = collectData(*s);
  auto onSave = s->config.onSave;
  QWidget* context = s->dialog;
  std::function<QCoro::Task<bool>()> call = [onSave, context, name, data] {
    return onSave(context, name, data);
  };
  const bool saved = co_await org_form::answerOf(call, "unit save");
  // The dialog can be destroyed during the save; its buttons and accept must not be touched then.
  if (!s->dialog) co_return;
  s->saving = false;
  s->repaint();
  if (saved) s->dialog->accept();
}

// Takes a snapshot of the form for the copy callback and closes the dialog. Unlike a save, it
// checks no names, keeps rows with blank names and passes the precision on as text.
void doCopy(const std::shared_ptr<UnitDialogState>& s) {
  if (s->saving || !s->dialog || !s->config.onCopy) return;
  QList<AdditionalUnitEntry> rows;
  for (const AdditionalUnitEntry& entry : s->config.rows) {
    // New entries rather than copies of the existing ones, so the snapshot does not share
    // controllers with this form.
    rows.append(AdditionalUnitEntry::fromValues(entry.nameController->text.trimmed(),
                                                entry.fullNameController->text.trimmed(),
                                                entry.toBaseController->text.trimmed()));
  }
  const UnitCopyCallback onCopy = s->config.onCopy;
  const QString name = s->name->text().trimmed();
  const QString baseName = s->baseName->text().trimmed();
  const QString baseFullName = s->baseFullName->text().trimmed();
  const QString precision = s->precision->text().trimmed();
  // Holds values only, because the fields may no longer exist when it is called.
  s->pendingCopy = [onCopy, name, baseName, baseFullName, precision, rows] {
    onCopy(name, baseName, baseFullName, precision, rows);
  };
  // Ends the modal wait in the dialog's coroutine, which then finds the pending copy and runs it.
  s->dialog->reject();
}

// Builds the form, waits for it to close and then runs a requested copy. The local pointer is the
// lasting owner of the state: once this coroutine ends, only a save still under way can keep it
// alive.
QCoro::Task<> runUnitDialog(QWidget* parent, UnitDialogConfig config) {
  auto s = std::make_shared<UnitDialogState>();
  s->config = std::move(config);
  const UnitDialogConfig& c = s->config;
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(c.edit ? QStringLiteral("unitEditDialog") : QStringLiteral("unitCreateDialog"));
  s->dialog = dialog;
  const std::weak_ptr<UnitDialogState> weak = s;
  s->save = [weak] {
    // The save task is not awaited here; it continues on its own after the handler returns.
    if (auto state = weak.lock()) doSave(state);
  };
  s->copy = [weak] {
    if (auto state = weak.lock()) doCopy(state);
  };

  const ContentTheme theme = AdminTheme::theme().contentTheme;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);
  const auto field = [&](const char* key, const QString& name, const QString& text, bool readOnly) {
    org_form::FieldOptions o;
    o.label = QString::fromLatin1(key);
    o.hint = tr_(o.label);
    o.readOnly = readOnly;
    auto* f = new FormTextField(theme, o);
    f->setObjectName(name);
    f->setText(text);
    return f;
  };
  s->name = field("admin_unit_name", QStringLiteral("unitName"), c.name, c.nameReadOnly);
  column->addWidget(s->name);
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_unit_base")));
  s->baseName = field("admin_unit_base_name", QStringLiteral("unitBaseName"), c.baseName, c.baseReadOnly);
  column->addWidget(s->baseName);
  s->baseFullName =
      field("admin_unit_base_full_name", QStringLiteral("unitBaseFullName"), c.baseFullName, c.baseReadOnly);
  column->addWidget(s->baseFullName);
  s->precision = field("admin_unit_precision", QStringLiteral("unitPrecision"), c.precision, c.baseReadOnly);
  s->precision->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
  // The input hint only steers input methods such as on-screen keyboards, so the filter is needed
  // for what is typed on a physical one.
  org_form::attachDigitsFilter(s->precision->edit(), INT_MAX);
  column->addWidget(s->precision);
  column->addWidget(org_form::buildSectionHeader(theme, QStringLiteral("admin_unit_additional")));
  auto* rowsBox = new QWidget;
  rowsBox->setObjectName(QStringLiteral("unitRows"));
  auto* rowsLayout = new QVBoxLayout(rowsBox);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(8);
  // Must be set, with its layout in place, before the rows are built: the rebuild returns at once
  // without a box.
  s->rowsBox = rowsBox;
  s->rebuildRows(s);
  column->addWidget(rowsBox);

  // The add button is there whatever is read-only: a unit can always be extended.
  auto* add = new QToolButton;
  add->setObjectName(QStringLiteral("unitAddRowButton"));
  add->setText(QStringLiteral("＋"));
  add->setToolTip(tr_(QStringLiteral("admin_unit_add_additional")));
  add->setAutoRaise(true);
  add->setStyleSheet(QStringLiteral("color:%1;font-size:18px;").arg(AppTheme::primaryColor().name()));
  QObject::connect(add, &QToolButton::clicked, add, [weak] {
    auto state = weak.lock();
    if (!state) return;
    // A row left without a name does no harm to the result, as it is skipped when the data is
    // collected.
    state->config.rows.append(AdditionalUnitEntry());
    state->rebuildRows(state);
  });
  column->addWidget(add, 0, Qt::AlignRight);

  // The copy button is offered only when editing and only if the caller supplied a copy callback.
  const std::optional<QString> copyLabel =
      c.edit && c.onCopy ? std::optional<QString>(QStringLiteral("admin_unit_copy")) : std::nullopt;
  const org_form::FormEnd end =
      org_form::addFormEnd(column, theme, copyLabel, QStringLiteral("unitCopyButton"));
  s->copyButton = end.copy;
  s->buttons = end.buttons;
  // The first call gives the buttons their actions, so it has to follow the assignment of the
  // button pointers.
  s->repaint();

  FormModalOptions frame;
  frame.title =
      tr_(c.edit ? QStringLiteral("admin_edit_unit_title") : QStringLiteral("admin_create_unit_title"));
  frame.width = c.edit ? 520 : 480;
  frame.maxWidth = 640;
  frame.minHeight = c.edit ? 480 : 460;
  dialog->setContent(new FormSubmitScope(new FormModalTemplate(body, frame), s->save));
  // Focus goes to the first field that can be typed in: the unit name, else the base name. With
  // both locked, no field is focused here.
  FormTextField* first = !c.nameReadOnly ? s->name.data() : (!c.baseReadOnly ? s->baseName.data() : nullptr);
  if (first) first->edit()->setFocus();

  co_await runModalDialog(dialog);
  if (s->pendingCopy) {
    // Moved out of the state before the call, so the request is used up and cannot run twice.
    const auto copy = std::move(s->pendingCopy);
    copy();
  }
}

}  // namespace

// Opens the form on an existing unit. The options decide separately whether the name, the base
// with its precision, and the existing additional units are locked; with all three locked the unit
// can still gain new rows.
QCoro::Task<> showUnitEditDialog(QWidget* parent, UnitSaveCallback onSave, Unit unit,
                                 UnitEditDialogOptions options) {
  UnitDialogConfig config;
  config.edit = true;
  config.name = unit.name;
  config.baseName = unit.units.base.name;
  config.baseFullName = unit.units.base.fullName;
  config.precision = QString::number(unit.units.precision);
  // The stored keys are not carried into the form. Saving keys the rows by their trimmed names
  // again, so renaming "box" to "crate" yields an entry "crate" and no "box".
  for (const auto& [key, item] : unit.units.additional) {
    config.rows.append(
        AdditionalUnitEntry::fromValues(item.name, item.fullName, item.toBase, options.additionalReadOnly));
  }
  config.nameReadOnly = options.nameReadOnly;
  config.baseReadOnly = options.baseReadOnly;
  config.rowsHonourReadOnly = true;
  config.onSave = std::move(onSave);
  config.onCopy = std::move(options.onCopy);
  co_await runUnitDialog(parent, std::move(config));
}

// Opens the form for a new unit, filled with whatever initial values are given. Only the unit name
// can be locked here; the base fields and all rows stay editable.
QCoro::Task<> showUnitCreateDialog(QWidget* parent, std::optional<QString> initialName,
                                   UnitSaveCallback onCreate, UnitCreateDialogOptions options) {
  UnitDialogConfig config;
  config.name = initialName.value_or(QString());
  config.baseName = options.initialBaseName.value_or(QString());
  config.baseFullName = options.initialBaseFullName.value_or(QString());
  config.precision = options.initialPrecision.value_or(QStringLiteral("3"));
  // These entries come with the controllers they already hold, so edits in the form write to those
  // same controllers.
  config.rows = options.initialAdditional.value_or(QList<AdditionalUnitEntry>());
  config.nameReadOnly = options.nameReadOnly;
  config.onSave = std::move(onCreate);
  co_await runUnitDialog(parent, std::move(config));
}
