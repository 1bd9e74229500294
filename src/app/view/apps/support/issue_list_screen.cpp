/*
 * Shows the list of support issues in two forms chosen by one flag: a user's own issues with a
 * create button, or the administrators' list with bulk actions on the selection. The constructor
 * creates and registers the controller, builds the frame, toolbar, status chips and table around
 * it, subscribes to its updates and only then starts it. The toolbar's state comes from the
 * controller through rebuildToolbar. Bulk actions run as coroutines that ask in a dialog first and
 * then launch the work on the controller, and opening a row shows its card and reloads the list
 * afterwards.
 */
#include "view/apps/support/issue_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <functional>

#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/issue_labels.h"
#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/issues/create_issue_dialog.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/issues/issue_note_dialog.h"
#include "helpers/widgets/issues/issues_table_box.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/catalogue_table_box.h"
#include "view/apps/list_screen_parts.h"

namespace {

const QByteArray& kResolveGlyph = catalogue_buttons::kActivate;
const QByteArray kCommentGlyph = "<path d='M4 5h16v11H9l-5 4z'/>";
const QByteArray& kReopenGlyph = catalogue_buttons::kRefresh;
const QByteArray kPurgeGlyph = "<path d='M4 13l3-8h10l3 8v6H4z'/><path d='M4 13h5l1 2h4l1-2h5'/>";

}  // namespace

// ----- The status chip

IssueStatusFilterChip::IssueStatusFilterChip(const QString& status, QWidget* parent)
    : QCheckBox(issueStatusLabel(status), parent), _status(status) {
  setObjectName(QStringLiteral("issueStatusChip_") + status);
  setCursor(Qt::PointingHandCursor);
}

void IssueStatusFilterChip::paintState(bool selected, bool enabled) {
  setChecked(selected);
  setEnabled(enabled);
  // The label is looked up again on each paint, so a chip repainted after a language change shows
  // the new text.
  setText(issueStatusLabel(_status));
  const QColor line = AdminTheme::theme().contentTheme.onBackground;
  // The theme's text colour is used with a stronger alpha for a selected chip: with black,
  // rgba(0,0,0,120) when selected and rgba(0,0,0,50) when not.
  setStyleSheet(
      QStringLiteral("QCheckBox{padding:6px 12px;border-radius:16px;border:1px solid rgba(%1,%2,%3,%4);}")
          .arg(line.red())
          .arg(line.green())
          .arg(line.blue())
          .arg(selected ? 120 : 50));
}

// ----- The screen

