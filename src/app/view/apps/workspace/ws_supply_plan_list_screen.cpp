/*
 * Shows a tree of stocks above a table of supply plan positions and runs the dialogs that change
 * both. The state of stocks and plans lives in the controller, while the screen keeps the filter
 * text and the split ratio. Updates arrive through subscriptions that rebuild one pane each:
 * header, stock toolbar, tree or positions. A click starts a coroutine through the controller's
 * launch; it asks its questions in dialogs, then hands the result to the controller. The screen
 * can be destroyed while a dialog is open, so a flow that needs it afterwards holds a guarded
 * pointer and checks it after the wait.
 */
#include "view/apps/workspace/ws_supply_plan_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "controller/apps/workspace/product_analogs_opener.h"
#include "controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "controller/product_journal_access.h"
#include "core/launch_in.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/csv_header_controller.h"
#include "helpers/utils/csv_io.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/format_exception.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"
#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/clear_layout.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_card.h"
#include "helpers/widgets/reports/supply_plan_substitutions_dialog.h"
#include "helpers/widgets/stocks/stock_dialogs.h"
#include "helpers/widgets/stocks/stock_operation_dialogs.h"
#include "helpers/widgets/stocks/stock_picker_dialog.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "view/apps/workspace/stock_catalogue_callbacks.h"
#include "view/layouts/layout.h"

namespace {

using Controller = WsSupplyPlanListController;
using ScreenPtr = QPointer<WsSupplyPlanListScreen>;

const QColor kBlue600(0x1E, 0x88, 0xE5);
const QColor kAmber700(0xFF, 0xA0, 0x00);
const QColor kOrange700(0xF5, 0x7C, 0x00);
const QColor kRed600(0xE5, 0x39, 0x35);

const QByteArray kPlusGlyph = "<path d='M12 5v14M5 12h14'/>";
const QByteArray kMoveGlyph =
    "<path d='M12 3v18M3 12h18M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3'/>";
const QByteArray kLockGlyph =
    "<rect x='5' y='11' width='14' height='10' rx='2'/><path d='M8 11V7a4 4 0 0 1 8 0v4'/>";
const QByteArray kUnlockGlyph =
    "<rect x='5' y='11' width='14' height='10' rx='2'/><path d='M8 11V7a4 4 0 0 1 8 0'/>";
const QByteArray kCsvGlyph = "<path d='M6 3h8l4 4v14H6zM14 3v4h4M12 11v6M9 14l3 3 3-3'/>";

// The theme is read at each call, so a widget painted or rebuilt later takes the colour of the
// theme then in force.
QColor mutedText(int alpha) {
  QColor color = AdminTheme::theme().contentTheme.onBackground;
  color.setAlpha(alpha);
  return color;
}

// An icon button of the toolbars: the label as its tooltip, the icon in its colour, faded when there
// is no action.
QToolButton* toolbarButton(const QByteArray& glyph, const QString& label, const QColor& color,
                           const QString& name, std::function<void()> action) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setToolTip(label);
  button->setIconSize(QSize(20, 20));
  // An empty std::function converts to false, so a caller turns the button off by passing no
  // action at all.
  button->setEnabled(bool(action));
  button->setIcon(strokeIcon(glyph, action ? color : mutedText(60), 20));
  button->setCursor(Qt::PointingHandCursor);
  // The action is moved away here, so the tests of it above have to come first. With the button as
  // the context object, the connection ends together with the button.
  if (action) QObject::connect(button, &QToolButton::clicked, button, std::move(action));
  return button;
}

// The 8 px strip between the card and the table: a short bar in its middle, dragged vertically.
class SplitDivider : public QWidget {
 public:
  // The callback must not be empty, because a drag calls it without a test.
  explicit SplitDivider(std::function<void(double dy)> onDrag) : _onDrag(std::move(onDrag)) {
    setObjectName(QStringLiteral("supplyPlanDivider"));
    setFixedHeight(8);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mutedText(70));
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 2.5, 40, 3), 1.5, 1.5);
  }
  // Global coordinates are needed because the strip itself moves during the drag; a position
  // within the strip would shift with it and make the steps wrong.
  void mousePressEvent(QMouseEvent* event) override { _last = event->globalPosition().y(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A move event carries no single button, so the held ones are tested; a drag with another
    // button alone does nothing.
    if (!(event->buttons() & Qt::LeftButton)) return;
    const double y = event->globalPosition().y();
    _onDrag(y - _last);
    // Each call reports only the way since the previous move, not since the press. A pointer going
    // from 300 to 310 and then to 315 gives steps of 10 and 5.
    _last = y;
  }

 private:
  std::function<void(double)> _onDrag;
  double _last = 0;
};

// The guarded pointer is taken by value, so the coroutine frame owns its copy and does not depend
// on the lambda that started it. With the controller gone, the answer is an empty list.
QCoro::Task<QList<Stock>> topStocksVia(QPointer<WsSupplyPlanListController> controller) {
  if (!controller) co_return QList<Stock>();
  co_return co_await controller->listTopStocks();
}

QCoro::Task<QList<Stock>> childStocksVia(QPointer<WsSupplyPlanListController> controller, QString parentId) {
  if (!controller) co_return QList<Stock>();
  co_return co_await controller->listChildStocks(std::move(parentId));
}

// The loader keeps a guarded pointer rather than the raw one, since the picker may call it long
// after the screen made it.
StockTopLevelLoader topStocksLoader(Controller* controller) {
  const QPointer<WsSupplyPlanListController> c(controller);
  return [c] { return topStocksVia(c); };
}

// Reports through `created` whether a plan was really made, because the dialog's own end does not
// tell the calling flow. The flag stays false after a failure, and since it is shared it lives as
// long as either side needs it.
QCoro::Task<bool> submitPlan(QPointer<WsSupplyPlanListController> controller, std::shared_ptr<bool> created,
                             ReceiptSave receipt, QString providerId, QString targetId) {
  if (!controller) co_return false;
  const bool ok = co_await controller->createSupplyPlan(receipt.documentIds, receipt.note, receipt.quantity,
                                                        receipt.productId, providerId, targetId);
  if (ok) *created = true;
  co_return ok;
}

