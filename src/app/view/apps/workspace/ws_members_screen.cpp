#include "view/apps/workspace/ws_members_screen.h"

#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller/layout/top_bar_actions_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/app_page_header.h"
#include "helpers/widgets/generic_table_toolbar.h"
#include "helpers/widgets/ws_members_table_box.h"
#include "view/apps/list_screen_parts.h"
#include "view/layouts/layout.h"

WsMembersScreen::WsMembersScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wsMembersScreen"));
  auto* controller = new WsMembersController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller);

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(0, 0, 0, 10);
  column->setSpacing(0);

  // The header with the refresh button, then the table.
  _refresh = list_screen::iconButton(QStringLiteral("membersRefreshButton"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [this] {
    if (_controller && !_controller->isRefreshing()) _controller->launch(_controller->refreshOnlineStatus());
  });
  auto* header = new AppPageHeader(tr_(QStringLiteral("ws_nav_users")), _refresh);
  header->setObjectName(QStringLiteral("membersHeader"));
  column->addWidget(header);
  column->addSpacing(8);
  _table = new WsMembersTableBox(controller);
  column->addWidget(_table, 1);

  controller->subscribe(_table, WsMembersController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(header, WsMembersController::toolbarId, [this] { rebuildToolbar(); });
  rebuildToolbar();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, nullptr, false, this));
  recomputeMetrics();

  const QPointer<WsMembersScreen> self(this);
  _themeListener = ThemeCustomizer::addListener([self](const ThemeCustomizer&, const ThemeCustomizer&) {
    QTimer::singleShot(0, self, [self] {
      if (!self) return;
      self->rebuildToolbar();
      self->_table->rebuild();
    });
  });
  QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().clearActions(); });
}

WsMembersScreen::~WsMembersScreen() {
  ThemeCustomizer::removeListener(_themeListener);
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

void WsMembersScreen::rebuildToolbar() {
  if (!_controller) return;
  _refresh->setEnabled(!_controller->isRefreshing());
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
}

void WsMembersScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputeMetrics();
}

void WsMembersScreen::recomputeMetrics() {
  const QWidget* host = window();
  const int gap = list_screen::pageGapFor(host ? host->width() : width());
  if (gap < 0 || gap == _pageGap) return;
  _pageGap = gap;
  _page->layout()->setContentsMargins(gap, 0, gap, 10);
}
