/*
 * Builds the units page of a workspace and runs its create, edit, copy, import, export and delete
 * flows as coroutines. Buttons, row callbacks and menu entries start a flow through run; the flow
 * opens a dialog or file picker, hands the work to the controller and closes or reports by the
 * answer. Loading, selection and busy state are read from the controller, and its updates for the
 * table and toolbar ids lead back to a redraw. Screen, controller and dialogs can go while a flow
 * is suspended, so weak pointers are tested again after a wait before they are used.
 */
#include "view/apps/workspace/ws_unit_list_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/picked_file.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/utils/unit_json_file.h"
#include "helpers/widgets/catalogue/ws_copy_unit_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/list_screen_parts.h"
#include "view/apps/workspace/ws_stock_list_screen.h"
#include "view/apps/workspace/ws_units_table_box.h"
#include "view/layouts/layout.h"

namespace {

// Goes with every error shown by showFailure, so a failed batch fetch, file save and file read
// share this one message key.
const QString kFailedKey = QStringLiteral("root.units_list.failed");

const QByteArray kCopyGlyph = QByteArrayLiteral(
    "<rect x='8' y='8' width='12' height='12' rx='2'/><path d='M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 "
    "0 0 2 2h2'/>");

// Sets no icon: the toolbar and refresh icons depend on the palette, and two of them on the
// enabled state, so rebuildToolbar draws them. The button has no parent until a layout or header
// takes it.
QToolButton* iconButton(const QString& name, const QString& tooltipKey) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(36, 36);
  button->setCursor(Qt::PointingHandCursor);
  setTranslatedToolTip(button, tooltipKey);
  return button;
}

// Runs a controller operation for a dialog's callback: false when the controller has gone or the work
// stopped.
QCoro::Task<bool> answerOf(QCoro::Task<bool> operation) {
  // A failure, a missing value and an operation that itself answers false all end as false. The
  // error is not passed on, so a caller can tell success from the rest but not why it was refused.
  auto run = attempt(std::move(operation));
  const Attempt<bool> outcome = co_await std::move(run);
  co_return !outcome.failed() && outcome.value.value_or(false);
}

// The callback holds the controller weakly because a dialog may call it after the controller has
// gone; the answer is then false. The lambda only returns a task and is no coroutine itself, so
// its captures are not needed once it has returned.
UnitSaveCallback createThrough(QPointer<WsUnitListController> controller) {
  return [controller](QWidget*, QString name, UnitData data) -> QCoro::Task<bool> {
    if (!controller) return falseTask();
    return answerOf(controller->createUnit(std::move(name), std::move(data)));
  };
}

// Gives the edit dialog the type it takes. The values are matched by position, so their order must
// follow the fields of Unit.
Unit asUnit(const WsUnit& unit) {
  return Unit{unit.id, unit.name, unit.units, unit.createdAt, unit.updatedAt};
}

// The prefix is translated and is added every time: if it reads "Copy", "Box" becomes "Copy Box",
// and a copy of that becomes "Copy Copy Box".
QString copyName(const QString& name) {
  return tr_(QStringLiteral("admin_unit_copy_prefix")) + QLatin1Char(' ') + name;
}

void showFailure(std::exception_ptr error) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), kFailedKey);
}

// Keeps name and unit data in the given order; ids and timestamps stay out of the exported file.
QList<unit_json::NamedUnit> namedUnits(const QList<WsUnit>& units) {
  QList<unit_json::NamedUnit> named;
  for (const WsUnit& unit : units) named.append({unit.name, unit.units});
  return named;
}

}  // namespace

