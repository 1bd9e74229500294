/*
 * Lays out the notifications page as one column (header, selection row, unread-only filter, table)
 * and keeps its controls in step with a NotificationsListController. Clicks go to the controller,
 * and its tableId and toolbarId updates come back as rebuilds that read the state afresh. Opening
 * a row runs a coroutine that marks an unread notification read and then shows its target. The
 * controller is held through a QPointer, so the handlers check it before use.
 */
#include "view/apps/support/notifications_list_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/apps/support/notifications_list_controller.h"
#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/utils/notification_open.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/catalogue_table_box.h"
#include "view/apps/list_screen_parts.h"
#include "view/apps/support/notifications_table_box.h"

namespace {

const QColor kMarkGreen(0x43, 0xA0, 0x47);

}  // namespace

NotificationsListScreen::NotificationsListScreen(QWidget* parent) : ScreenFrame(parent) {
  setObjectName(QStringLiteral("notificationsListScreen"));
  auto* controller = new NotificationsListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller);
  QVBoxLayout* column = pageColumn();

  // 1. The title with the unread count and the refresh.
  auto* trailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(8);
  auto* pill = new InboxUnreadPill(&NotificationsInboxService::instance().unreadCount());
  pill->setObjectName(QStringLiteral("notificationsUnreadPill"));
  trailingRow->addWidget(pill, 0, Qt::AlignVCenter);
  _refresh = list_screen::iconButton(QStringLiteral("notificationsRefreshButton"), QStringLiteral("refresh"));
  // The button's enabled state dates from the last rebuildToolbar, so the handler asks the
  // controller again before it starts a load.
  connect(_refresh, &QToolButton::clicked, this, [this] {
    if (_controller && !_controller->isBusy()) _controller->launch(_controller->loadFirst());
  });
  trailingRow->addWidget(_refresh);
  auto* header = new AppPageHeader(QStringLiteral("notifications_title"), trailing);
  header->setObjectName(QStringLiteral("notificationsHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The selection.
  _selected = list_screen::selectedCountText(QStringLiteral("notificationsSelectedCount"));
  _markRead = list_screen::iconButton(QStringLiteral("notificationsMarkReadButton"),
                                      QStringLiteral("notifications_mark_read"));
  connect(_markRead, &QToolButton::clicked, this, [this] {
    if (_controller) _controller->launch(_controller->markSelectedRead());
  });
  QWidget* selection =
      list_screen::selectionRow(QStringLiteral("notificationsSelectionRow"), _selected, {_markRead});
  column->addWidget(selection);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The unread-only filter: the box and its label both flip it.
  _unreadOnly = new QCheckBox;
  _unreadOnly->setObjectName(QStringLiteral("notificationsUnreadOnly"));
  _unreadOnly->setCursor(Qt::PointingHandCursor);
  // Unlike toggled, clicked is not emitted by setChecked, so rebuildToolbar can set the box
  // without flipping the filter again. The rebuild after the toggle puts the box at the
  // controller's value, whatever the click did to it.
  connect(_unreadOnly, &QCheckBox::clicked, this, [this] {
    if (_controller) _controller->toggleShowUnreadOnly();
    rebuildToolbar();
  });
  column->addWidget(_unreadOnly, 0, Qt::AlignLeft);
  column->addSpacing(list_screen::kPageSpacing);

  // 4. The table.
  const QPointer<NotificationsListScreen> self(this);
  _table = new NotificationsTableBox(controller, 600, [self](const AppNotification& notification) {
    if (self) launchIn(self, self->open(notification), QStringLiteral("opening a notification"));
  });
  column->addWidget(_table, 1);

  controller->subscribe(_table, NotificationsListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(selection, NotificationsListController::toolbarId, [this] { rebuildToolbar(); });
  // Touches the refresh, count, mark-read and filter widgets, so it has to come after they are
  // built; the table has already filled itself in its own constructor.
  rebuildToolbar();

  finishFrame(nullptr);
}

NotificationsListScreen::~NotificationsListScreen() = default;

void NotificationsListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool busy = _controller->isBusy();
  _refresh->setEnabled(!busy);
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  list_screen::showSelectedCount(_selected, _controller->selectedCount());
  // Needs an unread notification in the selection: with three selected and all of them read, the
  // count is still 3 but the button is off.
  list_screen::paintToolbarButton(_markRead, catalogue_buttons::kCheck, kMarkGreen,
                                  !busy && !_controller->selectedUnread().isEmpty());
  _unreadOnly->setText(tr_(QStringLiteral("notifications_filter_unread")));
  _unreadOnly->setEnabled(!busy);
  // Keeps setChecked from emitting toggled while the state is only being copied from the
  // controller.
  const QSignalBlocker quiet(_unreadOnly);
  _unreadOnly->setChecked(_controller->showUnreadOnly);
}

// Takes the notification by value: the coroutine can outlive the call that starts it, and a
// reference to the caller's item could dangle after a suspension.
QCoro::Task<> NotificationsListScreen::open(AppNotification notification) {
  const QPointer<NotificationsListScreen> self(this);
  const QPointer<NotificationsListController> list = _controller;
  if (!list) co_return;
  if (!notification.readAt) {
    try {
      auto marking = list->markRead(notification.id);
      co_await std::move(marking);
    } catch (...) {
      // markRead has shown the failure; the target does not open.
      co_return;
    }
  }
  // The screen may have been closed while markRead was awaited, and the target is opened with it
  // as parent.
  if (!self) co_return;
  try {
    // The broadcast test comes first, so it wins if both hold. A notification that meets neither
    // is marked read and opens nothing.
    if (notification.isAdminBroadcast()) {
      auto opening = openBroadcastNotification(notification, self);
      co_await std::move(opening);
    } else if (notification.linksToUserIssue()) {
      auto card =
          showIssueCardDialog(self, notification.issueCardAdminMode(), notification.entityId.trimmed());
      co_await std::move(card);
    }
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
}

// The refresh icon is drawn in the palette's text colour of the moment, so a new theme shows only
// after a rebuild.
void NotificationsListScreen::repaintForTheme() {
  rebuildToolbar();
  _table->rebuild();
}
