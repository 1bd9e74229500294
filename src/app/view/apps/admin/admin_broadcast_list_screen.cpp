/*
 * Builds the broadcast list screen: a frame with a toolbar and a create button around a row of
 * status chips and the table. The screen creates a BroadcastListController, registers it with the
 * navigator and subscribes the table and the toolbar to its updates; clicks go to the controller,
 * and the subscribers repaint from its state. Dialog work runs in coroutines started through
 * launchIn. The screen or the controller may go while such a coroutine waits, so the flows hold
 * guarded pointers and check them after an await before touching either.
 */
#include "view/apps/admin/admin_broadcast_list_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/widgets/inbox/broadcast_edit_dialog.h"
#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"
#include "helpers/widgets/inbox/broadcasts_table_box.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/list_screen_parts.h"

namespace {

const QByteArray kCancelGlyph = "<circle cx='12' cy='12' r='9'/><path d='M9 9l6 6M15 9l-6 6'/>";

// The dialogs' actions, as coroutines of their own: a lambda coroutine would keep its captures in the
// closure, which its std::function may drop while the call is suspended.
QCoro::Task<BroadcastTemplate> loadTemplateOf(QPointer<BroadcastListController> c, QString id) {
  // A missing controller is reported as ControllerClosed because there is no template to return;
  // the two actions below can answer false instead.
  if (!c) throw ControllerClosed();
  auto load = c->loadTemplate(id);
  co_return co_await std::move(load);
}

QCoro::Task<bool> createWith(QPointer<BroadcastListController> c, CreateBroadcastInput input) {
  if (!c) co_return false;
  auto run = c->createBroadcast(input);
  co_return co_await std::move(run);
}

QCoro::Task<bool> cancelWith(QPointer<BroadcastListController> c, QString id) {
  if (!c) co_return false;
  auto run = c->cancelBroadcast(id);
  co_return co_await std::move(run);
}

}  // namespace

// ----- the status chip

BroadcastStatusChip::BroadcastStatusChip(const QString& status, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("broadcastStatusChip_") + status);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(4);
  _box = new QCheckBox;
  _box->setFixedSize(24, 24);
  // The chip reacts as a whole: the box only shows the state.
  _box->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without this the keyboard could focus and toggle the box, and its tick would no longer match
  // the filter.
  _box->setFocusPolicy(Qt::NoFocus);
  MyTextOptions labelOptions;
  labelOptions.softWrap = false;
  _label = new MyText(QString(), MyTextType::bodySmall, labelOptions);
  row->addWidget(_box);
  row->addWidget(_label);
}

void BroadcastStatusChip::show(const QString& label, bool selected, bool enabled) {
  _label->setText(label);
  _box->setChecked(selected);
  // Disabling the widget also stops tapped, since mouseReleaseEvent tests isEnabled.
  setEnabled(enabled);
}

void BroadcastStatusChip::mouseReleaseEvent(QMouseEvent* event) {
  // The release goes to the widget that was pressed, even when the pointer has left it, so the
  // rect test lets the user cancel by dragging off.
  if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
    emit tapped();
  QWidget::mouseReleaseEvent(event);
}

// ----- the screen

