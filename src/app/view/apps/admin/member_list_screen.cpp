/*
 * Assembles the accounts page from a header, a row of bulk buttons, the table and a floating add
 * button, and connects them to a controller registered under its tag. Clicks ask the controller to
 * act; its notifications come back under separate ids for the table and for the toolbar, which
 * also refreshes the add button. Dialogs run as coroutines started from the screen, and since the
 * screen, the controller or a dialog can go away while one waits, guarded pointers are tested
 * again after the wait.
 */
#include "view/apps/admin/member_list_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/administration/member_list_dialogs.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/list_toolbar_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/admin/admin_users_table_box.h"
#include "view/apps/list_screen_parts.h"
#include "view/layouts/layout.h"

namespace {}  // namespace

int MemberListScreen::pagePaddingFor(double logicalWidth) {
  if (!std::isfinite(logicalWidth)) return list_screen::kPageSpacing / 2;
  // Rounds to the nearest 20 before comparing, so the wide padding starts at 1190: 1190 / 20 =
  // 59.5 rounds to 60 and gives 1200, while 1189 gives 59 and 1180.
  const double rounded = std::round(logicalWidth / 20) * 20;
  return rounded >= 1200 ? list_screen::kPageSpacing : list_screen::kPageSpacing / 2;
}

MemberListScreen::MemberListScreen(QWidget* parent)
    : QWidget(parent), _rolesScroll(std::make_shared<ScrollPosition>()) {
  setObjectName(QStringLiteral("memberListScreen"));
  // Created without a parent, and the destructor does not delete it; the methods that use
  // `_controller` therefore test it first.
  auto* controller = new MemberListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, MemberListController::tag);

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The header with its refresh button.
  _refresh = listToolbarButton(QStringLiteral("memberListRefresh"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [this] {
    // Tested here as well as in `rebuildToolbar`, because the button's enabled state is as old as
    // the last notification.
    if (_controller && !_controller->isLoading && !_controller->hasBusyUsers())
      _controller->launch(_controller->loadUsers());
  });
  auto* header = new AppPageHeader(QStringLiteral("admin_users"), _refresh);
  header->setObjectName(QStringLiteral("memberListHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The bulk actions.
  auto* bulk = new QWidget;
  bulk->setObjectName(QStringLiteral("memberListBulkRow"));
  auto* bulkRow = new QHBoxLayout(bulk);
  bulkRow->setContentsMargins(0, 0, 0, 0);
  bulkRow->setSpacing(8);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 600;
  _selected = new MyText(QString(), MyTextType::bodyMedium, selectedOptions);
  _selected->setObjectName(QStringLiteral("memberListSelectedCount"));
  bulkRow->addWidget(_selected, 0, Qt::AlignVCenter);
  bulkRow->addSpacing(4);
  _block = listToolbarButton(QStringLiteral("memberListBulkBlock"), QStringLiteral("admin_bulk_block"));
  connect(_block, &QToolButton::clicked, this, [this] { blockSelected(); });
  bulkRow->addWidget(_block);
  _unblock = listToolbarButton(QStringLiteral("memberListBulkUnblock"), QStringLiteral("admin_bulk_unblock"));
  connect(_unblock, &QToolButton::clicked, this, [this] { unblockSelected(); });
  bulkRow->addWidget(_unblock);
  _delete = listToolbarButton(QStringLiteral("memberListBulkDelete"), QStringLiteral("admin_bulk_delete"));
  connect(_delete, &QToolButton::clicked, this, [this] { openBulkDeleteDialog(); });
  bulkRow->addWidget(_delete);
  bulkRow->addStretch(1);
  column->addWidget(bulk);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The table.
  const QPointer<MemberListScreen> self(this);
  AdminUsersTableActions actions;
  actions.onEdit = [self](const User& user) {
    if (self) self->openEditDialog(user);
  };
  actions.onDelete = [self](const User& user) {
    if (self) self->openDeleteDialog(user);
  };
  _table = new AdminUsersTableBox(controller, std::move(actions));
  column->addWidget(_table, 1);
  // The add button stands at the frame's corner, below the table.
  column->addWidget(new list_screen::SpaceBelowTable(list_screen::kButtonAtCorner));

  // 4. The add button.
  _add = new QToolButton;
  _add->setObjectName(QStringLiteral("admin_create_user_fab"));
  _add->setFixedSize(list_screen::kFabSize, list_screen::kFabSize);
  _add->setIconSize(QSize(24, 24));
  _add->setIcon(strokeIcon(stroke_glyph::kPlus, Qt::white, 24));
  _add->setCursor(Qt::PointingHandCursor);
  setTranslatedToolTip(_add, QStringLiteral("admin_create_user_title"));
  _add->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:%2px;}"
                                     "QToolButton:disabled{background:%3;}")
                          .arg(AppTheme::primaryColor().name())
                          .arg(list_screen::kFabSize / 2)
                          .arg(AppTheme::primaryColor().lighter(140).name()));
  connect(_add, &QToolButton::clicked, this, [this] { openCreateDialog(); });
  _addSpinner = new BusySpinner(22, 2.5, _add);
  _addSpinner->setColor(Qt::white);
  _addSpinner->move((list_screen::kFabSize - 22) / 2, (list_screen::kFabSize - 22) / 2);
  _addSpinner->hide();

  // Two ids, so that a notification meant for the toolbar does not rebuild the rows.
  controller->subscribe(_table, MemberListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(bulk, MemberListController::toolbarId, [this] {
    rebuildToolbar();
    rebuildAddButton();
  });
  rebuildToolbar();
  rebuildAddButton();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, _add, false, this));
  // Runs on the next turn of the event loop, after this constructor has returned; with `this` as
  // context it is dropped if the screen is gone by then.
  QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().clearActions(); });
}

