/*
 * Builds the reports page from a fixed catalogue that pairs a text stem with a member function of
 * WsReportsController. The constructor creates the controller, builds the page once and then
 * subscribes, so a controller notification leads to scheduleRebuild() and, on the next pass of the
 * event loop, to rebuild(). A rebuild throws the old body away and makes a new one, looking the
 * texts up again, so the page follows the current language. Choosing a row calls the paired member
 * function and passes the task it returns to the controller's launch().
 */
#include "view/apps/workspace/ws_reports_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "controller/apps/workspace/ws_reports_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/my_card.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "view/layouts/layout.h"

namespace {

using Operation = QCoro::Task<> (WsReportsController::*)(QWidget*);

// The stem is the root of several names: "turnover" gives the text keys "rpt_item_turnover_title"
// and "rpt_item_turnover_subtitle" and the row name "reportItem:turnover". A new entry therefore
// needs both texts under its stem.
struct CatalogueItem {
  const char* stem;
  Operation operation;
};

struct CatalogueGroup {
  const char* key;
  std::vector<CatalogueItem> items;
};

// The catalogue in display order.
const std::vector<CatalogueGroup>& catalogue() {
  using C = WsReportsController;
  // Built on the first call and kept for the whole run. It holds text keys and not translated
  // texts, which would otherwise stay in the language of that first call.
  static const std::vector<CatalogueGroup> groups = {
      {"rpt_group_supply_plans",
       {{"supply_statement", &C::showSupplyStatement},
        {"supply_fulfillment", &C::showSupplyFulfillment},
        {"supply_under", &C::showSupplyUnderfulfillment},
        {"supply_over", &C::showOverSupply}}},
      {"rpt_group_balances",
       {{"stock_balance", &C::showStockBalance},
        {"org_balance", &C::showOrgBalance},
        {"turnover", &C::showTurnover},
        {"product_card", &C::showProductCard},
        {"product_movements", &C::showProductMovements}}},
      {"rpt_group_transfers",
       {{"stock_transfers", &C::showStockTransfers},
        {"incoming", &C::showIncoming},
        {"outgoing", &C::showOutgoing}}},
      {"rpt_group_settlements",
       {{"org_debts", &C::showOrganizationDebts},
        {"settlement_provider", &C::showSettlementByProvider},
        {"settlement_target", &C::showSettlementByTarget},
        {"settlement_summary", &C::showSettlementSummary}}},
      {"rpt_group_special",
       {{"inventory", &C::showInventory},
        {"storno", &C::showStorno},
        {"user_activity", &C::showUserActivity},
        {"abc", &C::showAbcAnalysis}}},
  };
  return groups;
}

// A dense list row: the title over the smaller, dimmer subtitle, a chevron at the right end.
QWidget* itemRow(const _ReportItem& item) {
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(8);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  QLabel* title = stock_dialogs::_buildDataLabel(item.title, 500);
  title->setObjectName(QStringLiteral("reportItemTitle"));
  QLabel* subtitle = stock_dialogs::_buildDataLabel(item.subtitle, 400, true, true);
  subtitle->setObjectName(QStringLiteral("reportItemSubtitle"));
  texts->addWidget(title);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  MyTextOptions chevronOptions;
  chevronOptions.muted = true;
  row->addWidget(new MyText(QStringLiteral("›"), MyTextType::titleMedium, chevronOptions), 0,
                 Qt::AlignVCenter);

  // The container adds no padding because the row's own layout already sets 8 at the sides and 6
  // above and below.
  MyContainerOptions options;
  options.paddingAll = 0;
  options.borderRadiusAll = 6;
  options.color = Qt::transparent;
  options.onTap = item.action;
  auto* tile = new MyContainer(content, options);
  tile->setObjectName(QStringLiteral("reportItem:") + item.stem);
  tile->setCursor(Qt::PointingHandCursor);
  return tile;
}

}  // namespace

