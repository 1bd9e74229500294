#include "view/apps/support/notifications_list_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/apps/support/notifications_list_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/notification_open.h"
#include "helpers/widgets/app_page_header.h"
#include "helpers/widgets/generic_table_toolbar.h"
#include "helpers/widgets/inbox_count_badge.h"
#include "helpers/widgets/list_toolbar_button.h"
#include "helpers/widgets/my_text.h"
#include "view/apps/catalogue_table_box.h"
#include "view/apps/support/notifications_table_box.h"
#include "view/layouts/layout.h"

namespace {

constexpr int kPageSpacing = 24;
const QColor kMarkGreen(0x43, 0xA0, 0x47);
const QColor kDisabled(0x9E, 0x9E, 0x9E);

int pagePaddingFor(double logicalWidth) {
  const double rounded = std::round(logicalWidth / 20) * 20;
  return rounded >= 1200 ? kPageSpacing : kPageSpacing / 2;
}

}  // namespace

NotificationsListScreen::NotificationsListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("notificationsListScreen"));
  auto* controller = new NotificationsListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller);
  TopBarActionsController::actionsCtrl().clearActions();

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 10);
  column->setSpacing(0);

  // 1. The title with the unread count and the refresh.
  auto* trailing = new QWidget;
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->setSpacing(8);
  auto* pill = new InboxUnreadPill(&NotificationsInboxService::instance().unreadCount());
  pill->setObjectName(QStringLiteral("notificationsUnreadPill"));
  trailingRow->addWidget(pill, 0, Qt::AlignVCenter);
  _refresh = listToolbarButton(QStringLiteral("notificationsRefreshButton"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [this] {
    if (_controller && !_controller->isBusy()) _controller->launch(_controller->loadFirst());
  });
  trailingRow->addWidget(_refresh);
  auto* header = new AppPageHeader(tr_(QStringLiteral("notifications_title")), trailing);
  header->setObjectName(QStringLiteral("notificationsHeader"));
  column->addWidget(header);
  column->addSpacing(kPageSpacing);

  // 2. The selection.
  auto* selection = new QWidget;
  selection->setObjectName(QStringLiteral("notificationsSelectionRow"));
  auto* selectionRow = new QHBoxLayout(selection);
  selectionRow->setContentsMargins(0, 0, 0, 0);
  selectionRow->setSpacing(8);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 600;
  _selected = new MyText(QString(), MyTextType::bodyMedium, selectedOptions);
  _selected->setObjectName(QStringLiteral("notificationsSelectedCount"));
  selectionRow->addWidget(_selected, 0, Qt::AlignVCenter);
  _markRead = listToolbarButton(QStringLiteral("notificationsMarkReadButton"),
                                QStringLiteral("notifications_mark_read"));
  connect(_markRead, &QToolButton::clicked, this, [this] {
    if (_controller) _controller->launch(_controller->markSelectedRead());
  });
  selectionRow->addWidget(_markRead);
  selectionRow->addStretch(1);
  column->addWidget(selection);
  column->addSpacing(kPageSpacing);

  // 3. The unread-only filter: the box and its label both flip it.
  _unreadOnly = new QCheckBox(tr_(QStringLiteral("notifications_filter_unread")));
  _unreadOnly->setObjectName(QStringLiteral("notificationsUnreadOnly"));
  _unreadOnly->setCursor(Qt::PointingHandCursor);
  connect(_unreadOnly, &QCheckBox::clicked, this, [this] {
    if (_controller) _controller->toggleShowUnreadOnly();
    rebuildToolbar();
  });
  column->addWidget(_unreadOnly, 0, Qt::AlignLeft);
  column->addSpacing(kPageSpacing);

  // 4. The table.
  const QPointer<NotificationsListScreen> self(this);
  _table = new NotificationsTableBox(controller, 600, [self](const AppNotification& notification) {
    if (self) launchIn(self, self->open(notification), QStringLiteral("opening a notification"));
  });
  column->addWidget(_table, 1);

  controller->subscribe(_table, NotificationsListController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(selection, NotificationsListController::toolbarId, [this] { rebuildToolbar(); });
  rebuildToolbar();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, nullptr, false, this));
  recomputeMetrics();
}

NotificationsListScreen::~NotificationsListScreen() {
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

void NotificationsListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool busy = _controller->isBusy();
  _refresh->setEnabled(!busy);
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") +
                     QString::number(_controller->selectedCount()));
  const bool canMark = !busy && !_controller->selectedUnread().isEmpty();
  _markRead->setEnabled(canMark);
  _markRead->setIcon(strokeIcon(catalogue_buttons::kCheck, canMark ? kMarkGreen : kDisabled, 20));
  _unreadOnly->setEnabled(!busy);
  const QSignalBlocker quiet(_unreadOnly);
  _unreadOnly->setChecked(_controller->showUnreadOnly);
}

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
  if (!self) co_return;
  try {
    if (notification.isAdminBroadcast()) {
      auto opening = openBroadcastNotification(notification, self);
      co_await std::move(opening);
    }
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
}

void NotificationsListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeMetrics();
}

void NotificationsListScreen::recomputeMetrics() {
  const QWidget* host = window();
  const int padding = pagePaddingFor(host ? host->width() : width());
  if (padding == _pagePadding) return;
  _pagePadding = padding;
  _page->layout()->setContentsMargins(padding, 0, padding, 10);
}