AdminBroadcastListScreen::AdminBroadcastListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminBroadcastListScreen"));
  auto* controller = new BroadcastListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, BroadcastListController::tag);

  _fab = new ListScreenFab(QStringLiteral("broadcastCreateButton"), stroke_glyph::kPlus);
  setTranslatedToolTip(_fab, QStringLiteral("admin_broadcast_create_title"));
  connect(_fab, &QAbstractButton::clicked, this, [this] { showCreateDialog(); });
  _frame = new AdminListScreenFrame(QStringLiteral("admin_broadcasts"),
                                    list_screen::floatingButtonHolder(_fab), this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_frame);

  // The lambda keeps its own copy of the controller pointer and does nothing once the controller
  // is gone or while one of its flags is set.
  connect(_frame->headerRefresh(), &QToolButton::clicked, this, [c = _controller] {
    if (c && !c->anyFlagSet()) c->launch(c->loadFirst());
  });
  _cancel = _frame->addToolbarButton(QStringLiteral("broadcastCancelSelected"),
                                     QStringLiteral("admin_broadcast_cancel"), 8);
  connect(_cancel, &QToolButton::clicked, this,
          [this] { launchIn(this, cancelSelectedFlow(), QStringLiteral("broadcasts cancel")); });
  // Only root gets the delete button. The role is read once, here, so rebuildToolbar has to allow
  // for a missing button.
  if (controller->isRoot()) {
    _delete = _frame->addToolbarButton(QStringLiteral("broadcastDeleteSelected"),
                                       QStringLiteral("admin_broadcast_delete"), 4);
    connect(_delete, &QToolButton::clicked, this,
            [this] { launchIn(this, deleteSelectedFlow(), QStringLiteral("broadcasts delete")); });
  }

  // The status chips above the table.
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("broadcastStatusChips"));
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  // Chips are added in the order of statuses(); chip() and rebuildToolbar rely on equal positions
  // in both lists.
  for (const QString& status : BroadcastListController::statuses()) {
    auto* chip = new BroadcastStatusChip(status);
    connect(chip, &BroadcastStatusChip::tapped, this, [c = _controller, status] {
      if (c) c->launch(c->toggleStatus(status));
    });
    chipRow->addWidget(chip);
    _chips.append(chip);
  }
  chipRow->addStretch(1);
  column->addWidget(chips);
  _table = new BroadcastsTableBox(
      controller, [this](const NotificationBroadcast& broadcast) { showViewDialog(broadcast); });
  column->addWidget(_table, 1);
  _frame->setTable(area);

  // The table and the toolbar follow separate update ids, so the controller can refresh one
  // without the other.
  controller->subscribe(_table, BroadcastListController::tableUpdateId,
                        [table = _table] { table->rebuild(); });
  controller->subscribe(_frame->toolbar(), BroadcastListController::toolbarUpdateId,
                        [this] { rebuildToolbar(); });
  // The chips were built without labels; this first pass fills them in. onInit comes last, so any
  // update it sends finds both subscribers in place.
  rebuildToolbar();
  controller->onInit();
}

AdminBroadcastListScreen::~AdminBroadcastListScreen() = default;

BroadcastStatusChip* AdminBroadcastListScreen::chip(const QString& status) const {
  const int at = BroadcastListController::statuses().indexOf(status);
  // An unknown status gives index -1 and so a null pointer, which callers must expect.
  return at < 0 ? nullptr : _chips.value(at);
}

void AdminBroadcastListScreen::rebuildToolbar() {
  if (!_controller) return;
  const BroadcastListController& c = *_controller;
  _frame->paintRefresh(!c.anyFlagSet());
  _frame->setSelectedCount(c.selectedCount());
  AdminListScreenFrame::paintIcon(_cancel, kCancelGlyph, palette::kDangerRed, c.canCancelSelected());
  if (_delete)
    AdminListScreenFrame::paintIcon(_delete, stroke_glyph::kTrash, palette::kDangerRed,
                                    c.canDeleteSelected());
  // The chips are repainted together with the toolbar, so a set flag disables them along with the
  // refresh button.
  const QStringList& statuses = BroadcastListController::statuses();
  for (int i = 0; i < statuses.size(); ++i)
    _chips[i]->show(broadcastStatusLabel(statuses[i]), c.statusFilter.contains(statuses[i]), !c.anyFlagSet());
}

QCoro::Task<> AdminBroadcastListScreen::cancelSelectedFlow() {
  // The screen can be destroyed while the dialog waits for an answer; self then turns null.
  QPointer<AdminBroadcastListScreen> self(this);
  auto ask = showActionConfirmDialog(this, tr_(QStringLiteral("admin_broadcast_cancel_warning")),
                                     tr_(QStringLiteral("admin_broadcast_cancel_title")),
                                     tr_(QStringLiteral("admin_broadcast_cancel")));
  const std::optional<bool> answer = co_await std::move(ask);
  // self is tested first because _controller is a member of the screen. Comparing with true
  // rejects both a false answer and an absent one.
  if (!self || answer != true || !_controller) co_return;
  auto cancel = _controller->cancelSelected();
  co_await std::move(cancel);
}

