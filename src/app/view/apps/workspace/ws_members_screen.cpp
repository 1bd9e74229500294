/*
 * Builds the members page: a header with a refresh button above a table, both fed by one
 * controller. The controller's updates come back through two ids, one rebuilding the table and the
 * other the button, so a change in refreshing state alone leaves the rows untouched. The screen
 * holds the controller by weak pointer and does nothing on a click or toolbar rebuild once it is
 * gone.
 */
#include "view/apps/workspace/ws_members_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "helpers/widgets/workspaces/ws_members_table_box.h"

WsMembersScreen::WsMembersScreen(QWidget* parent) : ScreenFrame(parent) {
  setObjectName(QStringLiteral("wsMembersScreen"));
  auto* controller = new WsMembersController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller);

  // The header with the refresh button, then the table.
  QVBoxLayout* column = pageColumn();
  _refresh = list_screen::iconButton(QStringLiteral("membersRefreshButton"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [this] {
    // A click during a running refresh is dropped here, even if the button has not been repainted
    // as disabled yet.
    if (_controller && !_controller->isRefreshing()) _controller->launch(_controller->refreshOnlineStatus());
  });
  auto* header = new AppPageHeader(QStringLiteral("ws_nav_users"), _refresh);
  header->setObjectName(QStringLiteral("membersHeader"));
  column->addWidget(header);
  column->addSpacing(8);
  _table = new WsMembersTableBox(controller);
  column->addWidget(_table, 1);

  controller->subscribe(_table, WsMembersController::tableId, [this] { _table->rebuild(); });
  controller->subscribe(header, WsMembersController::toolbarId, [this] { rebuildToolbar(); });
  rebuildToolbar();
  finishFrame(nullptr);
}

void WsMembersScreen::repaintForTheme() {
  rebuildToolbar();
  _table->rebuild();
}

void WsMembersScreen::rebuildToolbar() {
  if (!_controller) return;
  _refresh->setEnabled(!_controller->isRefreshing());
  // The icon is drawn in the palette's text colour, so a theme change has to pass through here
  // again.
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
}
