/*
 * Builds the units page from a UnitListController, a frame, a table and an add menu, and ties them
 * to the create, edit, delete, save and import flows. The constructor registers the controller,
 * builds the widgets and binds them to the frame last. Saving and importing are free coroutines
 * that hold the screen and, where they need it, the controller as QPointers, and test the
 * controller again after a wait before using it, since it may be destroyed while a dialog is open.
 * Saving writes units as JSON; importing passes a picked JSON file to the controller.
 */
#include "view/apps/admin/unit_list_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "core/dev_log.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/utils/unit_json_file.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/admin/admin_units_table_box.h"
#include "view/apps/list_screen_parts.h"

namespace {

using ScreenPtr = QPointer<UnitListScreen>;

const QByteArray kSaveGlyph = "<path d='M5 4h11l3 3v13H5zM8 4v5h7V4M8 20v-6h8v6'/>";

// The unit may have become busy while the confirmation was open, so this is tested again just
// before the delete; false means nothing was deleted.
QCoro::Task<bool> deleteOne(QPointer<UnitListController> c, Unit unit) {
  if (!c || c->isUnitBusy(unit.id)) co_return false;
  co_return co_await c->deleteUnit(std::move(unit));
}

QCoro::Task<> saveOne(ScreenPtr screen, Unit unit) {
  // Only the name and the unit data go into the file, not the id.
  const QByteArray bytes = unit_json::encodeOne({unit.name, unit.units});
  auto save = saveBytesWithDialog(screen, unit_json::fileNameFor(unit.name), bytes);
  // attempt turns an exception into a value, so a failed save ends in the log below and does not
  // leave this coroutine.
  const Attempt<bool> saved = co_await attempt(std::move(save));
  // Saving one unit tells nothing, neither on success nor on failure.
  if (saved.failed()) qCInfo(lcCatalogues) << "saving the unit file failed";
}

QCoro::Task<> saveSelection(ScreenPtr screen, QPointer<UnitListController> c) {
  if (!c) co_return;
  // The ids are read once, before the first wait, so a selection changed during the request does
  // not alter what is saved.
  const QList<qint64> ids = c->selectedUnitIds();
  if (ids.isEmpty()) co_return;
  // Carries an exception out of the handler, so that fetching, encoding and writing share one
  // error report.
  std::exception_ptr failure;
  try {
    auto batch = c->getUnitBatch(ids);
    const QList<Unit> units = co_await std::move(batch);
    QList<unit_json::NamedUnit> named;
    for (const Unit& unit : units) named.append({unit.name, unit.units});
    const QByteArray bytes = unit_json::encodeMany(named);
    auto save = saveBytesWithDialog(screen, unit_json::kManyFileName, bytes);
    co_await std::move(save);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppTooltipNotifier::instance().showErrorFromException(failure, QStringLiteral("root.units_list.failed"));
    // Leaving here keeps the check boxes as they are, so the same selection can be saved again
    // after a failure.
    co_return;
  }
  // Also after a cancelled save dialog: the check boxes clear.
  if (!c) co_return;
  c->clearSelection();
  // Set before update(), so the flag is already up when the table is notified.
  c->rowSyncRequested = true;
  c->update({c->updateIds().table});
}

QCoro::Task<> importFile(ScreenPtr screen, QPointer<UnitListController> c) {
  OpenFileRequest request;
  request.nameFilter = QStringLiteral("JSON (*.json)");
  auto open = FileDialogs::shared()->openFile(screen, request);
  const std::shared_ptr<PickedFile> file = co_await std::move(open);
  // Nothing was picked, or the controller went away while the file dialog was open; both end
  // without a message.
  if (!file || !c) co_return;
  // kPickedFileMaxBytes is passed as the limit for the read, as the whole content is held in
  // memory.
  auto read = readPlatformFileBytes(file, kPickedFileMaxBytes);
  Attempt<std::optional<QByteArray>> bytes = co_await attempt(std::move(read));
  if (bytes.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(bytes.error,
                                                          QStringLiteral("root.import_units.failed"));
    co_return;
  }
  // The value has two layers: the attempt's result and, inside it, optional bytes. failed() has to
  // be tested first, because a failed attempt has no result to dereference. Absent or empty
  // content ends quietly.
  if (!*bytes.value || (*bytes.value)->isEmpty() || !c) co_return;
  // Any well-formed JSON goes on unchanged; the service checks the structure.
  if (!unit_json::isImportable(**bytes.value)) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("admin_unit_invalid_json")));
    co_return;
  }
  // A failure of the import is not caught here; it leaves through this task to launchIn.
  auto import = c->importUnitsFromFile(**bytes.value);
  co_await std::move(import);
}

}  // namespace