// Only the quantity and the note are new; the product, provider and target go back as they stand
// in the copied plan. A typed "1,5" is sent as "1.5".
QCoro::Task<bool> submitPlanEdit(QPointer<WsSupplyPlanListController> controller, SupplyPlan plan,
                                 QString quantity, std::optional<QString> note) {
  if (!controller) co_return false;
  // Quantities travel with a point, whichever mark was typed.
  quantity.replace(QLatin1Char(','), QLatin1Char('.'));
  co_return co_await controller->updateSupplyPlan(plan.id, std::move(note), std::move(quantity),
                                                  plan.productId, plan.providerId, plan.targetId);
}

// The texts are taken by value because the call continues after the form's callback has returned,
// when references to its arguments could be dead.
QCoro::Task<bool> submitStock(QPointer<WsSupplyPlanListController> controller, QString inn, QString name,
                              QString path, bool isProvider) {
  if (!controller) co_return false;
  co_return co_await controller->createStock(std::move(inn), std::move(name), std::move(path), isProvider);
}

QCoro::Task<bool> submitRename(QPointer<WsSupplyPlanListController> controller, QString id, QString name) {
  if (!controller) co_return false;
  co_return co_await controller->updateStock(std::move(id), std::move(name));
}

// The text the header check gives for a CSV file that cannot be read as one.
QString csvFailureText(const FormatException& error) {
  // This one error code gets a text of its own that ends with the expected header, its titles
  // joined by ";". The message of another error is used as a translation key.
  if (error.message == u"invalid_csv_header")
    return tr_(QStringLiteral("ws_csv_header_invalid")) +
           kStockAndPlanCsvHeaders.localizedHeaders().join(QLatin1Char(';'));
  return tr_(error.message);
}

// An empty text as no text at all.
std::optional<QString> textOrNothing(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// Builds each lasting widget once and subscribes the rebuild methods. Later updates refill these
// widgets instead of replacing them, so the pointers kept in the members stay the same.
WsSupplyPlanListScreen::WsSupplyPlanListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wsSupplyPlanListScreen"));
  _controller = new WsSupplyPlanListController();
  NavigationService::navigatorKey().put(_controller, WsSupplyPlanListController::tag);
  Controller* controller = _controller;

  _page = new QWidget;
  auto* column = new QVBoxLayout(_page);
  column->setContentsMargins(24, 0, 24, 12);
  column->setSpacing(12);

  // 1. The page header with its refresh.
  _refresh = new QToolButton;
  _refresh->setObjectName(QStringLiteral("supplyPlanRefresh"));
  _refresh->setAutoRaise(true);
  setTranslatedToolTip(_refresh, QStringLiteral("refresh"));
  // The guarded pointer is tested at the click, since the button holds no claim on the
  // controller's life.
  connect(_refresh, &QToolButton::clicked, this, [c = QPointer<WsSupplyPlanListController>(controller)] {
    if (c) c->launch(c->loadTree());
  });
  auto* header = new AppPageHeader(QStringLiteral("ws_supply_plan_title"), _refresh);
  column->addWidget(header, 0, Qt::AlignLeft);
  // The header listens to the same update id as the stock toolbar, because the busy state switches
  // the buttons of both.
  controller->subscribe(_refresh, Controller::kToolbarId, [this] { rebuildHeader(); });

  // 2. The body: the card with the toolbar and the tree, the divider, the positions.
  _body = new QWidget;
  _body->setObjectName(QStringLiteral("supplyPlanBody"));
  column->addWidget(_body, 1);

  _toolbar = new QWidget;
  _toolbar->setObjectName(QStringLiteral("supplyPlanStockToolbar"));
  auto* toolbarRow = new QHBoxLayout(_toolbar);
  toolbarRow->setContentsMargins(0, 0, 0, 0);
  toolbarRow->setSpacing(8);
  controller->subscribe(_toolbar, Controller::kToolbarId, [this] { rebuildToolbar(); });

  _treePanel = new QStackedWidget;
  _treePanel->setObjectName(QStringLiteral("supplyPlanTreeArea"));
  _treeSpinner = new BusySpinner(24, 2.5);
  _treeSpinner->setObjectName(QStringLiteral("supplyPlanTreeSpinner"));
  auto* spinnerPage = new QWidget;
  auto* spinnerColumn = new QVBoxLayout(spinnerPage);
  spinnerColumn->addWidget(_treeSpinner, 0, Qt::AlignCenter);
  // The spinner page has to be added first: rebuildTree shows it by index 0 and the tree by its
  // widget.
  _treePanel->addWidget(spinnerPage);
  // The rows are drawn, never made into widgets: a stock name of any length costs what its row shows.
  _tree = new StockTreeView(StockTreeViewOptions{
      .expanders = true, .checkBoxes = true, .providerBadge = true, .blockedMark = true});
  _tree->setObjectName(QStringLiteral("supplyPlanTree"));
  _treePanel->addWidget(_tree);
  // Turns a row of the tree into a stock id. Row 0 is the "all stocks" row and has no stock behind
  // it, so it gives an empty id, as does a row outside the list; the handlers below ignore an
  // empty id.
  const auto idAt = [this](int row) -> QString {
    const QList<StockTreeRow>& rows = _tree->treeModel()->rows();
    return row > 0 && row < rows.size() ? rows[row].node->stock.id : QString();
  };
  const QPointer<WsSupplyPlanListController> guarded(controller);
  connect(_tree, &StockTreeView::rowClicked, this, [guarded, idAt](int row) {
    if (!guarded) return;
    // The root has its own call because it cannot be selected by an id.
    if (row == 0) {
      guarded->selectRoot();
    } else if (const QString id = idAt(row); !id.isEmpty()) {
      guarded->launch(guarded->selectNode(id));
    }
  });
  // The row is resolved to an id at the click, against the rows the model holds at that moment, so
  // the handler stays right after the tree has been rebuilt.
  connect(_tree, &StockTreeView::expanderClicked, this, [guarded, idAt](int row) {
    if (const QString id = idAt(row); guarded && !id.isEmpty()) guarded->launch(guarded->toggleNode(id));
  });
  connect(_tree, &StockTreeView::checkBoxClicked, this, [guarded, idAt](int row) {
    if (const QString id = idAt(row); guarded && !id.isEmpty()) guarded->launch(guarded->toggleCheck(id));
  });
  controller->subscribe(_treePanel, Controller::kTreeId, [this] { rebuildTree(); });

  auto* cardContent = new QWidget;
  auto* cardColumn = new QVBoxLayout(cardContent);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  cardColumn->setSpacing(12);
  cardColumn->addWidget(_toolbar);
  cardColumn->addWidget(_treePanel, 1);
  MyCardOptions cardOptions;
  cardOptions.paddingAll = 12;
  // The card, the divider and the table are direct children of the body, which has no layout.
  // Their places come from layoutBody alone, so a change of the body's size or of the ratio has to
  // be followed by a call of it.
  _card = new MyCard(cardContent, cardOptions, _body);
  _card->setObjectName(QStringLiteral("supplyPlanTreeCard"));

  // The body's height is read at each drag step, so a window resized in between is taken into
  // account. The lower bound of 1 keeps the later division away from zero.
  _divider = new SplitDivider([this](double dy) { dragDivider(dy, std::max(1, _body->height())); });
  _divider->setParent(_body);

  _planActions = new QWidget;
  _planActions->setObjectName(QStringLiteral("supplyPlanActions"));
  // The layout belongs to the widget from here on; rebuildPlans fetches it back with a cast to
  // QHBoxLayout, so its type must not change.
  new QHBoxLayout(_planActions);
  _counter = new QLabel;
  _counter->setObjectName(QStringLiteral("supplyPlanCounter"));
  // The table starts with just its id. Columns, rows and callbacks come with rebuildPlans, which
  // passes the same id again.
  GenericTableProps props;
  props.tableId = QStringLiteral("ws_supply_plans_v3");
  _table = new GenericTable(props, _body);
  _table->setObjectName(QStringLiteral("supplyPlanTable"));
  controller->subscribe(_table, Controller::kPlansId, [this] { rebuildPlans(); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(_page, nullptr, false, this));

  // Fills the panes from the controller's present state. These calls need the widgets made above,
  // so they cannot move further up.
  rebuildHeader();
  rebuildToolbar();
  rebuildTree();
  rebuildPlans();
  // This screen puts nothing into the top bar.
  QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().clearActions(); });
  // Comes last, so that an update it sends finds the widgets built and the subscriptions in place.
  controller->onInit();
}