WsUnitListScreen::WsUnitListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wsUnitListScreen"));
  auto* controller = new WsUnitListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, WsUnitListController::tag);
  // The page starts with no top bar actions, and the destructor clears them again on the way out.
  TopBarActionsController::actionsCtrl().clearActions();

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The header with its refresh button.
  _refresh = iconButton(QStringLiteral("wsUnitsRefreshButton"), QStringLiteral("refresh"));
  // The enabled state of the button is only as fresh as the last toolbar redraw, so the click
  // tests loading and busy units once more before it starts another load.
  connect(_refresh, &QToolButton::clicked, this, [controller = _controller] {
    if (controller && !controller->isLoading && !controller->hasBusyUnits())
      controller->launch(controller->loadUnits());
  });
  auto* header = new AppPageHeader(QStringLiteral("admin_units"), _refresh);
  header->setObjectName(QStringLiteral("wsUnitsHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The toolbar of the checked units.
  auto* toolbar = new QWidget;
  toolbar->setObjectName(QStringLiteral("wsUnitsToolbar"));
  auto* toolbarRow = new QHBoxLayout(toolbar);
  toolbarRow->setContentsMargins(0, 0, 0, 0);
  toolbarRow->setSpacing(0);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 600;
  _selected = new MyText(QString(), MyTextType::bodySmall, selectedOptions);
  _selected->setObjectName(QStringLiteral("wsUnitsSelectedCount"));
  toolbarRow->addWidget(_selected, 0, Qt::AlignVCenter);
  toolbarRow->addSpacing(12);
  _exportSelected = iconButton(QStringLiteral("wsUnitsExportSelectedButton"),
                               QStringLiteral("admin_unit_save_selected_to_file"));
  connect(_exportSelected, &QToolButton::clicked, this,
          [this] { run(exportSelected(), QStringLiteral("units export")); });
  toolbarRow->addWidget(_exportSelected);
  _deleteSelected =
      iconButton(QStringLiteral("wsUnitsDeleteSelectedButton"), QStringLiteral("admin_bulk_delete"));
  connect(_deleteSelected, &QToolButton::clicked, this, [this] { confirmDeleteSelected(); });
  toolbarRow->addWidget(_deleteSelected);
  toolbarRow->addStretch(1);
  column->addWidget(toolbar);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The table.
  const QPointer<WsUnitListScreen> self(this);
  WsUnitsTableActions actions;
  actions.onEdit = [self](const WsUnit& unit) {
    // editUnit and exportUnit take the unit by value, so the coroutine works on its own copy even
    // if the table replaces its rows in the meantime.
    if (self) self->run(self->editUnit(unit), QStringLiteral("unit edit"));
  };
  actions.onSaveToFile = [self](const WsUnit& unit) {
    if (self) self->run(self->exportUnit(unit), QStringLiteral("unit export"));
  };
  actions.onDelete = [self](const WsUnit& unit) {
    if (self) self->confirmDeleteUnit(unit);
  };
  _table = new WsUnitsTableBox(controller, std::move(actions));
  column->addWidget(_table, 1);
  column->addWidget(new list_screen::SpaceBelowTable(list_screen::kButtonLifted));

  // 4. The floating add button: from a file, a copy of a global unit, by hand.
  QList<FabMenuEntry> entries{
      {QStringLiteral("wsUnitFabFile"), QStringLiteral("admin_unit_add_from_file"), stroke_glyph::kFile, 0.2,
       1.0, 3,
       [self] {
         if (self) self->run(self->importFromFile(), QStringLiteral("units import"));
       }},
      {QStringLiteral("wsUnitFabCopy"), QStringLiteral("admin_unit_copy"), kCopyGlyph, 0.1, 0.8, 2,
       [self] {
         if (self) self->run(self->copyFromGlobal(), QStringLiteral("unit copy"));
       }},
      {QStringLiteral("wsUnitFabManual"), QStringLiteral("admin_unit_add_manual"), catalogue_buttons::kEdit,
       0.0, 0.6, 1,
       [self] {
         if (self) self->run(self->createByHand(), QStringLiteral("unit create"));
       }},
  };
  FabMenuStyle style;
  // The frame keeps 16 px from its corner; the button sits 44 px from the right and 56 from the bottom.
  style.outerMargins = QMargins(0, 0, list_screen::kFloatingRightInset, list_screen::kFloatingBottomInset);
  _fab = new FabMenu(std::move(entries), style);
  _fab->setObjectName(QStringLiteral("wsUnitsFab"));

  // Separate ids let the rows and the toolbar be redrawn independently: exportSelected, for one,
  // names just the table id in its own update.
  controller->subscribe(_table, WsUnitListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(toolbar, WsUnitListController::toolbarId, [this] { rebuildToolbar(); });
  // The first draw gives the buttons their icons and the count its text. It must follow the
  // creation of the buttons, the label and the floating menu, since it uses them all.
  rebuildToolbar();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, _fab, false, this));
  recomputeMetrics();
}