// ----- UnitListScreen ------------------------------------------------------------------------------

UnitListScreen::UnitListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("unitListScreen"));
  auto* controller = new UnitListController();
  // The QPointer does not own the controller; it turns null when the controller is deleted, and
  // the methods and callbacks test for that.
  _controller = controller;
  NavigationService::navigatorKey().put(controller, tag);
  const QPointer<UnitListController> c(controller);
  const ScreenPtr self(this);

  // The add button: from a file above, by hand next to the button.
  QList<FabMenuEntry> entries{
      {QStringLiteral("admin_unit_fab_file"), QStringLiteral("admin_unit_add_from_file"), stroke_glyph::kFile,
       0.2, 1.0, 2,
       [self] {
         if (self) self->importFromFile();
       }},
      {QStringLiteral("admin_unit_fab_manual"), QStringLiteral("admin_unit_add_manual"), stroke_glyph::kEdit,
       0.0, 0.6, 1,
       [self] {
         // Empty initials open a blank form; the edit dialog's copy action calls the same method
         // with filled ones.
         if (self) self->showCreateUnitDialog({});
       }},
  };
  FabMenuStyle style;
  style.chipPadding = QMargins(12, 8, 12, 8);
  style.chipSmallText = false;
  style.miniIconSize = 20;
  // The frame keeps 16 px from its corner; the button sits 44 px from the right and 56 from the bottom.
  style.outerMargins = QMargins(0, 0, list_screen::kFloatingRightInset, list_screen::kFloatingBottomInset);
  _fab = new FabMenu(std::move(entries), style);
  _fab->setObjectName(QStringLiteral("unitsFab"));
  _frame = new AdminListScreenFrame(QStringLiteral("admin_units"), _fab, this);
  _saveSelected = _frame->addToolbarButton(QStringLiteral("unitsSaveSelected"),
                                           QStringLiteral("admin_unit_save_selected_to_file"), 12);
  connect(_saveSelected, &QToolButton::clicked, this, [this] { saveSelectedUnitsToFile(); });
  _deleteSelected =
      _frame->addToolbarButton(QStringLiteral("unitsDeleteSelected"), QStringLiteral("admin_bulk_delete"), 0);
  connect(_deleteSelected, &QToolButton::clicked, this, [this] { showDeleteSelectedUnitsDialog(); });

  AdminUnitsTableActions actions;
  actions.onEdit = [self](const Unit& unit) {
    if (self) self->showEditUnitDialog(unit);
  };
  actions.onSaveToFile = [self](const Unit& unit) {
    if (self) self->saveUnitToFile(unit);
  };
  actions.onDelete = [self](const Unit& unit) {
    if (self) self->showDeleteUnitDialog(unit);
  };
  _table = new AdminUnitsTableBox(controller, std::move(actions));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_frame);
  // Bound last, because rebuildToolbar uses the frame, both toolbar buttons and the add menu,
  // which must exist by then.
  _frame->bind(
      controller, _table, [c] { c->launch(c->loadUnits()); }, [this] { rebuildToolbar(); });
}

UnitListScreen::~UnitListScreen() = default;

void UnitListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool canAct = _frame->paintToolbar(*_controller);
  AdminListScreenFrame::paintIcon(_saveSelected, kSaveGlyph, palette::kAmber700, canAct);
  AdminListScreenFrame::paintIcon(_deleteSelected, stroke_glyph::kTrash, palette::kRed600, canAct);
  // The add menu follows a running create alone and ignores `canAct`, which concerns the two
  // selection buttons.
  _fab->setSubmitting(_controller->isCreateUnitSubmitting());
}

void UnitListScreen::showCreateUnitDialog(CreateInitials initials) {
  if (!_controller) return;
  const QPointer<UnitListController> c(_controller);
  UnitSaveCallback onCreate = [c](QWidget*, QString name, UnitData data) {
    // The dialog gets a task in either case; with the controller gone that task comes from
    // falseTask() and nothing is created.
    return c ? c->createUnit(std::move(name), std::move(data)) : falseTask();
  };
  UnitCreateDialogOptions options;
  options.initialBaseName = initials.baseName;
  options.initialBaseFullName = initials.baseFullName;
  options.initialPrecision = initials.precision;
  options.initialAdditional = initials.additional;
  auto dialog = showUnitCreateDialog(this, initials.name, onCreate, options);
  launchIn(this, std::move(dialog), QStringLiteral("unit create"));
}