WsSupplyPlanListScreen::~WsSupplyPlanListScreen() {
  TopBarActionsController::actionsCtrl().clearActions();
}

void WsSupplyPlanListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The page margin follows the window's width, rounded to 20.
  const int width = window() ? window()->width() : this->width();
  // Integer division rounds to the nearest 20, so the wide margin starts a little below 1200. A
  // width of 1190 becomes 1200 and gets 24; 1189 becomes 1180 and gets 12.
  const int rounded = ((width + 10) / 20) * 20;
  const int margin = rounded >= 1200 ? 24 : 12;
  // The margins are set only when they differ, which spares the page a new layout pass on each
  // step of a resize.
  if (auto* column = static_cast<QVBoxLayout*>(_page->layout()); column->contentsMargins().left() != margin)
    column->setContentsMargins(margin, 0, margin, 12);
  // Put off to the next turn of the event loop, because the page's layout may not have given the
  // body its new size yet and layoutBody would then work with the old height.
  QTimer::singleShot(0, this, [self = ScreenPtr(this)] {
    if (self) self->layoutBody();
  });
}

// Turns the drag from pixels into a share of the body: 30 px on a body of 600 adds 0.05 to the
// ratio. The ratio is kept within its own limits here, while layoutBody may limit the height
// further without changing the stored ratio, so a larger window gets the chosen share back.
void WsSupplyPlanListScreen::dragDivider(double dy, double bodyHeight) {
  _splitRatio = std::clamp(_splitRatio + dy / std::max(1.0, bodyHeight), kMinSplit, kMaxSplit);
  layoutBody();
}

// The card and the table share the body's height: the card gets the split ratio of it within its
// bounds, the table the rest.
void WsSupplyPlanListScreen::layoutBody() {
  // Before the body has a height, 600 stands in for it, so the first geometry is usable. The 8
  // taken off next is the divider strip, which leaves `a` for the card and the table together.
  const double h = _body->height() > 0 ? _body->height() : 600;
  const double a = std::max(h - 8, 0.0);
  // The smallest card height is 84, or all of `a` when there is less. The upper bounds below are
  // written as a maximum with `m` or `l` because std::clamp requires that its low bound is not
  // above its high one.
  const double m = std::min(84.0, a);
  // The card's preferred least height is 148, cut to what is there: with `a` at 100 it becomes
  // 100.
  const double p = std::clamp(148.0, m, std::max(m, a));
  double b = 280;
  // The table wants at least 280. Below 428 in total both wishes cannot be met, and the table
  // gives way first: with `a` at 300 it keeps 300 - 148 = 152, and with `a` at 148 or less it
  // keeps nothing.
  if (a < 280 + p) b = std::clamp(a - p, 0.0, 280.0);
  // The card may grow only until the table is down to its least height: with `a` at 600 that is
  // 320.
  const double t = std::clamp(a - b, m, std::max(m, a));
  const double l = std::clamp(p, m, std::max(m, t));
  // Applies the ratio within these bounds. With `a` at 600 the card lies between 148 and 320, so a
  // ratio of 0.4 gives 240 and a ratio of 0.7 stops at 320. With `a` at 300 both bounds are 148
  // and dragging has no effect.
  const int cardHeight = int(std::clamp(_splitRatio * a, l, std::max(l, t)));
  const int w = _body->width();
  _card->setGeometry(0, 0, w, cardHeight);
  _divider->setGeometry(0, cardHeight, w, 8);
  // The table starts below the strip and takes what the card left over; for `a` at 600 and a card
  // of 240 that is 360. It may come down to 0 in a very low body.
  _table->setGeometry(0, cardHeight + 8, w, std::max(0, int(a) - cardHeight));
  // On a shrinking card the tree disappears first: a card of 60 still shows the toolbar but no
  // tree. Hiding them keeps the card's layout from squeezing both into too little room.
  _toolbar->setVisible(cardHeight >= 8);
  _treePanel->setVisible(cardHeight >= 68);
}

void WsSupplyPlanListScreen::rebuildHeader() {
  // Refresh is also off while the tree loads, so the button cannot start a second load on top of
  // the first.
  const bool enabled = !_controller->isTreeLoading() && !_controller->isBusy();
  _refresh->setEnabled(enabled);
  _refresh->setIcon(
      strokeIcon(stroke_glyph::kRefresh, enabled ? AppTheme::primaryColor() : mutedText(60), 20));
}