IssueListScreen::IssueListScreen(bool admin, QWidget* parent) : QWidget(parent), isAdmin(admin) {
  setObjectName(isAdmin ? QStringLiteral("adminIssuesScreen") : QStringLiteral("myIssuesScreen"));

  // 1. The controller of this view, registered with the route under its tag.
  auto* controller = new IssueListController(isAdmin, this);
  _controller = controller;
  // The two forms of the screen use different tags, so the controller of one is not registered
  // under the name of the other.
  NavigationService::navigatorKey().put(
      controller, isAdmin ? IssueListController::adminTag : IssueListController::mineTag);

  // 2. The frame: header with count and refresh; the create button in the mine view.
  ListScreenFab* fab = nullptr;
  if (!isAdmin) {
    fab = new ListScreenFab(QStringLiteral("issueCreateButton"), stroke_glyph::kPlus);
    setTranslatedToolTip(fab, QStringLiteral("issue_create_title"));
    connect(fab, &QAbstractButton::clicked, this,
            [this] { launchIn(this, showCreateIssueDialog(this), QStringLiteral("create issue dialog")); });
  }
  _frame =
      new AdminListScreenFrame(isAdmin ? QStringLiteral("issue_admin_list") : QStringLiteral("issue_my_list"),
                               fab ? list_screen::floatingButtonHolder(fab) : nullptr, this);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_frame);

  // The open requests (the mine view) or those awaiting support (the administrators'), beside the title.
  ObservableInt* count = isAdmin ? &AdminIssuesBadgeService::instance().count() : &controller->activeCount;
  _badge = new InboxCountBadgeHost(count);
  _badge->setObjectName(QStringLiteral("issueListCountBadge"));
  _frame->setHeaderBadge(_badge);

  connect(_frame->headerRefresh(), &QToolButton::clicked, this, [this] {
    // A click while the controller is busy is ignored rather than queued.
    if (_controller && _controller->isIdle()) _controller->launch(_controller->loadFirst(false));
  });

  // 3. The selection toolbar (administrators).
  if (isAdmin) {
    // Root-only actions get no button at all for other administrators; the service decides anyway.
    const bool root = controller->isRoot();
    // One row for each bulk action: the gate decides whether its button is enabled, the flow runs
    // on a click. Commenting shares the gate of resolving. The glyph is a reference, so it must
    // name an object that lives beyond this table, as the file's constants do.
    const struct {
      const char* name;
      const char* tooltipKey;
      bool rootOnly;
      const QByteArray& glyph;
      QColor color;
      bool (IssueListController::*gate)() const;
      QCoro::Task<> (IssueListScreen::*flow)();
    } buttons[] = {
        {"issueBulkResolve", "issue_bulk_resolve", false, kResolveGlyph, list_screen::kGreen,
         &IssueListController::canBulkResolve, &IssueListScreen::resolveFlow},
        {"issueBulkComment", "issue_bulk_comment", false, kCommentGlyph, IssuesTableBox::kAttentionColor,
         &IssueListController::canBulkResolve, &IssueListScreen::commentFlow},
        {"issueBulkReopen", "issue_bulk_reopen", true, kReopenGlyph, IssuesTableBox::kAttentionColor,
         &IssueListController::canBulkReopen, &IssueListScreen::reopenFlow},
        {"issueInboxPurge", "issue_inbox_purge", true, kPurgeGlyph, IssuesTableBox::kAttentionColor,
         &IssueListController::canBulkPurgeInbox, &IssueListScreen::purgeFlow},
        {"issueBulkDelete", "issue_bulk_delete", true, stroke_glyph::kTrash, list_screen::kRed600,
         &IssueListController::canBulkDelete, &IssueListScreen::deleteFlow},
    };
    for (const auto& spec : buttons) {
      // Root gets all five buttons, other administrators only resolve and comment.
      if (spec.rootOnly && !root) continue;
      QToolButton* button = _frame->addToolbarButton(
          QString::fromLatin1(spec.name), QString::fromLatin1(spec.tooltipKey), _bulk.empty() ? 12 : 4);
      // Copied out of the row because the click handler outlives the local table; capturing the
      // row by reference would leave it dangling.
      const auto flow = spec.flow;
      connect(button, &QToolButton::clicked, this,
              [this, flow] { launchIn(this, (this->*flow)(), QStringLiteral("issue list action")); });
      // Entries are added only after their button is made, which is why an empty list above marks
      // the first button: it gets 12 and the following ones 4. rebuildToolbar later walks this
      // list.
      _bulk.push_back({button, spec.glyph, spec.color, spec.gate});
    }
  } else {
    _frame->removeToolbar();
  }

  // 4. The status filter.
  _filter = new QWidget;
  _filter->setObjectName(QStringLiteral("issueStatusFilter"));
  auto* chips = new QHBoxLayout(_filter);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  for (const QString& status : IssueListController::kStatuses) {
    auto* chip = new IssueStatusFilterChip(status);
    connect(chip, &QCheckBox::clicked, this, [this, status] {
      // The check box has already flipped itself by the time this runs. The rebuild after it sets
      // the chip back to what the controller's statuses hold, so a click made while the controller
      // is busy leaves no false mark.
      if (_controller && _controller->isIdle()) _controller->launch(_controller->toggleStatus(status));
      rebuildToolbar();
    });
    chips->addWidget(chip);
    _chips.push_back(chip);
  }
  chips->addStretch(1);
  _frame->addAboveTable(_filter);

  // 5. The table.
  _table = new IssuesTableBox(controller, [this](const UserIssue& issue) { openRow(issue); });
  _frame->setTable(_table);
  controller->subscribe(_table, IssueListController::tableId, [table = _table] { table->rebuild(); });
  controller->subscribe(_frame->toolbar(), IssueListController::toolbarId, [this] { rebuildToolbar(); });
  rebuildToolbar();

  // Comes last, so that the table and the toolbar are already subscribed when the controller
  // starts and reports its changes.
  controller->onInit();
}

IssueListScreen::~IssueListScreen() {
  // The controller is a child of this widget and would be deleted only after this body, in the
  // base destructor; closing it here comes before the child widgets are destroyed.
  if (_controller) _controller->close();
}

void IssueListScreen::rebuildToolbar() {
  const IssueListController* controller = _controller;
  // A missing controller counts as busy: refresh and chips are disabled, the chips unchecked, the
  // count 0 and the bulk buttons off.
  const bool idle = controller && controller->isIdle();
  _frame->paintRefresh(idle);
  for (IssueStatusFilterChip* chip : _chips)
    chip->paintState(controller && controller->statuses.contains(chip->status()), idle);
  // The user's own list has had its toolbar removed, so the count and the bulk buttons exist only
  // for administrators.
  if (!isAdmin) return;
  _frame->setSelectedCount(controller ? controller->selectedIds.size() : 0);
  for (const Bulk& bulk : _bulk)
    AdminListScreenFrame::paintIcon(bulk.button, bulk.glyph, bulk.color,
                                    controller && (controller->*bulk.gate)());
}

// ----- Flows of the selection toolbar: each checks its gate again, and stops when the screen or the
// controller went while a dialog was open, or the dialog was cancelled.