void UnitListScreen::showEditUnitDialog(const Unit& unit) {
  if (!_controller) return;
  const QPointer<UnitListController> c(_controller);
  const ScreenPtr self(this);
  // Only the id is kept from the row: the new name and data come from the dialog, and the `unit`
  // reference may be gone by the time the user saves.
  const qint64 id = unit.id;
  UnitSaveCallback onSave = [c, id](QWidget*, QString name, UnitData data) {
    return c ? c->updateUnit(id, std::move(name), std::move(data)) : falseTask();
  };
  UnitEditDialogOptions options;
  // Copying passes the values on to the create dialog but not the id, so saving there goes through
  // createUnit and leaves the edited unit alone. With a prefix "Copy of", the unit "box" is
  // offered as "Copy of box".
  options.onCopy = [self](QString name, QString baseName, QString baseFullName, QString precision,
                          QList<AdditionalUnitEntry> additional) {
    if (!self) return;
    self->showCreateUnitDialog(CreateInitials{
        .name = tr_(QStringLiteral("admin_unit_copy_prefix")) + QStringLiteral(" ") + name,
        .baseName = baseName,
        .baseFullName = baseFullName,
        .precision = precision,
        .additional = additional,
    });
  };
  auto dialog = showUnitEditDialog(this, onSave, unit, options);
  launchIn(this, std::move(dialog), QStringLiteral("unit edit"));
}

void UnitListScreen::showDeleteUnitDialog(const Unit& unit) {
  if (!_controller) return;
  const QPointer<UnitListController> c(_controller);
  const qint64 id = unit.id;
  // The busy test looks at this unit alone, so work on other rows does not count. The unit's name
  // stands above the warning, separated by a blank line, to show which one is meant.
  _frame->confirmDelete(
      _controller, _controller->updateIds().dialogs, [c, id] { return c && c->isUnitBusy(id); },
      [c, unit] { return deleteOne(c, unit); }, tr_(QStringLiteral("admin_delete_unit_title")),
      unit.name + QStringLiteral("\n\n") + tr_(QStringLiteral("admin_delete_unit_warning")));
}

void UnitListScreen::showDeleteSelectedUnitsDialog() {
  // Needs a selection and no busy row at all, unlike the single delete, which looks at its own
  // unit.
  if (!_controller || _controller->selectedIds.isEmpty() || !_controller->busyIds.isEmpty()) return;
  // The paged base type is what deleteSelectionWhenIdle is instantiated for; the second pointer
  // gives access to deleteSelectedUnits of the derived controller.
  const QPointer<PagedListController<Unit, qint64>> c(_controller.data());
  const QPointer<UnitListController> units(_controller);
  _frame->confirmDelete(
      _controller, _controller->updateIds().dialogs, [c] { return c && !c->busyIds.isEmpty(); },
      [c, units] {
        return deleteSelectionWhenIdle<Unit, qint64>(c, [units] { return units->deleteSelectedUnits(); });
      },
      tr_(QStringLiteral("admin_bulk_delete")), tr_(QStringLiteral("admin_delete_unit_warning")));
}

void UnitListScreen::saveUnitToFile(const Unit& unit) {
  // Works without the controller, as the row's unit already holds the data; it is copied into the
  // coroutine, so the reference need not outlive this call. The bulk save has only ids and must
  // fetch its units.
  launchIn(this, saveOne(ScreenPtr(this), unit), QStringLiteral("unit save"));
}

void UnitListScreen::saveSelectedUnitsToFile() {
  // Tested before the launch, so an empty selection or a busy row opens no save dialog.
  if (!_controller || _controller->selectedIds.isEmpty() || !_controller->busyIds.isEmpty()) return;
  launchIn(this, saveSelection(ScreenPtr(this), _controller), QStringLiteral("units save"));
}

void UnitListScreen::importFromFile() {
  if (!_controller) return;
  // The coroutine gets QPointers, not `this`, because the file dialog can stay open longer than
  // the screen lives.
  launchIn(this, importFile(ScreenPtr(this), _controller), QStringLiteral("units import"));
}