std::function<void()> WsSupplyPlanListScreen::action(QCoro::Task<> (WsSupplyPlanListScreen::*start)(),
                                                     bool enabled) {
  // An empty function is the sign for "not available now"; toolbarButton turns it into a disabled,
  // faded button. That way one condition decides both the look and the behaviour.
  if (!enabled) return {};
  // The flow is a member coroutine and starts only at the click. Its frame uses the screen through
  // `this`, which does not keep the screen alive, hence the guarded pointer here and the checks
  // inside the flows.
  return [self = ScreenPtr(this), start] {
    if (self) self->_controller->launch((self.data()->*start)());
  };
}

void WsSupplyPlanListScreen::rebuildToolbar() {
  auto* row = static_cast<QHBoxLayout*>(_toolbar->layout());
  // The buttons carry their icon, label and enabled state from the moment they are made, so a
  // change replaces the whole row instead of updating it.
  clearLayout(row);
  const ScreenPtr self(this);
  const bool idle = !_controller->isBusy();
  const SupplyPlanTreeNodePtr selected = _controller->selectedNode();
  // The four buttons that act on a stock need a selected one and an idle controller, while
  // creating needs only the idle controller, since a stock can also be made at the top level.
  const bool stock = selected && idle;
  // The selection is tested before the node is read. Without one the button shows the lock and
  // stays disabled.
  const bool blocked = selected && selected->stock.isBlocked;
  row->addWidget(toolbarButton(kPlusGlyph, tr_(QStringLiteral("ws_stock_create")), palette::kGreen600,
                               QStringLiteral("supplyPlanCreateStock"),
                               action(&WsSupplyPlanListScreen::createStockFlow, idle)));
  row->addWidget(toolbarButton(kMoveGlyph, tr_(QStringLiteral("ws_stock_move")), kBlue600,
                               QStringLiteral("supplyPlanMoveStock"),
                               action(&WsSupplyPlanListScreen::moveStockFlow, stock)));
  row->addWidget(toolbarButton(stroke_glyph::kEdit, tr_(QStringLiteral("ws_stock_edit")), kAmber700,
                               QStringLiteral("supplyPlanEditStock"),
                               action(&WsSupplyPlanListScreen::renameStock, stock)));
  row->addWidget(
      toolbarButton(blocked ? kUnlockGlyph : kLockGlyph,
                    blocked ? tr_(QStringLiteral("ws_stock_unblock")) : tr_(QStringLiteral("ws_stock_block")),
                    blocked ? palette::kGreen600 : kOrange700, QStringLiteral("supplyPlanBlockStock"),
                    action(&WsSupplyPlanListScreen::toggleBlockStock, stock)));
  row->addWidget(toolbarButton(stroke_glyph::kTrash, tr_(QStringLiteral("ws_stock_delete")), kRed600,
                               QStringLiteral("supplyPlanDeleteStock"),
                               action(&WsSupplyPlanListScreen::deleteStockFlow, stock)));
  row->addStretch(1);
}

void WsSupplyPlanListScreen::rebuildTree() {
  if (_controller->isTreeLoading()) {
    // The rows of the previous load stay in the model behind the spinner until the next call
    // replaces them.
    _treePanel->setCurrentIndex(0);
    return;
  }
  // The first row is the root, all stocks; the stocks follow in display order.
  QList<StockTreeRow> rows;
  // This stock exists for display only and gives the root row its name. It has to stay at row 0,
  // because the click handlers treat that row as the root and skip it for expanding and checking.
  Stock all;
  all.name = tr_(QStringLiteral("ws_nav_warehouses"));
  const bool rootSelected = _controller->isRootSelected();
  rows.append(StockTreeRow{.node = std::make_shared<StockTreeNode>(all),
                           .highlighted = rootSelected,
                           .checked = false,
                           .checkBox = false});
  // With the root selected no stock is highlighted, whatever node the controller may still hold.
  const SupplyPlanTreeNodePtr selected = rootSelected ? nullptr : _controller->selectedNode();
  for (const SupplyPlanTreeNodePtr& node : _controller->flatVisibleNodes()) {
    // Compared by id and not by pointer, so the highlight also holds when the same stock sits in a
    // different node object.
    const bool isSelected = selected && selected->stock.id == node->stock.id;
    rows.append(StockTreeRow{
        .node = node, .highlighted = isSelected, .checked = _controller->isChecked(node->stock.id)});
  }
  // A select, check or expand keeps the rows where the user left them.
  const int scrolled = _tree->verticalScrollBar()->value();
  _tree->treeModel()->setRows(std::move(rows));
  // The scroll bar limits the value to its new range, so after a collapse that leaves fewer rows
  // the view ends at the last possible position.
  _tree->verticalScrollBar()->setValue(scrolled);
  _treePanel->setCurrentWidget(_tree);
}

