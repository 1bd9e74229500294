/*
 * Builds the broadcast template page for administrators and runs its create, edit and delete
 * dialogs. The constructor creates the controller, registers it with the navigator and subscribes
 * the table and the toolbar to separate update ids, so a change in one need not rebuild the other.
 * Clicks start coroutines that open a dialog, wait for the answer and then call the controller.
 * The page or the controller can be gone when such a wait ends, so the flows hold QPointers and
 * test them again before going on.
 */
#include "view/apps/admin/admin_broadcast_template_list_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/inbox/broadcast_template_edit_dialog.h"
#include "helpers/widgets/inbox/broadcast_templates_table_box.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/list_screen_parts.h"

namespace {

// The dialog's save as a coroutine of its own (a lambda coroutine keeps its captures in the closure).
QCoro::Task<bool> saveWith(QPointer<BroadcastTemplateListController> c, std::optional<QString> id,
                           BroadcastTemplateInput input) {
  // A dialog can outlive the controller; the save then answers false and sends nothing.
  if (!c) co_return false;
  // An id selects an update of that template, no id a new one: the edit flow passes its row's id,
  // the create dialog std::nullopt.
  if (id) {
    auto update = c->updateTemplate(*id, input);
    co_return co_await std::move(update);
  }
  auto create = c->createTemplate(input);
  co_return co_await std::move(create);
}

}  // namespace

AdminBroadcastTemplateListScreen::AdminBroadcastTemplateListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminBroadcastTemplateListScreen"));
  // Created without a parent and handed to the navigator under its tag. The member is a QPointer,
  // so it turns null when the controller is destroyed, and the code below tests it before use.
  auto* controller = new BroadcastTemplateListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, BroadcastTemplateListController::tag);

  _fab = new ListScreenFab(QStringLiteral("broadcastTemplateCreateButton"), stroke_glyph::kPlus);
  setTranslatedToolTip(_fab, QStringLiteral("admin_broadcast_template_create_title"));
  connect(_fab, &QAbstractButton::clicked, this, [this] { showCreateDialog(); });
  _frame = new AdminListScreenFrame(QStringLiteral("admin_broadcast_templates"),
                                    list_screen::floatingButtonHolder(_fab), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_frame);

  // A click while the controller has a flag set is dropped, so a reload does not start on top of
  // running work.
  connect(_frame->headerRefresh(), &QToolButton::clicked, this, [c = _controller] {
    if (c && !c->anyFlagSet()) c->launch(c->loadFirst());
  });
  _delete = _frame->addToolbarButton(QStringLiteral("broadcastTemplateDeleteSelected"),
                                     QStringLiteral("admin_bulk_delete"), 8);
  connect(_delete, &QToolButton::clicked, this,
          [this] { launchIn(this, deleteSelectedFlow(), QStringLiteral("broadcast templates delete")); });

  _table = new BroadcastTemplatesTableBox(controller,
                                          [this](const BroadcastTemplate& row) { showEditDialog(row); });
  _frame->setTable(_table);
  controller->subscribe(_table, BroadcastTemplateListController::tableUpdateId,
                        [table = _table] { table->rebuild(); });
  controller->subscribe(_frame->toolbar(), BroadcastTemplateListController::toolbarUpdateId,
                        [this] { rebuildToolbar(); });
  // Paints the first state by hand. The controller starts after that, when the table, the delete
  // button and both subscriptions exist to receive its updates.
  rebuildToolbar();
  controller->onInit();
}

AdminBroadcastTemplateListScreen::~AdminBroadcastTemplateListScreen() = default;

// Derives the toolbar from the controller alone and keeps no state of its own. With 2 rows
// selected while a flag is set, the count still shows 2, but refresh and delete both get false.
void AdminBroadcastTemplateListScreen::rebuildToolbar() {
  if (!_controller) return;
  const BroadcastTemplateListController& c = *_controller;
  _frame->paintRefresh(!c.anyFlagSet());
  _frame->setSelectedCount(c.selectedCount());
  AdminListScreenFrame::paintIcon(_delete, stroke_glyph::kTrash, palette::kDangerRed,
                                  c.hasSelected() && !c.anyFlagSet());
}

void AdminBroadcastTemplateListScreen::showCreateDialog() {
  const QPointer<BroadcastTemplateListController> c = _controller;
  // The action captures the guarded controller pointer and not the screen, so it stays callable
  // after the page is gone.
  BroadcastTemplateSaveAction save = [c](BroadcastTemplateInput input) {
    return saveWith(c, std::nullopt, std::move(input));
  };
  launchIn(this, showBroadcastTemplateEditDialog(this, save), QStringLiteral("broadcast template create"));
}

void AdminBroadcastTemplateListScreen::showEditDialog(const BroadcastTemplate& row) {
  // Just the id is taken from the row, and by value: the coroutine keeps its own copy, so the
  // table may drop the row meanwhile.
  launchIn(this, editFlow(row.id), QStringLiteral("broadcast template edit"));
}

// Loads the template by id, then opens the dialog on the loaded copy. A closed controller ends the
// flow silently, while another failure is shown as a message and no dialog opens.
QCoro::Task<> AdminBroadcastTemplateListScreen::editFlow(QString id) {
  QPointer<AdminBroadcastTemplateListScreen> self(this);
  const QPointer<BroadcastTemplateListController> c = _controller;
  if (!c) co_return;
  std::optional<BroadcastTemplate> fetched;
  std::exception_ptr failure;
  try {
    auto load = c->loadTemplate(id);
    fetched = co_await std::move(load);
  } catch (const ControllerClosed&) {
    co_return;
  } catch (...) {
    // Kept for later, because the message should appear only if the page still exists, which is
    // tested after the handlers.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    AppTooltipNotifier::instance().showErrorFromException(failure);
    co_return;
  }
  // The save goes to the row's template, whatever id the fetched copy carries.
  BroadcastTemplateSaveAction save = [c, id](BroadcastTemplateInput input) {
    return saveWith(c, id, std::move(input));
  };
  auto dialog = showBroadcastTemplateEditDialog(this, save, fetched);
  co_await std::move(dialog);
}

QCoro::Task<> AdminBroadcastTemplateListScreen::deleteSelectedFlow() {
  QPointer<AdminBroadcastTemplateListScreen> self(this);
  auto ask = showDeleteConfirmDialog(this, tr_(QStringLiteral("admin_broadcast_template_delete_title")),
                                     tr_(QStringLiteral("admin_broadcast_template_delete_warning")));
  const std::optional<bool> answer = co_await std::move(ask);
  // The screen is tested first, since reading _controller needs a living object. A missing answer
  // and a false one both differ from true, so either leaves the templates alone.
  if (!self || answer != true || !_controller) co_return;
  auto remove = _controller->deleteSelected();
  co_await std::move(remove);
}