WsReportsScreen::WsReportsScreen(QWidget* parent) : QWidget(parent), ThemeRebuildMixin(this) {
  setObjectName(QStringLiteral("wsReportsScreen"));
  _controller = new WsReportsController();
  NavigationService::navigatorKey().put(_controller);
  _controller->onInit();

  _content = new QWidget();
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(24, 24, 24, 24);
  _column->setSpacing(0);
  // The first build is made directly, so the page has its content before it is placed in the
  // layout; later notifications go through the deferred path.
  rebuild();
  _controller->subscribe(_content, QString(), [this] { scheduleRebuild(); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_content, nullptr, true, this));
}

WsReportsScreen::~WsReportsScreen() = default;

void WsReportsScreen::onThemeRebuild() {
  rebuild();
}

// Joins requests together: the first one sets the flag and queues a rebuild, and more that arrive
// before it runs return at once. Three notifications in a row thus cost one rebuild.
void WsReportsScreen::scheduleRebuild() {
  if (_rebuildScheduled) return;
  _rebuildScheduled = true;
  QTimer::singleShot(0, this, [this] { rebuild(); });
}

void WsReportsScreen::rebuild() {
  // Cleared first, so that a request made from here on can queue the next rebuild.
  _rebuildScheduled = false;
  // Rebuilds run from the event loop, never inside a handler of the old rows.
  delete _body;
  _body = new QWidget(_content);
  _body->setObjectName(QStringLiteral("reportsBody"));
  auto* column = new QVBoxLayout(_body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new AppPageHeader(QStringLiteral("ws_nav_reports"));
  header->setObjectName(QStringLiteral("reportsHeader"));
  column->addWidget(header, 0, Qt::AlignLeft);
  column->addSpacing(24);
  column->addWidget(_buildReportGroups());
  column->addStretch(1);
  // Deleting the old body also took it out of this layout, so the new one stands in its place and
  // the column holds a single body.
  _column->addWidget(_body);
}

QWidget* WsReportsScreen::_buildReportGroups() {
  auto* groups = new QWidget();
  groups->setObjectName(QStringLiteral("reportGroups"));
  auto* column = new QVBoxLayout(groups);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (const CatalogueGroup& group : catalogue()) {
    QList<_ReportItem> items;
    for (const CatalogueItem& entry : group.items) {
      const QString stem = QString::fromLatin1(entry.stem);
      _ReportItem item;
      item.stem = stem;
      const QString titleKey = QStringLiteral("rpt_item_") + stem + QStringLiteral("_title");
      const QString subtitleKey = QStringLiteral("rpt_item_") + stem + QStringLiteral("_subtitle");
      item.title = tr_(titleKey);
      item.subtitle = tr_(subtitleKey);
      // The row may outlast what it acts on, so the controller and the screen are held by guarded
      // pointers and tested at the click. The member pointer is copied out of the catalogue entry;
      // calling it with the screen as parent widget yields the task that launch() takes.
      item.action = [controller = _controller, screen = QPointer<QWidget>(this),
                     operation = entry.operation] {
        if (!controller || !screen) return;
        controller->launch((controller.data()->*operation)(screen.data()));
      };
      items << item;
    }
    column->addWidget(_buildGroup(tr_(QString::fromLatin1(group.key)), items));
  }
  return groups;
}

// Makes one card: the heading, a gap of 12, then a row for each item in the given order. The gap
// between cards comes from the bottom margin of 24, so the column of groups needs no spacing of
// its own.
QWidget* WsReportsScreen::_buildGroup(const QString& heading, const QList<_ReportItem>& items) {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  MyTextOptions headingOptions;
  headingOptions.fontWeight = 600;
  headingOptions.fontSize = 16;
  auto* title = new MyText(heading, MyTextType::titleMedium, headingOptions);
  title->setObjectName(QStringLiteral("reportGroupHeading"));
  column->addWidget(title);
  column->addSpacing(12);
  for (const _ReportItem& item : items) column->addWidget(itemRow(item));

  MyContainerOptions options;
  options.borderRadiusAll = 8;
  options.paddingAll = 16;
  options.bordered = true;
  options.margin = QMargins(0, 0, 0, 24);
  auto* card = new MyContainer(content, options);
  card->setObjectName(QStringLiteral("reportGroup"));
  return card;
}