QStringList WsSupplyPlanListScreen::searchWords() const {
  // Splits the filter at any run of white space, so "  Steel  pipe " gives "steel" and "pipe". A
  // text of blanks alone gives an empty list, which stands for no filter.
  return _searchText.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Every word has to occur in some field, and different words may be found in different fields:
// "pipe 10" finds a plan with the product "Steel pipe" and the quantity "10.000". The quantity is
// searched as sent, not in the short form the table shows. Without words each plan matches.
bool WsSupplyPlanListScreen::matches(const SupplyPlan& plan, const QStringList& words) const {
  const QStringList fields{
      plan.productName, plan.productModel, plan.productArticle, plan.manufacturerName,
      plan.unitName,    plan.providerName, plan.plannedQty,     plan.note.value_or(QString())};
  return std::all_of(words.begin(), words.end(), [&](const QString& word) {
    return std::any_of(fields.begin(), fields.end(),
                       [&](const QString& field) { return field.contains(word, Qt::CaseInsensitive); });
  });
}

// Gives the table's rows in two passes: first the selected plans, whether they match the filter or
// not, then the unselected ones that match. With the plans A, B and C, C selected and only A
// matching, the result is C, A. The two conditions exclude each other, so no plan comes twice.
QList<SupplyPlan> WsSupplyPlanListScreen::tablePlans() const {
  const QStringList words = searchWords();
  const QSet<QString>& selected = _controller->selectedPlanIds();
  QList<SupplyPlan> out;
  for (const SupplyPlan& plan : _controller->plans())
    if (selected.contains(plan.id)) out.append(plan);
  for (const SupplyPlan& plan : _controller->plans())
    if (!selected.contains(plan.id) && matches(plan, words)) out.append(plan);
  return out;
}

// Makes the rows, the counter, the action buttons and the callbacks anew and hands them to the
// table in one go. It runs on the controller's updates and on each change of the filter text.
void WsSupplyPlanListScreen::rebuildPlans() {
  const QPointer<WsSupplyPlanListController> c(_controller);
  const ScreenPtr self(this);
  const QStringList words = searchWords();
  const QSet<QString>& selected = _controller->selectedPlanIds();
  std::vector<GenericTableRow> rows;
  int matching = 0;
  for (const SupplyPlan& plan : tablePlans()) {
    // Selected plans outside the filter are among the rows too, so the rows cannot simply be
    // counted. Seven rows, two of them kept only by their selection, count as five.
    if (matches(plan, words)) ++matching;
    // The names of the cells must be the same as those of the columns below. The plan's id becomes
    // the row's key, by which the callbacks find the plan again.
    rows.emplace_back(
        std::vector<GenericTableRow::Cell>{
            {QStringLiteral("check"), QString()},
            {QStringLiteral("product"), plan.productName},
            {QStringLiteral("model"), plan.productModel},
            {QStringLiteral("article"), plan.productArticle},
            {QStringLiteral("manufacturer"), plan.manufacturerName},
            {QStringLiteral("unit"), plan.unitName},
            {QStringLiteral("quantity"), decimal_text::shortText(plan.plannedQty)},
            {QStringLiteral("provider"), plan.providerName},
            {QStringLiteral("note"), plan.note.value_or(QString())}},
        plan.id, selected.contains(plan.id));
  }
  // The words decide and not the raw text, so a filter of blanks shows the plain total. With a
  // filter it reads "5/120" for five matches and a total of 120.
  _counter->setText(words.isEmpty() ? QString::number(_controller->plansTotal())
                                    : QStringLiteral("%1/%2").arg(matching).arg(_controller->plansTotal()));

  // The position actions.
  auto* actions = static_cast<QHBoxLayout*>(_planActions->layout());
  clearLayout(actions);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(8);
  const bool idle = !_controller->isBusy();
  // A new plan goes to the one selected stock, so adding needs such a stock and is off while
  // stocks are checked or plans are selected. The CSV import follows the same rule.
  const bool canAdd =
      _controller->checkedStockIds().isEmpty() && selected.isEmpty() && _controller->selectedNode() && idle;
  actions->addWidget(toolbarButton(kPlusGlyph, tr_(QStringLiteral("ws_supply_plan_add_product")),
                                   palette::kGreen600, QStringLiteral("supplyPlanAdd"),
                                   action(&WsSupplyPlanListScreen::addSupplyPlan, canAdd)));
  actions->addWidget(toolbarButton(kCsvGlyph, tr_(QStringLiteral("ws_supply_plan_add_product_csv")),
                                   palette::kGreen600, QStringLiteral("supplyPlanImportCsv"),
                                   action(&WsSupplyPlanListScreen::importSupplyPlansCsv, canAdd)));
  // Editing works on exactly one plan, while deleting takes one or more.
  actions->addWidget(
      toolbarButton(stroke_glyph::kEdit, tr_(QStringLiteral("ws_supply_plan_edit_product")), kBlue600,
                    QStringLiteral("supplyPlanEdit"),
                    action(&WsSupplyPlanListScreen::editSupplyPlan, selected.size() == 1 && idle)));
  actions->addWidget(
      toolbarButton(stroke_glyph::kTrash, tr_(QStringLiteral("ws_supply_plan_delete_product")), kRed600,
                    QStringLiteral("supplyPlanDelete"),
                    action(&WsSupplyPlanListScreen::deletePlans, !selected.isEmpty() && idle)));
  actions->addStretch(1);

  GenericTableProps props;
  props.tableId = QStringLiteral("ws_supply_plans_v3");
  const auto column = &GenericTableColumn::text;
  // Titled by key: each column is wide enough for its title in every language.
  const auto titled = [](const char* field, const char* titleKey, double width, double minWidth) {
    return titledColumn(QString::fromLatin1(field), QString::fromLatin1(titleKey), width, minWidth);
  };
  GenericTableColumn check = column("check", QString(), 80, 80);
  // Marks the column for the row check boxes. Its name is also what the cell callback below tests
  // to leave this column out.
  check.isCheckColumn = true;
  props.columns = {check,
                   titled("product", "ws_supply_plan_col_product", 200, 120),
                   titled("model", "ws_stock_col_model", 150, 100),
                   titled("article", "admin_product_article", 130, 80),
                   titled("manufacturer", "admin_product_manufacturer", 180, 100),
                   titled("unit", "ws_stock_col_unit", 100, 60),
                   titled("quantity", "ws_supply_plan_col_planned_qty", 130, 80),
                   titled("provider", "ws_supply_plan_col_provider", 200, 120),
                   titled("note", "ws_supply_plan_col_note", 200, 100)};
  props.rows = GenericTableRows(std::move(rows));
  props.isLoading = _controller->isPlansLoading();
  props.rowHeight = 48;
  props.fallbackHeight = 600;
  props.searchHint = tr_(QStringLiteral("filter"));
  props.filterText = _searchText;
  props.onFilterChanged = [self](const QString& text) {
    // The text is given back to the table as filterText, so a report of the text already held is
    // dropped here and cannot set off another rebuild.
    if (!self || self->_searchText == text) return;
    // Stored before the rebuild, which reads the words from this member.
    self->_searchText = text;
    self->rebuildPlans();
  };
  props.showRefresh = true;
  // The table expects a task in either case, so with the controller gone it gets one that finishes
  // at once.
  props.onRefresh = [c]() -> QCoro::Task<> {
    if (c) return c->refreshPlans();
    return []() -> QCoro::Task<> { co_return; }();
  };
  // With no stock selected or checked the table asks the user to choose one; otherwise an empty
  // table means that there are no positions to show.
  props.emptyText = tr_(!_controller->selectedNode() && _controller->checkedStockIds().isEmpty()
                            ? QStringLiteral("ws_supply_plan_select_hint")
                            : QStringLiteral("ws_supply_plan_no_products"));
  props.pinCheckedRowsOnTop = true;
  props.selectionResetToken = _controller->plansVersion();
  props.onRowChecked = [self](const GenericTableRowCheckedEvent& event) {
    if (!self) return;
    Controller* controller = self->_controller;
    // The two directions of "all" differ: unchecking clears the whole selection, including plans
    // the filter would hide, while checking passes on only the plans that match the filter.
    if (event.isAll) {
      if (!event.isChecked) {
        controller->clearPlanSelection();
        return;
      }
      QStringList ids;
      const QStringList words = self->searchWords();
      for (const SupplyPlan& plan : controller->plans())
        if (self->matches(plan, words)) ids << plan.id;
      controller->setPlansSelected(ids);
      return;
    }
    // A row without a key cannot be traced to a plan, so its event is ignored.
    if (!event.row || !event.row->valueKey()) return;
    controller->setPlanSelected(*event.row->valueKey(), event.isChecked);
  };
  props.onActiveCellChanged = [self](const GenericTableCellEvent& event) {
    // The check column is left out so that ticking a row does not open the dialog as well.
    if (!self || event.field == u"check" || !event.row.valueKey() || event.row.valueKey()->isEmpty()) return;
    self->_controller->launch(self->openSubstitutions(*event.row.valueKey()));
  };
  props.toolbarTrailing = _counter;
  // The actions and the counter are lasting widgets refilled above and handed over again with each
  // rebuild; only the buttons inside are new.
  props.header = _planActions;
  _table->rebuild(std::move(props));
}

// --- position flows -------------------------------------------------------------------------------

QCoro::Task<std::optional<Stock>> WsSupplyPlanListScreen::pickProvider(Stock target) {
  const QPointer<WsSupplyPlanListController> c(_controller);
  StockPickerOptions options;
  options.title = tr_(QStringLiteral("ws_supply_plan_select_provider"));
  // A provider is chosen among the top-level stocks, so no loader for children is given.
  options.topLevelOnly = true;
  // The target is captured by value, as the dialog calls the filter while this coroutine is
  // suspended.
  options.filter = [target](const Stock& stock) { return canProvide(target, stock); };
  auto picked = showStockPickerDialog(this, topStocksLoader(_controller), options);
  co_return co_await std::move(picked);
}

// Asks in turn for the provider, the product and the quantity. Leaving the provider or product
// step without a choice ends the flow with nothing created.
QCoro::Task<> WsSupplyPlanListScreen::addSupplyPlan() {
  const ScreenPtr self(this);
  const SupplyPlanTreeNodePtr targetNode = _controller->selectedNode();
  if (!targetNode) co_return;
  // A copy, because the tree may be loaded again while the dialogs are open and the selection may
  // change; the plan still goes to the stock selected at the start.
  const Stock target = targetNode->stock;
  auto pick = pickProvider(target);
  const std::optional<Stock> provider = co_await std::move(pick);
  if (!self || !provider) co_return;

  // Shared between the flow and the dialog's callback, so the place written to stays valid for as
  // long as either of them holds it.
  auto picked = std::make_shared<std::optional<Product>>();
  ProductSelectedCallback onSelected = [picked](AppModalDialog* search, const Product& product) {
    *picked = product;
    // Closed only after the product is stored, since the flow reads it once the wait for the
    // dialog is over.
    search->accept();
  };
  const QPointer<WsSupplyPlanListController> c(_controller);
  CreateProductCallback create = [c](QWidget* over) {
    return stock_catalogue::createProductAndReturn(c, over);
  };
  const ProductPageLoader loader = stock_catalogue::productLoader(_controller);
  auto search = showProductSearchDialog(this, onSelected, loader,
                                        tr_(QStringLiteral("ws_stock_select_product")), create);
  co_await std::move(search);
  if (!self || !*picked) co_return;

  auto created = std::make_shared<bool>(false);
  const QString providerId = provider->id;
  const QString targetId = target.id;
  ReceiptSaveCallback onSave = [c, created, providerId, targetId](const ReceiptSave& receipt) {
    return submitPlan(c, created, receipt, providerId, targetId);
  };
  AddProductToStockOptions options;
  options.title = tr_(QStringLiteral("ws_supply_plan_add_product"));
  options.additionalInfo = {{tr_(QStringLiteral("ws_supply_plan_col_provider")), provider->name}};
  options.documents = operationDocumentsAttach();
  auto quantity = showAddProductToStockDialog(this, *picked, create, onSave, loader, target.name, options);
  co_await std::move(quantity);
  // The flag tells a saved plan from a closed dialog; without a new plan there is no reason to
  // load the table again.
  if (!self || !*created) co_return;
  co_await _controller->refreshPlans();
}

// Asks for the provider, the documents and the file, then reads the file and checks its header.
// The controller is called only at the very end, so leaving at an earlier step sends nothing.
QCoro::Task<> WsSupplyPlanListScreen::importSupplyPlansCsv() {
  const ScreenPtr self(this);
  const SupplyPlanTreeNodePtr targetNode = _controller->selectedNode();
  if (!targetNode) co_return;
  const Stock target = targetNode->stock;
  auto pick = pickProvider(target);
  const std::optional<Stock> provider = co_await std::move(pick);
  if (!self || !provider) co_return;
  auto documents = openBulkDocumentsDialog(this, tr_(QStringLiteral("ws_supply_plan_add_product_csv")));
  const std::optional<QStringList> documentIds = co_await std::move(documents);
  // A missing answer ends the import, whereas an empty list of documents counts as an answer and
  // goes on.
  if (!self || !documentIds) co_return;

  const OpenFileRequest request{.title = tr_(QStringLiteral("ws_supply_plan_add_product_csv")),
                                .nameFilter = QStringLiteral("CSV (*.csv)")};
  auto open = FileDialogs::shared()->openFile(this, request);
  const std::shared_ptr<PickedFile> file = co_await std::move(open);
  if (!self || !file) co_return;
  // The read is wrapped so that a failure comes back as a value. This lets the screen be checked
  // first and the error shown afterwards. The limit is passed along for the size of the file.
  auto read = attempt(readPlatformFileBytes(file, CsvIo::kMaxImportBytes));
  Attempt<std::optional<QByteArray>> bytes = co_await std::move(read);
  if (!self) co_return;
  if (bytes.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(bytes.error,
                                                          QStringLiteral("ws_supply_plan.create_csv.failed"));
    co_return;
  }
  // Two cases end without a message: no bytes came back, or the file is empty.
  if (!*bytes.value || (*bytes.value)->isEmpty()) co_return;
  QByteArray normalised;
  try {
    // The header is checked and brought into its upload form before anything is sent, so a file
    // with a wrong header ends in a message here. The result is declared outside the try block
    // because the upload below needs it.
    normalised = kStockAndPlanCsvHeaders.normalizeImportForUpload(**bytes.value).bytes;
  } catch (const FormatException& error) {
    new AppSnackbar(AppMessageStatus::error, tr_(QStringLiteral("msg_error")), csvFailureText(error),
                    window());
    co_return;
  }
  co_await _controller->createSupplyPlanCSV(normalised, documentIdsOrNull(*documentIds), provider->id,
                                            target.id);
}

QCoro::Task<> WsSupplyPlanListScreen::editSupplyPlan() {
  const QSet<QString> selected = _controller->selectedPlanIds();
  // Checked again although the button requires it, because the flow takes the selection as it is
  // at its start.
  if (selected.size() != 1) co_return;
  const QString id = *selected.begin();
  const auto& plans = _controller->plans();
  const auto it = std::find_if(plans.begin(), plans.end(), [&](const SupplyPlan& p) { return p.id == id; });
  // The selection holds ids only, and the plan behind one may no longer be in the list.
  if (it == plans.end()) co_return;
  // Copied before the wait: a refresh during the dialog may replace the list and leave the
  // iterator dangling.
  const SupplyPlan plan = *it;
  const QPointer<WsSupplyPlanListController> c(_controller);
  EditSupplyPlanCallback onSave = [c, plan](const QString& quantity, const std::optional<QString>& note) {
    return submitPlanEdit(c, plan, quantity, note);
  };
  auto dialog = showEditSupplyPlanDialog(this, plan.note, decimal_text::shortText(plan.plannedQty), onSave,
                                         plan.productName, plan.providerName);
  co_await std::move(dialog);
}

// The ids are collected before the question, so exactly the plans counted in its title are
// deleted, for example "(3)?", even if the selection changes meanwhile.
QCoro::Task<> WsSupplyPlanListScreen::deletePlans() {
  const ScreenPtr self(this);
  const QStringList ids = _controller->selectedPlanIds().values();
  if (ids.isEmpty()) co_return;
  auto ask =
      showDeleteConfirmDialog(this,
                              tr_(QStringLiteral("ws_supply_plan_delete_product")) + QStringLiteral(" (") +
                                  QString::number(ids.size()) + QStringLiteral(")?"),
                              tr_(QStringLiteral("ws_supply_plan_delete_warning")));
  const std::optional<bool> confirmed = co_await std::move(ask);
  // Comparing the optional with true treats a closed dialog like a "no", so only a clear
  // confirmation goes on.
  if (!self || confirmed != true) co_return;
  co_await _controller->deleteSupplyPlanBatch(ids);
}

// The id is taken by value because the table's event, where it comes from, does not last as long
// as this coroutine.
QCoro::Task<> WsSupplyPlanListScreen::openSubstitutions(QString planId) {
  const auto& plans = _controller->plans();
  const auto it =
      std::find_if(plans.begin(), plans.end(), [&](const SupplyPlan& p) { return p.id == planId; });
  if (it == plans.end()) co_return;
  const QPointer<WsSupplyPlanListController> c(_controller);
  // The dialog gets its operations as a set of functions instead of the controller itself, so the
  // calls it makes are wired up here.
  SupplyPlanSubstitutionsServices services;
  services.listAnalogs = [c](QString productId) { return c->listAnalogs(std::move(productId)); };
  services.listSubstitutions = [c](QString id) { return c->listSubstitutions(std::move(id)); };
  services.createSubstitution = [c](std::optional<QStringList> documentIds, QString id, QString planned,
                                    QString substitute, std::optional<QString> reason, QString productId) {
    return c->createSubstitution(std::move(documentIds), std::move(id), std::move(planned),
                                 std::move(substitute), std::move(reason), std::move(productId));
  };
  services.cancelSubstitution = [c](QString id) { return c->cancelSubstitution(std::move(id)); };
  services.canWrite = &Controller::canWriteSubstitutions;
  services.openDocuments = [](QWidget* parent, QString entityType, QString entityId,
                              std::optional<QString> productModel, std::optional<QString> productArticle,
                              std::optional<QString> productName) {
    // Packs the loose arguments into the named fields of the request, so the three optional
    // product texts cannot change places unnoticed.
    return openDocumentsDialog(parent, DocumentsDialogRequest{.entityType = std::move(entityType),
                                                              .entityId = std::move(entityId),
                                                              .productModel = std::move(productModel),
                                                              .productArticle = std::move(productArticle),
                                                              .productName = std::move(productName)});
  };
  services.documents = operationDocumentsAttach();
  services.openProductJournal = [](QWidget* parent, SupplyPlan plan) {
    // The plan's id goes into the options, and empty texts are passed as absent, so the journal
    // dialog does not receive an empty article, model or name.
    ProductJournalOptions options;
    options.supplyPlanId = plan.id;
    return showProductJournalDialog(
        parent, workspaceProductJournalLoader(), textOrNothing(plan.productArticle), plan.productId,
        textOrNothing(plan.productModel), textOrNothing(plan.productName), options);
  };
  services.openAnalogs = [](QWidget* parent, Product product, ProductPageLoader listProducts) {
    return showProductAnalogsDialog(parent, std::move(product), std::move(listProducts));
  };
  // The plan is read through the iterator before the first suspension, while the list is still the
  // one searched above.
  auto dialog =
      showSupplyPlanSubstitutionsDialog(this, *it, stock_catalogue::productLoader(_controller), services);
  co_await std::move(dialog);
}

// --- stock flows ----------------------------------------------------------------------------------

QCoro::Task<> WsSupplyPlanListScreen::createStockFlow() {
  const ScreenPtr self(this);
  const QPointer<WsSupplyPlanListController> c(_controller);
  // The selected root counts as no selection, which leads to the branch for a top-level stock.
  const SupplyPlanTreeNodePtr selected =
      _controller->isRootSelected() ? nullptr : _controller->selectedNode();
  if (!selected) {
    // The path for the new stock is fetched before the dialogs open; no parent id stands for the
    // top level.
    auto next = _controller->nextChildPath(std::nullopt);
    const QString path = co_await std::move(next);
    if (!self) co_return;
    const OrgSearchFunction search = stock_catalogue::orgSearch(_controller);
    auto picked = std::make_shared<std::optional<Org>>();
    OrgSelectedCallback onSelected = [picked](AppModalDialog* dialog, const Org& org) {
      *picked = org;
      dialog->accept();
    };
    auto find =
        showOrgSearchDialog(this, true, onSelected, search, tr_(QStringLiteral("ws_stock_select_org")));
    co_await std::move(find);
    if (!self || !*picked) co_return;
    // The path is bound here, so the form supplies only the inn and the name. The last argument is
    // fixed: a top-level stock made this way is not marked as a provider.
    CreateTopLevelStockCallback onCreate = [c, path](const QString& inn, const QString& name) {
      return submitStock(c, inn, name, path, false);
    };
    auto form = showCreateTopLevelStockDialog(this, *picked, onCreate, search);
    co_await std::move(form);
    co_return;
  }
  const Stock parent = selected->stock;
  const SupplyPlanTreeNodePtr root = _controller->rootNodeForNode(*selected);
  // A stock below another one takes the inn of the top stock of its tree, or that of its parent
  // when no root is found. The form therefore does not ask for it.
  const QString inn = root ? root->stock.inn : parent.inn;
  auto next = _controller->nextChildPath(parent.id);
  const QString path = co_await std::move(next);
  if (!self) co_return;
  CreateSubStockCallback onCreate = [c, inn, path](const QString& name, bool isProvider) {
    return submitStock(c, inn, name, path, isProvider);
  };
  // The parent's provider mark is handed to the form, whose answer decides the mark of the new
  // stock.
  auto form = showCreateSubStockDialog(this, parent.isProvider, onCreate, parent.name);
  co_await std::move(form);
}

// Nothing touches the screen after the wait, so this flow needs no guarded pointer to it; the save
// goes through the controller's own.
QCoro::Task<> WsSupplyPlanListScreen::renameStock() {
  const SupplyPlanTreeNodePtr selected = _controller->selectedNode();
  if (!selected) co_return;
  const QPointer<WsSupplyPlanListController> c(_controller);
  const QString id = selected->stock.id;
  RenameStockCallback onRename = [c, id](const QString& name) { return submitRename(c, id, name); };
  auto form = showEditStockDialog(this, selected->stock.name, onRename);
  co_await std::move(form);
}

QCoro::Task<> WsSupplyPlanListScreen::moveStockFlow() {
  const ScreenPtr self(this);
  const SupplyPlanTreeNodePtr selected = _controller->selectedNode();
  if (!selected) co_return;
  const Stock moved = selected->stock;
  const QPointer<WsSupplyPlanListController> c(_controller);
  StockPickerOptions options;
  options.title = tr_(QStringLiteral("ws_stock_move_title"), {{QStringLiteral("name"), moved.name}});
  // Children are loaded when the picker asks for them, so the tree need not be read in full
  // beforehand.
  options.loadChildren = [c](QString parentId) { return childStocksVia(c, std::move(parentId)); };
  // Decides which stocks may be chosen as the new parent; the stock being moved is captured as a
  // copy.
  options.canSelect = [moved](const Stock& stock) { return canMoveUnder(moved, stock); };
  auto pick = showStockPickerDialog(this, topStocksLoader(_controller), options);
  const std::optional<Stock> target = co_await std::move(pick);
  if (!self || !target) co_return;
  // Both ids come from copies taken earlier, so a tree rebuilt during the dialog does not change
  // which stock is moved.
  co_await _controller->moveStock(moved.id, target->id);
}

QCoro::Task<> WsSupplyPlanListScreen::toggleBlockStock() {
  const SupplyPlanTreeNodePtr selected = _controller->selectedNode();
  if (!selected) co_return;
  // The copy holds the state at the click, and that state decides between the two calls.
  const Stock stock = selected->stock;
  if (stock.isBlocked) {
    co_await _controller->unblockStock(stock.id);
  } else {
    co_await _controller->blockStock(stock.id);
  }
}

QCoro::Task<> WsSupplyPlanListScreen::deleteStockFlow() {
  const ScreenPtr self(this);
  const SupplyPlanTreeNodePtr selected = _controller->selectedNode();
  if (!selected) co_return;
  // Copied so that the stock named in the question is the one deleted, whatever is selected by the
  // time the answer comes.
  const Stock stock = selected->stock;
  auto ask = showDeleteConfirmDialog(
      this, tr_(QStringLiteral("ws_stock_delete")) + QStringLiteral(" «") + stock.name + QStringLiteral("»?"),
      tr_(QStringLiteral("ws_stock_delete_warning")));
  const std::optional<bool> confirmed = co_await std::move(ask);
  if (!self || confirmed != true) co_return;
  co_await _controller->deleteStock(stock.id);
}

// A stock may move only within its own tree, and not under itself or a stock below it. For a moved
// path "1.2" the targets "1" and "1.3" are allowed, while "2.1" is another tree and "1.2.5" lies
// below it. The point added to the prefix matters: without it "1.20" would be taken for a stock
// below "1.2".
bool WsSupplyPlanListScreen::canMoveUnder(const Stock& moved, const Stock& target) {
  const QString tree = moved.path.section(QLatin1Char('.'), 0, 0);
  return target.path.section(QLatin1Char('.'), 0, 0) == tree && target.id != moved.id &&
         !target.path.startsWith(moved.path + QLatin1Char('.'));
}

// Refuses the top stock of the target's own tree: for a target "3.1.4" the provider "3" is out and
// "5" is allowed. The provider's whole path is compared, which is enough because the picker offers
// top-level stocks only; "3.2" would pass this test.
bool WsSupplyPlanListScreen::canProvide(const Stock& target, const Stock& provider) {
  return provider.path != target.path.section(QLatin1Char('.'), 0, 0);
}