MemberListScreen::~MemberListScreen() {
  // Here the actions controller may no longer be registered, hence the lookup that can give null.
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

void MemberListScreen::rebuildToolbar() {
  if (!_controller) return;
  _refresh->setEnabled(!_controller->isLoading && !_controller->hasBusyUsers());
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") +
                     QString::number(_controller->selectedUsersCount()));
  // One answer serves the three bulk buttons. Their icons are drawn anew each time because the
  // colour that shows the state is part of the icon.
  const bool enabled = _controller->canRunBulk();
  _block->setEnabled(enabled);
  _block->setIcon(strokeIcon(stroke_glyph::kLockClosed, enabled ? palette::kAmber : palette::kGrey500, 20));
  _unblock->setEnabled(enabled);
  _unblock->setIcon(strokeIcon(stroke_glyph::kLockOpen, enabled ? palette::kEmerald : palette::kGrey500, 20));
  _delete->setEnabled(enabled);
  _delete->setIcon(
      strokeIcon(catalogue_buttons::kDelete, enabled ? palette::kRed600 : palette::kGrey500, 20));
}

void MemberListScreen::rebuildAddButton() {
  // Two phases block the button: while the dialog is being prepared the spinner replaces the plus,
  // while an account is being created the plus stays and the button is merely disabled.
  const bool creating = _controller && _controller->isCreateUserSubmitting();
  _add->setEnabled(!_isPreparingCreate && !creating);
  _add->setIcon(_isPreparingCreate ? QIcon() : strokeIcon(stroke_glyph::kPlus, Qt::white, 24));
  _addSpinner->setVisible(_isPreparingCreate);
}

// ----- Padding

void MemberListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  schedulePadding();
}

void MemberListScreen::schedulePadding() {
  // Applied after the current frame.
  QTimer::singleShot(0, this, [self = QPointer<MemberListScreen>(this)] {
    if (!self) return;
    const QWidget* host = self->window();
    const int padding = pagePaddingFor(host ? host->width() : self->width());
    if (padding == self->_pagePadding) return;
    self->_pagePadding = padding;
    self->_page->layout()->setContentsMargins(padding, 0, padding, 0);
  });
}

// ----- Dialogs

void MemberListScreen::openCreateDialog() {
  if (_isPreparingCreate || !_controller || _controller->isCreateUserSubmitting()) return;
  // Set before the coroutine starts, so a second click finds it and returns; `prepareAndCreate`
  // clears it.
  _isPreparingCreate = true;
  rebuildAddButton();
  launchIn(this, prepareAndCreate(), QStringLiteral("user create"));
}