QCoro::Task<> IssueListScreen::resolveFlow() {
  QPointer<IssueListScreen> self(this);
  if (!_controller || !_controller->canBulkResolve()) co_return;
  auto ask = showIssueResolveNoteDialog(this, true);
  const std::optional<IssueComposeResult> result = co_await std::move(ask);
  // The order of the tests matters: once the screen is gone its members must not be read, so the
  // guard comes before the controller. The same holds after each wait in the flows below.
  if (!self || !_controller || !result) co_return;
  const QString note = result->text.trimmed();
  // A note of blanks only counts as no note: "  done " is passed on as "done", while "   " becomes
  // nullopt.
  auto run = _controller->resolveSelected(result->files, note.isEmpty() ? std::nullopt : std::optional(note));
  // The dialog ran as a task of the screen, but the work is launched on the controller; its result
  // is not used here.
  _controller->launch(discard(std::move(run)));
}

QCoro::Task<> IssueListScreen::commentFlow() {
  QPointer<IssueListScreen> self(this);
  if (!_controller || !_controller->canBulkResolve()) co_return;
  auto ask = showIssueBulkCommentDialog(this);
  const std::optional<IssueComposeResult> result = co_await std::move(ask);
  if (!self || !_controller || !result) co_return;
  // The trimmed text is passed as it is, without the step from empty to nullopt that resolveFlow
  // makes.
  _controller->launch(discard(_controller->commentSelected(result->text.trimmed(), result->files)));
}

QCoro::Task<> IssueListScreen::reopenFlow() {
  QPointer<IssueListScreen> self(this);
  if (!_controller || !_controller->canBulkReopen()) co_return;
  // Counts the entries of selectedResolved, not the whole selection: with five issues selected and
  // two entries there, the warning says 2.
  const QString count = QString::number(_controller->selectedResolved().size());
  auto ask = showActionConfirmDialog(
      this, tr_(QStringLiteral("issue_bulk_reopen_warning"), {{"count", count}}),
      tr_(QStringLiteral("issue_bulk_reopen_title")), tr_(QStringLiteral("issue_reopen")));
  const std::optional<bool> answer = co_await std::move(ask);
  // The answer is optional, and an empty one also differs from true, so closing the dialog and
  // declining it both stop here.
  if (!self || !_controller || answer != true) co_return;
  _controller->launch(discard(_controller->unresolveSelected()));
}

QCoro::Task<> IssueListScreen::purgeFlow() {
  QPointer<IssueListScreen> self(this);
  if (!_controller || !_controller->canBulkPurgeInbox()) co_return;
  auto pick = pickInboxPurgeUserIds(this);
  // The first of two dialogs: the users are picked here, and the confirmation follows. Leaving
  // either one ends the flow with nothing launched.
  const std::optional<QStringList> userIds = co_await std::move(pick);
  if (!self || !_controller || !userIds) co_return;
  // Read after the picker has closed, so the warning shows the size of the selection at that
  // moment and not at the click.
  const QString count = QString::number(_controller->selectedIds.size());
  auto ask = showDeleteConfirmDialog(this, tr_(QStringLiteral("issue_inbox_purge_title")),
                                     tr_(QStringLiteral("issue_inbox_purge_warning"), {{"count", count}}));
  const std::optional<bool> answer = co_await std::move(ask);
  if (!self || !_controller || answer != true) co_return;
  _controller->launch(discard(_controller->purgeInboxSelected(*userIds)));
}

QCoro::Task<> IssueListScreen::deleteFlow() {
  QPointer<IssueListScreen> self(this);
  if (!_controller || !_controller->canBulkDelete()) co_return;
  // The warning's number is fixed before the dialog opens and does not change while it is shown.
  const QString count = QString::number(_controller->selectedIds.size());
  auto ask = showDeleteConfirmDialog(this, tr_(QStringLiteral("issue_bulk_delete_title")),
                                     tr_(QStringLiteral("issue_bulk_delete_warning"), {{"count", count}}));
  const std::optional<bool> answer = co_await std::move(ask);
  if (!self || !_controller || answer != true) co_return;
  _controller->launch(discard(_controller->deleteSelected()));
}

// ----- Opening a row

void IssueListScreen::openRow(const UserIssue& issue) {
  // The issue is copied into the coroutine's parameter, so the table's reference need not stay
  // valid while the card is open.
  launchIn(this, openCard(issue), QStringLiteral("issue card"));
}

QCoro::Task<> IssueListScreen::openCard(UserIssue issue) {
  QPointer<IssueListScreen> self(this);
  const QString id = issue.id;
  auto card = showIssueCardDialog(this, isAdmin, id, issue);
  // Resumes when the card is closed; by then the screen or its controller may be gone, so both are
  // tested before the reload.
  co_await std::move(card);
  // Whatever the card did, the list reads the service again.
  if (self && _controller) _controller->launch(_controller->loadFirst(true));
}