WsUnitListScreen::~WsUnitListScreen() {
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

// The flows of this screen start here, with the screen as context and `what` as label. Reloading
// is the exception: it is launched on the controller.
void WsUnitListScreen::run(QCoro::Task<> task, const QString& what) {
  launchIn(this, std::move(task), what);
}

// Derives everything from the controller's current state. With 3 units checked and none busy,
// export and delete are on and the count ends in " - 3"; one busy unit turns off both of them and
// refresh. Loading alone turns off refresh only.
void WsUnitListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool busy = _controller->hasBusyUnits();
  _refresh->setEnabled(!_controller->isLoading && !busy);
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") +
                     QString::number(_controller->selectedUnitsCount()));
  const bool enabled = _controller->hasSelectedUnits() && !busy;
  // The icon colour is part of the drawn icon, so each change of state needs a new one. Disabled
  // icons use the text colour at alpha 60 of 255, about a quarter opaque.
  QColor disabled = palette().color(QPalette::WindowText);
  disabled.setAlpha(60);
  _exportSelected->setEnabled(enabled);
  _exportSelected->setIcon(strokeIcon(catalogue_buttons::kSave, enabled ? palette::kAmber700 : disabled, 18));
  _deleteSelected->setEnabled(enabled);
  _deleteSelected->setIcon(strokeIcon(catalogue_buttons::kDelete, enabled ? palette::kRed600 : disabled, 18));
  _fab->setSubmitting(_controller->isCreateUnitSubmitting());
}

void WsUnitListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeMetrics();
}

// The side gap follows the width of the top-level window, not of this widget. An unchanged gap
// returns early, so most steps of a resize within one gutter size do not touch the layout margins.
void WsUnitListScreen::recomputeMetrics() {
  const QWidget* host = window();
  const int gap = ws_stock_screen::gutterForWidth(host ? host->width() : width());
  if (gap == _pageGap) return;
  _pageGap = gap;
  _page->layout()->setContentsMargins(gap, 0, gap, 0);
}

// Shared by creating by hand, copying from the edit dialog and copying a global unit. No name
// means the caller offers none; the copying flows pass a prefixed name and prefilled fields.
// Saving always goes through createThrough, so it makes a new unit.
QCoro::Task<> WsUnitListScreen::openCreateDialog(std::optional<QString> name,
                                                 UnitCreateDialogOptions options) {
  auto dialog = showUnitCreateDialog(this, std::move(name), createThrough(_controller), std::move(options));
  co_await std::move(dialog);
}

QCoro::Task<> WsUnitListScreen::createByHand() {
  return openCreateDialog(std::nullopt, {});
}

QCoro::Task<> WsUnitListScreen::editUnit(WsUnit unit) {
  const QPointer<WsUnitListController> controller = _controller;
  const QPointer<WsUnitListScreen> self(this);
  // Only the id is captured for saving; the name and data come from the dialog when it calls back.
  const qint64 id = unit.id;
  // The dialog's own widget is not used: the row's id says which unit is saved.
  UnitSaveCallback onSave = [controller, id](QWidget*, QString name, UnitData data) -> QCoro::Task<bool> {
    if (!controller) return falseTask();
    return answerOf(controller->updateUnit(id, std::move(name), std::move(data)));
  };
  UnitEditDialogOptions options;
  // The copy is built from the values the dialog hands over, not from the stored `unit`. It is
  // started as a flow of its own, so this callback returns without waiting for the create dialog.
  options.onCopy = [self](QString name, QString baseName, QString baseFullName, QString precision,
                          QList<AdditionalUnitEntry> additional) {
    if (!self) return;
    UnitCreateDialogOptions prefill;
    prefill.initialBaseName = baseName;
    prefill.initialBaseFullName = baseFullName;
    prefill.initialPrecision = precision;
    prefill.initialAdditional = additional;
    self->run(self->openCreateDialog(copyName(name), prefill), QStringLiteral("unit copy"));
  };
  auto dialog = showUnitEditDialog(this, onSave, asUnit(unit), options);
  co_await std::move(dialog);
}