QCoro::Task<> MemberListScreen::prepareAndCreate() {
  // Both are kept in the coroutine frame, since `this` may be deleted during a wait; members are
  // touched after a test of `self`.
  const QPointer<MemberListScreen> self(this);
  const QPointer<MemberListController> controller = _controller;
  // 1. The role list and the permission texts first; without them the dialog does not open.
  bool ready = true;
  // A failure of either request ends up as `ready` being false, and no exception leaves the
  // coroutine from this step.
  try {
    auto roles = controller->refreshAclRolesFromServer();
    co_await std::move(roles);
    auto texts = AclPermissionLocalizer::ensureLoaded();
    co_await std::move(texts);
  } catch (...) {
    ready = false;
  }
  if (!self) co_return;
  // Cleared before `ready` is looked at; the other way round a failed load would leave the button
  // disabled with its spinner turning.
  _isPreparingCreate = false;
  rebuildAddButton();
  if (!ready || !controller) co_return;
  // 2. The dialog; it closes before the account is created, so the messages land on the screen.
  auto dialog = ::showCreateUserDialog(this, controller, _rolesScroll);
  const std::optional<CreateUserInput> input = co_await std::move(dialog);
  // The dialog may have stayed open for long, so everything is tested again: the screen, the
  // controller, whether input was given, and whether another creation has started meanwhile.
  if (!self || !controller || !input || controller->isCreateUserSubmitting()) co_return;
  auto create = controller->createUser(input->acl, input->email, input->name);
  co_await std::move(create);
}

// The create and edit dialogs receive the same `_rolesScroll`, so they share one scroll position.
void MemberListScreen::openEditDialog(const User& user) {
  if (!_controller) return;
  launchIn(this, ::showEditUserDialog(this, _controller, user, _rolesScroll),
           QStringLiteral("user edit dialog"));
}

void MemberListScreen::openDeleteDialog(const User& user) {
  if (!_controller) return;
  const QPointer<MemberListController> controller = _controller;
  const QString id = user.id;
  // The account is captured by value because the list may be reloaded while the question is open.
  // After the await only locals are used: captures live in the lambda object, not in the coroutine
  // frame.
  auto onConfirm = [controller, user](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    // A confirmation for an account that is already busy is ignored and the dialog stays open.
    if (!controller || controller->isUserBusy(user.id)) co_return;
    auto removal = controller->deleteUser(user);
    const bool deleted = co_await std::move(removal);
    // A refusal keeps the question open, to try again or cancel.
    if (deleted && guard) guard->accept();
  };
  // The busy test here looks at this one account; the bulk dialog below asks about busy users in
  // general, since its removal covers the whole selection.
  auto confirm = showReactiveDeleteConfirmDialog(
      this, controller, [controller, id] { return controller && controller->isUserBusy(id); }, onConfirm,
      tr_(QStringLiteral("admin_delete_user_title")), tr_(QStringLiteral("admin_delete_user_warning")),
      std::nullopt, MemberListController::dialogsId);
  launchIn(this, std::move(confirm), QStringLiteral("user delete"));
}

void MemberListScreen::openBulkDeleteDialog() {
  if (!_controller || !_controller->canRunBulk()) return;
  const QPointer<MemberListController> controller = _controller;
  auto onConfirm = [controller](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    // The selection can change or another action can start while the question is open, so the test
    // from above is repeated; if it fails nothing is deleted.
    if (controller && controller->canRunBulk()) {
      auto removal = controller->deleteSelectedUsers();
      co_await std::move(removal);
    }
    // Closes whatever the outcome: the messages are the controller's.
    if (guard) guard->accept();
  };
  auto confirm = showReactiveDeleteConfirmDialog(
      this, controller, [controller] { return controller && controller->hasBusyUsers(); }, onConfirm,
      tr_(QStringLiteral("admin_bulk_delete")), tr_(QStringLiteral("admin_delete_user_warning")),
      std::nullopt, MemberListController::dialogsId);
  launchIn(this, std::move(confirm), QStringLiteral("users bulk delete"));
}

// The condition that enables the buttons is asked again at the click, so a press with an outdated
// button state does nothing.
void MemberListScreen::blockSelected() {
  if (_controller && _controller->canRunBulk()) _controller->launch(_controller->blockSelectedUsers());
}

void MemberListScreen::unblockSelected() {
  if (_controller && _controller->canRunBulk()) _controller->launch(_controller->unblockSelectedUsers());
}