QCoro::Task<> AdminBroadcastListScreen::deleteSelectedFlow() {
  QPointer<AdminBroadcastListScreen> self(this);
  if (!_controller) co_return;
  // The count names every ticked broadcast, also those the filters hide: they all go.
  const QString count = QString::number(_controller->selectedCount());
  auto ask =
      showDeleteConfirmDialog(this, tr_(QStringLiteral("admin_broadcast_delete_title")),
                              tr_(QStringLiteral("admin_broadcast_delete_warning"), {{"count", count}}));
  const std::optional<bool> answer = co_await std::move(ask);
  if (!self || answer != true || !_controller) co_return;
  auto remove = _controller->deleteSelected();
  co_await std::move(remove);
}

void AdminBroadcastListScreen::showCreateDialog(std::optional<CreateBroadcastInput> draft) {
  launchIn(this, createFlow(std::move(draft)), QStringLiteral("broadcast create"));
}

void AdminBroadcastListScreen::showViewDialog(const NotificationBroadcast& broadcast) {
  // viewFlow takes its argument by value, so the coroutine keeps its own copy however long the
  // dialog stays open.
  launchIn(this, viewFlow(broadcast), QStringLiteral("broadcast view"));
}

QCoro::Task<> AdminBroadcastListScreen::createFlow(std::optional<CreateBroadcastInput> draft) {
  QPointer<AdminBroadcastListScreen> self(this);
  const QPointer<BroadcastListController> c = _controller;
  if (!c) co_return;
  QList<BroadcastTemplate> templates;
  std::exception_ptr failure;
  try {
    auto load = c->loadTemplatesForPicker();
    templates = co_await std::move(load);
  } catch (const ControllerClosed&) {
    // The controller closed during the load, which is no error to show to the user.
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Any other failure is shown only while the screen still exists; the create dialog does not open
  // in either case.
  if (failure) {
    if (self) AppTooltipNotifier::instance().showErrorFromException(failure);
    co_return;
  }
  if (!self || !c) co_return;
  BroadcastTemplateLoader loader = [c](QString id) { return loadTemplateOf(c, std::move(id)); };
  BroadcastCreateAction create = [c](CreateBroadcastInput input) { return createWith(c, std::move(input)); };
  auto dialog = showBroadcastCreateDialog(this, std::move(draft), loader, create, templates);
  co_await std::move(dialog);
}

QCoro::Task<> AdminBroadcastListScreen::viewFlow(NotificationBroadcast broadcast) {
  QPointer<AdminBroadcastListScreen> self(this);
  const QPointer<BroadcastListController> c = _controller;
  if (!c) co_return;
  // Stays an empty function unless the broadcast is pending, so the dialog gets a cancel action
  // for that status alone.
  BroadcastViewAction cancel;
  if (broadcast.status == u"pending") {
    const QString id = broadcast.id;
    cancel = [c, id] { return cancelWith(c, id); };
  }
  BroadcastViewAction purge;
  if (broadcast.isSent() && c->isRoot()) {
    // purgeInbox is a member coroutine, so self is tested before the call; falseTask answers for a
    // screen that is gone.
    purge = [self, broadcast] { return self ? self->purgeInbox(broadcast) : falseTask(); };
  }
  auto view = showBroadcastViewDialog(this, broadcast, cancel, purge);
  const bool repeat = co_await std::move(view);
  if (!self || !repeat) co_return;
  // A true result asks for a repeat: the create dialog opens with a draft made from this
  // broadcast, as a flow of its own.
  showCreateDialog(broadcast.toRepeatDraft());
}

QCoro::Task<bool> AdminBroadcastListScreen::purgeInbox(NotificationBroadcast broadcast) {
  QPointer<AdminBroadcastListScreen> self(this);
  auto pick = pickBroadcastPurgeUserIds(this, broadcast.id);
  const std::optional<QStringList> userIds = co_await std::move(pick);
  // No selection and an empty one both end here, before the warning, so purgeRecipients is not
  // called with an empty list.
  if (!userIds || userIds->isEmpty() || !self) co_return false;
  auto ask = showDeleteConfirmDialog(this, tr_(QStringLiteral("admin_broadcast_inbox_purge_title")),
                                     tr_(QStringLiteral("admin_broadcast_inbox_purge_warning")));
  const std::optional<bool> answer = co_await std::move(ask);
  // The second dialog is another wait, so the screen and the controller are checked once more;
  // false covers a refusal as well as a closed screen.
  if (!self || answer != true || !_controller) co_return false;
  auto purge = _controller->purgeRecipients(broadcast.id, *userIds);
  co_return co_await std::move(purge);
}