// Runs two dialogs in turn: one to pick a global unit, then the create dialog prefilled from it.
// Closing the first without a pick ends the flow.
QCoro::Task<> WsUnitListScreen::copyFromGlobal() {
  const QPointer<WsUnitListController> controller = _controller;
  const QPointer<WsUnitListScreen> self(this);
  UnitPageFetch fetch = [controller](int page, int limit,
                                     std::optional<QString> search) -> QCoro::Task<PaginatedUnits> {
    // A page of units has no false to answer with, so a vanished controller is told by an
    // exception. The lambda is no coroutine, so it is thrown at the call itself, before any task
    // exists.
    if (!controller) throw ControllerClosed();
    return controller->listGlobalUnits(page, limit, std::move(search));
  };
  // Shared between the callback, which writes the choice, and this coroutine, which reads it after
  // the dialog has closed. It stays empty when nothing is picked.
  auto picked = std::make_shared<std::optional<Unit>>();
  UnitPickedCallback onSelect = [picked](AppModalDialog* dialog, const Unit& unit) {
    *picked = unit;
    // Rejecting merely closes the dialog; the choice is carried by `picked`, not by the dialog's
    // result.
    dialog->reject();
  };
  auto dialog = showWsCopyUnitDialog(this, fetch, onSelect, tr_(QStringLiteral("admin_unit_copy")));
  co_await std::move(dialog);
  if (!self || !*picked) co_return;
  const Unit unit = **picked;
  UnitCreateDialogOptions prefill;
  prefill.initialBaseName = unit.units.base.name;
  prefill.initialBaseFullName = unit.units.base.fullName;
  // The prefill takes the precision as text, so 2 is passed as "2".
  prefill.initialPrecision = QString::number(unit.units.precision);
  QList<AdditionalUnitEntry> rows;
  // The map key is dropped: a row is made from the name, full name and factor to the base alone.
  for (const auto& [key, item] : unit.units.additional)
    rows.append(AdditionalUnitEntry::fromValues(item.name, item.fullName, item.toBase));
  prefill.initialAdditional = rows;
  auto create = openCreateDialog(copyName(unit.name), prefill);
  co_await std::move(create);
}

// Writes the unit it was given without asking the controller for it again. A save that answers
// false passes silently; only an error is shown. Nothing of the screen is used after the wait, so
// no check of it is needed there.
QCoro::Task<> WsUnitListScreen::exportUnit(WsUnit unit) {
  const QByteArray bytes = unit_json::encodeOne({unit.name, unit.units});
  SaveFileRequest request{tr_(QStringLiteral("admin_unit_save_to_file")),
                          unit_json::fileNameFor(unit.name),
                          {QStringLiteral("application/json")}};
  auto save = attempt(saveBytesWithDialog(this, std::move(request), bytes));
  const Attempt<bool> saved = co_await std::move(save);
  if (saved.failed()) showFailure(saved.error);
}

QCoro::Task<> WsUnitListScreen::exportSelected() {
  const QPointer<WsUnitListScreen> self(this);
  const QPointer<WsUnitListController> controller = _controller;
  if (!controller || !controller->hasSelectedUnits()) co_return;
  // The selection is passed as ids, so the units themselves are fetched before they can be
  // encoded.
  auto fetch = attempt(controller->getUnitBatch(controller->selectedUnitIds()));
  const Attempt<QList<WsUnit>> units = co_await std::move(fetch);
  // The screen is needed next as parent of the save dialog and the controller afterwards to clear
  // the checks, so the flow stops if either has gone.
  if (!self || !controller) co_return;
  if (units.failed()) {
    // Returning here leaves the selection as it was, unlike a failed save further down, which
    // still clears it.
    showFailure(units.error);
    co_return;
  }
  const QByteArray bytes = unit_json::encodeMany(namedUnits(*units.value));
  SaveFileRequest request{tr_(QStringLiteral("admin_unit_save_selected_to_file")),
                          unit_json::kManyFileName,
                          {QStringLiteral("application/json")}};
  auto save = attempt(saveBytesWithDialog(this, std::move(request), bytes));
  const Attempt<bool> saved = co_await std::move(save);
  if (saved.failed()) showFailure(saved.error);
  // Saved or not, the checks go, and the rows are shown unchecked.
  if (!controller) co_return;
  controller->clearSelection();
  // Must be set before the update, so that the table rebuild it triggers already finds the
  // request.
  controller->rowSyncRequested = true;
  controller->update({WsUnitListController::tableId});
}

QCoro::Task<> WsUnitListScreen::importFromFile() {
  const QPointer<WsUnitListScreen> self(this);
  const OpenFileRequest request{.title = tr_(QStringLiteral("admin_unit_add_from_file")),
                                .nameFilter = QStringLiteral("JSON (*.json)")};
  auto open = FileDialogs::shared()->openFile(this, request);
  const std::shared_ptr<PickedFile> file = co_await std::move(open);
  // No file means that nothing was picked, and the flow ends without a message.
  if (!self || !file) co_return;
  auto read = attempt(readPlatformFileBytes(file, kPickedFileMaxBytes));
  const Attempt<std::optional<QByteArray>> bytes = co_await std::move(read);
  if (!self || !_controller) co_return;
  if (bytes.failed()) {
    showFailure(bytes.error);
    co_return;
  }
  // Missing or empty content ends the flow quietly; the invalid file message below is for content
  // that is there but cannot be imported.
  if (!*bytes.value || (*bytes.value)->isEmpty()) co_return;
  const QByteArray content = **bytes.value;
  if (!unit_json::isImportable(content)) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_unit_invalid_json")));
    co_return;
  }
  // The answer is not used. Wrapping the import in answerOf keeps an exception from leaving this
  // flow.
  auto import = answerOf(_controller->importUnitsFromFile(content));
  co_await std::move(import);
}

void WsUnitListScreen::confirmDeleteUnit(const WsUnit& unit) {
  const QPointer<WsUnitListController> controller = _controller;
  if (!controller) return;
  const QPointer<WsUnitListScreen> self(this);
  // This lambda is a coroutine, and its captures live in the lambda object, not in the coroutine's
  // frame. That object has to stay alive until the deletion has finished.
  auto onConfirm = [controller, self, unit](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    // A second confirmation while this unit is already being worked on does nothing.
    if (!controller || controller->isUnitBusy(unit.id)) co_return;
    auto removal = answerOf(controller->deleteUnit(unit));
    const bool done = co_await std::move(removal);
    // The dialog closes only after a successful deletion; otherwise it stays open. It may also
    // have been closed during the wait, hence the guard.
    if (done && self && guard) guard->accept();
  };
  const QString message =
      unit.name + QStringLiteral("\n\n") + tr_(QStringLiteral("admin_delete_unit_warning"));
  const qint64 id = unit.id;
  // The busy test is passed as a function, so the dialog can ask again while it is open. It looks
  // at this one unit, so work on other rows does not count.
  auto confirm = showReactiveDeleteConfirmDialog(
      this, controller, [controller, id] { return controller && controller->isUnitBusy(id); }, onConfirm,
      tr_(QStringLiteral("admin_delete_unit_title")), message, std::nullopt, WsUnitListController::dialogsId);
  run(std::move(confirm), QStringLiteral("unit delete"));
}

// Does not open the dialog when nothing is checked or any unit is busy. Unlike the deletion of one
// unit, the busy test covers all units, and the message names none of them.
void WsUnitListScreen::confirmDeleteSelected() {
  const QPointer<WsUnitListController> controller = _controller;
  if (!controller || !controller->hasSelectedUnits() || controller->hasBusyUnits()) return;
  const QPointer<WsUnitListScreen> self(this);
  auto onConfirm = [controller, self](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    // Selection and busy state can change while the dialog is open, so the conditions for opening
    // it are tested again at confirmation.
    if (!controller || !controller->hasSelectedUnits() || controller->hasBusyUnits()) co_return;
    auto removal = attempt(controller->deleteSelectedUnits());
    co_await std::move(removal);
    // Whatever the outcome: the controller has told it.
    if (self && guard) guard->accept();
  };
  auto confirm = showReactiveDeleteConfirmDialog(
      this, controller, [controller] { return controller && controller->hasBusyUnits(); }, onConfirm,
      tr_(QStringLiteral("admin_bulk_delete")), tr_(QStringLiteral("admin_delete_unit_warning")),
      std::nullopt, WsUnitListController::dialogsId);
  run(std::move(confirm), QStringLiteral("units delete"));
}
