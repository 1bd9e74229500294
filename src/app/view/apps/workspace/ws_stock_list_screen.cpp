/*
 * Shows the workspace's stocks as a tree above a table of products, with a handle between them
 * that shares out the height. Data comes from WsStockListController: its notifications run
 * rebuildToolbar(), rebuildTree() and rebuildProducts(), which read the controller's state again,
 * while clicks launch coroutines that open dialogs and then call the controller. Filtering runs on
 * a pool thread and the earlier rows stay visible until its match arrives. The helpers at the top
 * do the arithmetic, the CSV text and the row order. Since a screen or controller can go away
 * while a dialog is open, coroutines hold guarded pointers and test them after waiting.
 */
#include "view/apps/workspace/ws_stock_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "controller/layout/top_bar_actions_controller.h"
#include "controller/product_journal_access.h"
#include "core/background_work.h"
#include "core/dev_log.h"
#include "core/task_attempt.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/csv_header_controller.h"
#include "helpers/utils/csv_io.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/format_exception.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"
#include "helpers/widgets/documents/documents_dialog.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/stocks/stock_dialogs.h"
#include "helpers/widgets/stocks/stock_operation_dialogs.h"
#include "helpers/widgets/stocks/stock_picker_dialog.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/stocks/ws_product_journal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "view/apps/workspace/stock_catalogue_callbacks.h"
#include "view/layouts/layout.h"

namespace ws_stock_screen {

// Drops the zeros that end a fraction and then a bare point, so a number text "2.50" becomes "2.5"
// and "3.0" becomes "3". Text that is no number, the empty text included, comes back unchanged.
QString formatDecimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) return text;
  QString out = decimal_text::numberToText(value);
  // Without a point the zeros at the end are digits of the whole number: trimming "100" would
  // leave "1".
  if (!out.contains(u'.')) return out;
  // With an exponent the last zeros belong to the power: "1.5e10" would turn into "1.5e1".
  if (out.contains(u'e') || out.contains(u'E')) return out;
  while (out.endsWith(u'0')) out.chop(1);
  if (out.endsWith(u'.')) out.chop(1);
  return out;
}

// Shares the height left after the 8 pixel handle. With 608 available and a fraction of 0.85, 600
// remain, the products reserve 280, and the tree is held to 320 instead of 510. With 308
// available, 300 remain, the tree keeps its 148 and the products get 152. With 108, the tree takes
// the whole 100. The bounds are worked out in an order that keeps each lower bound at or below its
// upper one, which std::clamp requires.
PanelHeights splitPanelHeights(double available, double fraction) {
  const double a = std::max(0.0, available - 8);
  const double minTree = std::min(84.0, a);
  const double preferredMin = std::clamp(148.0, minTree, a);
  // The full 280 is reserved once both wishes fit, from 280 + 148 = 428 up; below that the
  // products get what the tree's preferred height leaves over, down to zero.
  const double reserve = a >= 280 + preferredMin ? 280.0 : std::clamp(a - preferredMin, 0.0, 280.0);
  const double maxTree = std::clamp(a - reserve, minTree, a);
  const double low = std::clamp(preferredMin, minTree, maxTree);
  const double tree = std::clamp(fraction * a, low, maxTree);
  return {int(std::lround(tree)), int(std::lround(a - tree))};
}

// Rounds the width to a multiple of 20 before comparing, so 1190 counts as 1200 and gives 24,
// while 1189 becomes 1180 and gives 12. A width that is not finite gets the narrow value.
int gutterForWidth(double width) {
  if (!std::isfinite(width)) return 12;
  const double rounded = std::round(width / 20) * 20;
  return rounded >= 1200 ? 24 : 12;
}

namespace {
QString baseUnitName(const StockProductEntry& product) {
  return product.productUnits ? product.productUnits->base.name : QString();
}
// The filter must already be in lower case, because just the fields are lowered here. One field
// that contains the text is enough, and an empty filter keeps the product.
bool matches(const StockProductEntry& product, const QString& filter) {
  if (filter.isEmpty()) return true;
  const QString unit = baseUnitName(product);
  for (const QString* field : {&product.productName, &product.productModel, &product.productArticle,
                               &product.manufacturerName, &unit, &product.balance}) {
    if (field->toLower().contains(filter)) return true;
  }
  return false;
}
}  // namespace

// Returns places in the list and not copies of the products. They come out in ascending order,
// which the merge in ProductRowSource relies on.
std::vector<qsizetype> matchingProducts(const QList<StockProductEntry>& products, const QString& filter) {
  std::vector<qsizetype> places;
  for (qsizetype i = 0; i < products.size(); ++i) {
    if (matches(products[i], filter)) places.push_back(i);
  }
  return places;
}

// Takes the rows as a snapshot of products, checked ids and filter places, where a null "kept"
// means that the filter keeps the whole list. Checked products come first even if the filter drops
// them: with places 1, 3, 4 kept and 0, 3 checked, the order is 0, 3, 1, 4. When nothing in the
// list is checked, _order stays empty and place() answers without it.
ProductRowSource::ProductRowSource(QList<StockProductEntry> products, const QSet<QString>& checkedIds,
                                   ProductPlaces kept)
    : _products(std::move(products)), _kept(std::move(kept)) {
  if (checkedIds.isEmpty()) return;
  // The checked products first, wherever they are; then the kept ones that are not checked, merged
  // against the checked places (both in the products' order).
  std::vector<qsizetype> checkedPlaces;
  for (qsizetype i = 0; i < _products.size(); ++i) {
    // (at(): a non-const index would copy the products the controller shares.)
    if (checkedIds.contains(_products.at(i).productId)) checkedPlaces.push_back(i);
  }
  if (checkedPlaces.empty()) return;
  _checkedCount = checkedPlaces.size();
  _order = checkedPlaces;
  _order.reserve(_checkedCount + size_t(keptCount()));
  auto next = checkedPlaces.begin();
  // Both sequences ascend, so one pass is enough: "next" moves up to the first checked place not
  // below "at", and a match means that the row already stands in the checked part. A search for
  // each kept row would cost far more on a long list.
  for (qsizetype k = 0; k < keptCount(); ++k) {
    const qsizetype at = _kept ? (*_kept)[size_t(k)] : k;
    while (next != checkedPlaces.end() && *next < at) ++next;
    if (next == checkedPlaces.end() || *next != at) _order.push_back(at);
  }
}

qsizetype ProductRowSource::keptCount() const {
  return _kept ? qsizetype(_kept->size()) : _products.size();
}

// Turns a table row into a place in the product list. The row must be below size(), as no bounds
// are tested. An empty _order stands for "nothing checked", so the kept places, or the row number
// itself, are used directly.
qsizetype ProductRowSource::place(size_t row) const {
  if (!_order.empty()) return _order[row];
  return _kept ? (*_kept)[row] : qsizetype(row);
}

// With checks this can exceed keptCount(), since checked products outside the filter are rows too:
// the constructor's example has 4 rows for 3 kept.
size_t ProductRowSource::size() const {
  return _order.empty() ? size_t(keptCount()) : _order.size();
}

// The names tested here are the column fields set in rebuildProducts(); a column with another name
// gets an invalid value. The balance is tidied for display, while the entry keeps its stored text.
QVariant ProductRowSource::value(size_t row, const QString& field) const {
  const StockProductEntry& entry = product(row);
  if (field == u"name") return entry.productName;
  if (field == u"model") return entry.productModel;
  if (field == u"article") return entry.productArticle;
  if (field == u"manufacturer") return entry.manufacturerName;
  if (field == u"unit") return baseUnitName(entry);
  if (field == u"balance") return formatDecimal(entry.balance);
  if (field == u"check") return QString();
  return {};
}

std::optional<QString> ProductRowSource::valueKey(size_t row) const {
  return product(row).productId;
}

// No lookup is needed, because the constructor placed the checked products in the first
// _checkedCount rows.
bool ProductRowSource::checked(size_t row) const {
  return row < _checkedCount;
}

// Gives "120" without a filter and "3/120" with one that keeps 3 of 120.
QString productsCounter(bool filtered, qsizetype matching, qsizetype total) {
  if (!filtered) return QString::number(total);
  return QString::number(matching) + u'/' + QString::number(total);
}

// Quotes a field that holds a separator, a quote or a line break, and leaves others as they are.
// The text 5" pipe becomes "5"" pipe": the inner quotes are doubled before the outer pair is
// added, so the outer pair is not doubled with them.
QString escapeCsvField(const QString& field) {
  if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n'))
    return field;
  QString quoted = field;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

QString stockProductToCsvRow(const StockProductEntry& product) {
  QString unit;
  if (product.productUnits) {
    const UnitItem& base = product.productUnits->base;
    unit = base.fullName.isEmpty() ? base.name : base.name + u'/' + base.fullName;
  }
  // The order is the file's column order. The two empty entries keep their columns in place;
  // without the first of them the values after it would move one column to the left.
  const QStringList fields{product.productName,
                           product.productFullName,
                           product.productModel,
                           product.productArticle,
                           QString(),
                           product.manufacturerInn,
                           unit,
                           formatDecimal(product.balance),
                           QString()};
  QStringList escaped;
  for (const QString& field : fields) escaped.append(escapeCsvField(field));
  return escaped.join(u';');
}

// Writes the header in the current language and then one line per product, each closed by a line
// feed, the last one included. The result is still text; saveSelectedProductsToCsv() has it
// encoded.
QString buildStockCsvContent(const QList<StockProductEntry>& products) {
  QStringList header;
  for (const QString& text : kStockAndPlanCsvHeaders.localizedHeaders()) header.append(escapeCsvField(text));
  QString content = header.join(u';') + u'\n';
  for (const StockProductEntry& product : products) content += stockProductToCsvRow(product) + u'\n';
  return content;
}

QString csvHeaderErrorText() {
  return tr_(QStringLiteral("ws_csv_header_invalid")) + kStockAndPlanCsvHeaders.localizedHeaders().join(u';');
}

// Decides what fits into the card's inner height. At 20 there is only a toolbar with buttons
// shrunk to 20; at 60 the buttons have their full 36 but the tree stays hidden; from 68 the tree
// shows, since 36 for the buttons and a gap of 12 leave it 20.
TreeCardParts treeCardParts(int innerHeight) {
  if (innerHeight < 8) return {};
  if (innerHeight < 48) return {.toolbar = true, .tree = false, .buttonSize = std::min(36, innerHeight)};
  return {.toolbar = true, .tree = innerHeight >= 68, .buttonSize = 36};
}

}  // namespace ws_stock_screen

using namespace ws_stock_screen;

// The body under the header: the tree card, the drag handle and the products panel, placed by the
// split rule on every resize.
class WsStockSplitBody : public QWidget {
 public:
  // Becomes the Qt parent, and so the owner, of both panels, which the screen creates without one.
  // No layout manages the three children: place() sets their geometry. The handle's height of 8 is
  // made up of the bar's 4 and margins of 2 above and below.
  WsStockSplitBody(WsStockListScreen* screen, QWidget* tree, QWidget* products)
      : QWidget(screen), _screen(screen), _treeCard(tree), _products(products) {
    tree->setParent(this);
    products->setParent(this);
    _handle = new QWidget(this);
    _handle->setObjectName(QStringLiteral("stockSplitHandle"));
    _handle->setCursor(Qt::SizeVerCursor);
    auto* bar = new QWidget(_handle);
    bar->setObjectName(QStringLiteral("stockSplitBar"));
    bar->setFixedSize(40, 4);
    bar->setStyleSheet(QStringLiteral("background: #c8ccd4; border-radius: 2px;"));
    auto* row = new QHBoxLayout(_handle);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(bar, 0, Qt::AlignCenter);
    _handle->installEventFilter(this);
  }

  // In a frame that scrolls the page (the narrow one) the body takes at least the height both panels
  // need; in one that does not, it takes what is left, as the split rule shares it.
  QSize minimumSizeHint() const override {
    for (const QWidget* above = parentWidget(); above; above = above->parentWidget())
      if (qobject_cast<const QScrollArea*>(above)) return {0, kSplitBodyMinHeight};
    return {0, 0};
  }

  // The 8 used here for the handle must equal the 8 that splitPanelHeights() takes off, or the
  // parts would overlap or leave a gap. The tree card is refitted in the same step, so its buttons
  // and tree suit the new height.
  void place() {
    const PanelHeights heights = splitPanelHeights(height(), _screen->_splitFraction);
    _treeCard->setGeometry(0, 0, width(), heights.tree);
    _screen->fitTreeCard(heights.tree);
    _handle->setGeometry(0, heights.tree, width(), 8);
    _products->setGeometry(0, heights.tree + 8, width(), heights.products);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  // Runs a drag from press to release, with _dragY set only in between. Positions are global
  // because the handle itself moves during the drag, so a position relative to it would shift
  // along with it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _handle) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      _dragY = static_cast<QMouseEvent*>(event)->globalPosition().y();
      return true;
    }
    if (event->type() == QEvent::MouseMove && _dragY) {
      const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
      // Passes on just the step since the last event and then moves the mark. From 500 to 510 to
      // 525 the steps are 10 and 15, so the total matches the path of the mouse.
      _screen->dragSplit(y - *_dragY, height());
      _dragY = y;
      place();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      _dragY.reset();
      return true;
    }
    return false;
  }

 private:
  WsStockListScreen* _screen;
  QWidget* _treeCard;
  QWidget* _products;
  QWidget* _handle;
  std::optional<double> _dragY;
};

namespace {
QToolButton* toolbarButton(const QString& name, const QString& glyph, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(glyph);
  button->setAutoRaise(true);
  button->setFixedSize(36, 36);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}
// Reads the enabled state at the moment of the call, so it has to run after setEnabled();
// otherwise the button keeps the colour of its former state.
void colourButton(QToolButton* button, const QString& colour) {
  button->setStyleSheet(button->isEnabled()
                            ? QStringLiteral("QToolButton { color: %1; font-size: 18px; }").arg(colour)
                            : QStringLiteral("QToolButton { color: #b0b4ba; font-size: 18px; }"));
}
}  // namespace

WsStockListScreen::WsStockListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wsStockListScreen"));
  auto* controller = new WsStockListController();
  NavigationService::navigatorKey().put(controller);
  _controller = controller;

  auto* content = new QWidget();
  _content = content;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(_gutter, 24, _gutter, 10);
  column->setSpacing(0);

  _refresh = toolbarButton(QStringLiteral("stockRefreshButton"), QStringLiteral("⟳"), nullptr);
  auto* header = new AppPageHeader(QStringLiteral("ws_nav_warehouses"), _refresh, content);
  column->addWidget(header, 0, Qt::AlignLeft);
  column->addSpacing(24);

  // The tree card: the stock toolbar over the tree.
  _treeCard = new QWidget();
  _treeCard->setObjectName(QStringLiteral("stockTreeCard"));
  _treeCard->setAttribute(Qt::WA_StyledBackground);
  _treeCard->setStyleSheet(
      QStringLiteral("#stockTreeCard { border: 1px solid #dde1e6; border-radius: 12px; }"));
  auto* card = new QVBoxLayout(_treeCard);
  card->setContentsMargins(12, 8, 12, 8);
  card->setSpacing(12);
  _toolbar = new QWidget(_treeCard);
  _toolbar->setObjectName(QStringLiteral("stockToolbar"));
  auto* toolbar = new QHBoxLayout(_toolbar);
  toolbar->setContentsMargins(0, 0, 0, 0);
  toolbar->setSpacing(4);
  _create = toolbarButton(QStringLiteral("stockCreateButton"), QStringLiteral("+"), _treeCard);
  _move = toolbarButton(QStringLiteral("stockMoveButton"), QStringLiteral("⇅"), _treeCard);
  _edit = toolbarButton(QStringLiteral("stockEditButton"), QStringLiteral("✎"), _treeCard);
  _block = toolbarButton(QStringLiteral("stockBlockButton"), QStringLiteral("⊘"), _treeCard);
  _delete = toolbarButton(QStringLiteral("stockDeleteButton"), QStringLiteral("✕"), _treeCard);
  for (QToolButton* button : {_create, _move, _edit, _block, _delete}) toolbar->addWidget(button);
  toolbar->addStretch(1);
  card->addWidget(_toolbar, 0, Qt::AlignLeft);
  // The spinner and the tree share one place in a stack; the subscription to kTreeId below chooses
  // which is in front.
  auto* treeArea = new QStackedWidget(_treeCard);
  _treeArea = treeArea;
  treeArea->setObjectName(QStringLiteral("stockTreeArea"));
  auto* spinner = new BusySpinner(28, 3, treeArea);
  treeArea->addWidget(spinner);
  _tree = new StockTreeView(
      StockTreeViewOptions{.expanders = true, .checkBoxes = true, .providerBadge = true, .blockedMark = true},
      treeArea);
  _tree->setObjectName(QStringLiteral("stockTree"));
  treeArea->addWidget(_tree);
  card->addWidget(treeArea, 1);

  // The products panel.
  _productsPanel = new QWidget();
  auto* panel = new QVBoxLayout(_productsPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  GenericTableProps initial;
  initial.tableId = QStringLiteral("ws_stock_products_v2");
  _table = new GenericTable(std::move(initial), _productsPanel);
  _table->setObjectName(QStringLiteral("stockProductsTable"));
  panel->addWidget(_table);

  // Both panels must exist by now, since the split body takes them over in its constructor.
  _splitBody = new WsStockSplitBody(this, _treeCard, _productsPanel);
  column->addWidget(_splitBody, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new Layout(content, nullptr, false, this));

  const QPointer<WsStockListController> guarded = controller;
  connect(_refresh, &QToolButton::clicked, this, [guarded] {
    if (guarded) guarded->launch(guarded->loadTree());
  });
  connect(_create, &QToolButton::clicked, this, [this] { createStock(); });
  connect(_move, &QToolButton::clicked, this, [this] { moveSelectedStock(); });
  connect(_edit, &QToolButton::clicked, this, [this] { editSelectedStock(); });
  connect(_block, &QToolButton::clicked, this, [this] { toggleBlockSelectedStock(); });
  connect(_delete, &QToolButton::clicked, this, [this] { deleteSelectedStock(); });
  // Row 0 is the heading row that rebuildTree() puts before the stocks, so row 3 means visible[2].
  // The heading row and a row past the end give null, which the click handlers below pass over.
  const auto nodeAt = [this](int row) -> StockTreeNodePtr {
    if (row <= 0 || !_controller) return nullptr;
    const StockTreeNodes visible = _controller->flatVisibleNodes();
    return row - 1 < visible.size() ? visible[row - 1] : nullptr;
  };
  connect(_tree, &StockTreeView::rowClicked, this, [guarded, nodeAt](int row) {
    if (!guarded) return;
    if (row == 0) {
      guarded->selectRoot();
    } else if (StockTreeNodePtr node = nodeAt(row)) {
      guarded->launch(guarded->selectNode(node));
    }
  });
  connect(_tree, &StockTreeView::expanderClicked, this, [guarded, nodeAt](int row) {
    if (StockTreeNodePtr node = nodeAt(row); guarded && node) guarded->launch(guarded->toggleNode(node));
  });
  connect(_tree, &StockTreeView::checkBoxClicked, this, [guarded, nodeAt](int row) {
    if (StockTreeNodePtr node = nodeAt(row); guarded && node) guarded->launch(guarded->toggleCheck(node));
  });

  // The toolbar, the tree and the products are subscribed under separate ids, so a change in one
  // part need not rebuild the other two.
  controller->subscribe(_treeCard, WsStockListController::kToolbarId, [this] { rebuildToolbar(); });
  controller->subscribe(_tree, WsStockListController::kTreeId, [this, treeArea, spinner] {
    treeArea->setCurrentWidget(_controller && _controller->isTreeLoading() ? static_cast<QWidget*>(spinner)
                                                                           : _tree);
    rebuildTree();
  });
  controller->subscribe(_table, WsStockListController::kProductsId, [this] { rebuildProducts(); });
  rebuildToolbar();
  rebuildTree();
  rebuildProducts();
  // A theme or language change repaints every part after the frame that follows it.
  _themeListener =
      ThemeCustomizer::addListener([self = QPointer<WsStockListScreen>(this)](const auto&, const auto&) {
        QTimer::singleShot(0, self, [self] {
          if (self && self->_controller) self->_controller->update();
        });
      });
  // This screen puts nothing into the top bar.
  QTimer::singleShot(0, this, [] { TopBarActionsController::actionsCtrl().clearActions(); });
  // Comes last, so that whatever the controller reports from here on finds the widgets built and
  // the subscriptions in place.
  controller->onInit();
}

WsStockListScreen::~WsStockListScreen() {
  // The listener was registered with ThemeCustomizer and not as a child of this widget, so
  // destroying the screen does not remove it by itself.
  ThemeCustomizer::removeListener(_themeListener);
  TopBarActionsController::actionsCtrl().clearActions();
  if (_watchedWindow) _watchedWindow->removeEventFilter(this);
}

// Sets the buttons from one reading of screenActions(). The enabled state is set before the
// colours because colourButton() reads it. Tooltips are translated on each run, so a rebuild after
// a change of language renews them too. The block button has two faces: when unblocking is on
// offer it shows a green check mark with the matching tooltip.
void WsStockListScreen::rebuildToolbar() {
  if (!_controller) return;
  const WsStockScreenActions actions = _controller->screenActions();
  _refresh->setEnabled(!_controller->isTreeLoading() && !_controller->isBusy());
  _refresh->setToolTip(tr_(QStringLiteral("refresh")));
  _create->setEnabled(actions.create);
  _create->setToolTip(tr_(QStringLiteral("ws_stock_create")));
  _move->setEnabled(actions.moveStock);
  _move->setToolTip(tr_(QStringLiteral("ws_stock_move")));
  _edit->setEnabled(actions.edit);
  _edit->setToolTip(tr_(QStringLiteral("ws_stock_edit")));
  _block->setEnabled(actions.block);
  _block->setToolTip(actions.unblockInstead ? tr_(QStringLiteral("ws_stock_unblock"))
                                            : tr_(QStringLiteral("ws_stock_block")));
  _block->setText(actions.unblockInstead ? QStringLiteral("✓") : QStringLiteral("⊘"));
  _delete->setEnabled(actions.deleteStock);
  _delete->setToolTip(tr_(QStringLiteral("ws_stock_delete")));
  for (QToolButton* button : {_refresh, _create, _move, _edit, _delete})
    colourButton(button, QStringLiteral("#1f6feb"));
  colourButton(_block, actions.unblockInstead ? QStringLiteral("#2e9e4f") : QStringLiteral("#e8871e"));
  // The panel's buttons follow the busy mark too.
  updateProductActions();
}

// Builds the complete row list anew. The first row is a made-up stock that carries just the
// translated name and no check box; it moves the real stocks down by one, which nodeAt in the
// constructor must allow for.
void WsStockListScreen::rebuildTree() {
  if (!_controller) return;
  QList<StockTreeRow> rows;
  Stock all;
  all.name = tr_(QStringLiteral("ws_nav_warehouses"));
  rows.append(StockTreeRow{.node = std::make_shared<StockTreeNode>(all),
                           .highlighted = _controller->isRootSelected(),
                           .checked = false,
                           .checkBox = false});
  const StockTreeNodePtr selected = _controller->isRootSelected() ? nullptr : _controller->selectedNode();
  for (const StockTreeNodePtr& node : _controller->flatVisibleNodes()) {
    // Compares ids and not pointers, so the highlight holds even where the selected node and the
    // listed one are separate objects for the same stock.
    const bool isSelected = selected && selected->stock.id == node->stock.id;
    const bool checked = _controller->isChecked(node->stock.id);
    rows.append(StockTreeRow{.node = node, .highlighted = isSelected, .checked = checked});
  }
  _tree->treeModel()->setRows(std::move(rows));
}

// Runs from both the toolbar's and the products' rebuild. On the constructor's first
// rebuildToolbar() the row of buttons does not exist yet, so this returns, and rebuildProducts()
// calls it again once the row is built.
void WsStockListScreen::updateProductActions() {
  QWidget* actionsRow = _productActions;
  if (!_controller || !actionsRow) return;
  const WsStockScreenActions actions = _controller->screenActions();
  const QList<std::pair<QString, bool>> enabled = {
      {QStringLiteral("stockReceiptButton"), actions.receipt},
      {QStringLiteral("stockTransferButton"), actions.transfer},
      {QStringLiteral("stockInventoryButton"), actions.transfer},
      {QStringLiteral("stockSaveToFileButton"), actions.saveToFile},
      {QStringLiteral("stockReceiptCsvButton"), actions.receipt},
      {QStringLiteral("stockInventoryCsvButton"), actions.receipt}};
  // The buttons are found by object name, so the names above must stay the same as those given in
  // rebuildProducts().
  for (const auto& [name, on] : enabled) {
    QToolButton* button = actionsRow->findChild<QToolButton*>(name);
    button->setEnabled(on);
    colourButton(button, QStringLiteral("#1f6feb"));
  }
}

namespace {
// Freeing 200,000 positions held the window half a second: the last hold of a list goes on a pool
// thread. A list someone else still holds is only let go here.
void releaseInBackground(QList<StockProductEntry> products) {
  // Detached means that this parameter is the sole holder. Callers have to move their list in, as
  // a copy left behind would count as a second holder and nothing would be handed over.
  if (!products.isDetached()) return;
  (void)QtConcurrent::run([products = std::move(products)]() mutable { products = {}; });
}
}  // namespace

// Decides which products and filter places to show, wraps them in a new ProductRowSource and gives
// the table a full set of properties. It runs for controller changes, for typed filter text and
// when a background match ends, so it works from the current state and not from what triggered it.
void WsStockListScreen::rebuildProducts() {
  if (!_controller) return;
  WsStockListController& controller = *_controller;
  // The label is made on the first run and handed over as toolbarTrailing; later runs find it
  // inside the table and just change its text.
  auto* counter = _table->findChild<QLabel*>(QStringLiteral("stockProductsCounter"));
  if (!counter) {
    counter = new QLabel();
    counter->setObjectName(QStringLiteral("stockProductsCounter"));
    counter->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600;"));
  }

  // What the panel shows: the products and the filter's places, once the match of this list and this
  // text is made (at once without a filter); until then the rows shown before.
  const QList<StockProductEntry>& products = controller.products();
  // Lowered once here, because matches() expects a lower-case filter. _filterText keeps the user's
  // own spelling for the search field.
  const QString filter = _filterText.toLower();
  // Tells whether a result belongs to the present list by shared storage and not by comparing
  // contents, so the test costs the same for any length. A new list with equal contents counts as
  // a different one.
  const auto isFor = [&](const ProductsShown& shown) {
    return shown.products.isSharedWith(products) && shown.filter == filter;
  };
  // The products shown before, and a match of products no longer shown, which holds them for nothing:
  // let go of after the table has let go of its rows.
  QList<QList<StockProductEntry>> leaving = {_shown.products};
  if (_match && !_match->products.isSharedWith(products)) {
    leaving.append(std::move(_match->products));
    _match.reset();
  }
  if (filter.isEmpty()) {
    _shown = {products, filter, nullptr};
  } else if (_match && isFor(*_match)) {
    // The failed match stays in _match and still fits this list and text, so the same search is
    // not started over and over; new text or a new list starts the next one.
    if (_match->kept) _shown = *_match;  // a match that failed leaves the rows shown before
  } else {
    matchProductsInBackground();
  }
  // False while the rows still come from an earlier list because the match for the new one is
  // pending. The counter then uses the size of that earlier list, so both of its numbers speak of
  // the same products.
  const bool shownAreCurrent = _shown.products.isSharedWith(products);
  _rows =
      std::make_shared<const ProductRowSource>(_shown.products, controller.checkedProductIds(), _shown.kept);
  counter->setText(productsCounter(!_shown.filter.isEmpty(), _rows->keptCount(),
                                   shownAreCurrent ? controller.productsTotal() : _shown.products.size()));

  QWidget* actionsRow = _productActions;
  // The row of buttons is built and connected once and then reused. Connecting on every rebuild
  // would add a further connection each time, and one click would start the action several times.
  if (!actionsRow) {
    actionsRow = new QWidget();
    _productActions = actionsRow;
    actionsRow->setObjectName(QStringLiteral("stockProductActions"));
    auto* row = new QHBoxLayout(actionsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QList<std::tuple<QString, QString, QString>> buttons = {
        {QStringLiteral("stockReceiptButton"), QStringLiteral("⊕"), QStringLiteral("ws_stock_add_product")},
        {QStringLiteral("stockTransferButton"), QStringLiteral("⇄"), QStringLiteral("ws_stock_transfer")},
        {QStringLiteral("stockInventoryButton"), QStringLiteral("☑"), QStringLiteral("ws_stock_inventory")},
        {QStringLiteral("stockSaveToFileButton"), QStringLiteral("⭳"),
         QStringLiteral("ws_stock_save_to_file")},
        {QStringLiteral("stockReceiptCsvButton"), QStringLiteral("⤒"),
         QStringLiteral("ws_stock_add_product_csv")},
        {QStringLiteral("stockInventoryCsvButton"), QStringLiteral("⤓"),
         QStringLiteral("ws_stock_inventory_csv")}};
    for (const auto& [name, glyph, tip] : buttons) {
      QToolButton* button = toolbarButton(name, glyph, actionsRow);
      // Built once with the products' panel: the tooltip follows a switch of language.
      setTranslatedToolTip(button, tip);
      row->addWidget(button);
    }
    row->addStretch(1);
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockTransferButton")), &QToolButton::clicked,
            this, [this] { transferProducts(); });
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockInventoryButton")),
            &QToolButton::clicked, this, [this] { inventoryProducts(); });
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockReceiptButton")), &QToolButton::clicked,
            this, [this] {
              if (_controller) _controller->launch(receiveProduct());
            });
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockSaveToFileButton")),
            &QToolButton::clicked, this, [this] { saveSelectedProductsToCsv(); });
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockReceiptCsvButton")),
            &QToolButton::clicked, this, [this] {
              if (_controller) _controller->launch(importProductsCsv(false));
            });
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockInventoryCsvButton")),
            &QToolButton::clicked, this, [this] {
              if (_controller) _controller->launch(importProductsCsv(true));
            });
  }
  updateProductActions();

  const auto col = [](const char* field, const char* key, double width, double minWidth) {
    GenericTableColumn column;
    column.field = QString::fromLatin1(field);
    column.title = key ? tr_(QString::fromLatin1(key)) : QString();
    column.titleKey = key ? QString::fromLatin1(key) : QString();
    column.width = width;
    column.minWidth = minWidth;
    column.isCheckColumn = QLatin1StringView(field) == QLatin1StringView("check");
    return column;
  };
  const QPointer<WsStockListController> guarded = _controller;
  // panelStock() gives null both for no stock and for several checked ones, so the second test is
  // needed to tell them apart. It picks between "no products" and the hint to select a stock.
  const bool anyStock = panelStock() != nullptr || controller.checkedStockIds().size() > 1;
  GenericTableProps props;
  props.tableId = QStringLiteral("ws_stock_products_v2");
  // The field names are the ones ProductRowSource::value() answers to, and "check" is also the
  // name that openJournal() leaves out. A renamed field has to change in those places too.
  props.columns = {col("check", nullptr, 80, 80),
                   col("name", "admin_product_name", 200, 120),
                   col("model", "ws_stock_col_model", 150, 100),
                   col("article", "admin_product_article", 130, 90),
                   col("manufacturer", "admin_product_manufacturer", 160, 100),
                   col("unit", "ws_stock_col_unit", 90, 60),
                   col("balance", "ws_stock_quantity", 110, 80)};
  props.rowSource = _rows;
  props.fallbackHeight = 600;
  // New balances are loading until the filter's match of them is made too.
  props.isLoading = controller.isProductsLoading() || !shownAreCurrent;
  props.searchHint = tr_(QStringLiteral("filter"));
  props.emptyText =
      tr_(anyStock ? QStringLiteral("ws_stock_no_products") : QStringLiteral("ws_stock_select_hint"));
  props.onFilterChanged = [this](const QString& text) {
    _filterText = text;
    rebuildProducts();
  };
  props.onRefresh = [guarded]() -> QCoro::Task<> {
    if (guarded) {
      auto refresh = guarded->refreshProducts();
      co_await std::move(refresh);
    }
  };
  props.filterText = _filterText;
  props.showRefresh = true;
  props.rowHeight = 48;
  props.onRowChecked =
      [guarded, screen = QPointer<WsStockListScreen>(this)](const GenericTableRowCheckedEvent& event) {
        if (!guarded || !screen) return;
        // Works on a copy of the checked ids and hands the finished set back in one call, so a
        // tick on the head box over many rows is a single change for the controller.
        QSet<QString> ids = guarded->checkedProductIds();
        if (event.isAll) {
          // Only what the filter shows: a transfer, inventory or export acts on every checked product,
          // and products the user cannot see must not ride along.
          if (!event.isChecked) {
            // Clears the checks of hidden products as well. These were not out of sight, since
            // ProductRowSource lists checked products first even when the filter drops them.
            ids.clear();
          } else if (screen->_rows) {
            ids.reserve(ids.size() + screen->_rows->keptCount());
            screen->_rows->forEachKept([&ids](const StockProductEntry& product) {
              // Products without an id are left out: checks are kept by id, so an empty one would
              // mark every product that lacks an id.
              if (!product.productId.isEmpty()) ids.insert(product.productId);
            });
          }
        } else if (event.row && event.row->valueKey() && !event.row->valueKey()->isEmpty()) {
          if (event.isChecked) {
            ids.insert(*event.row->valueKey());
          } else {
            ids.remove(*event.row->valueKey());
          }
        }
        guarded->setCheckedProductIds(std::move(ids));
      };
  props.onActiveCellChanged = [this](const GenericTableCellEvent& event) { openJournal(event); };
  props.toolbarTrailing = counter;
  props.header = actionsRow;
  props.selectionResetToken = controller.productsVersion();
  props.pinCheckedRowsOnTop = true;
  _table->rebuild(std::move(props));
  // Runs after the table has its new rows. A list still shown is skipped: after a mere tick, the
  // old and the new state share the same list.
  for (QList<StockProductEntry>& list : leaving)
    if (!list.isSharedWith(_shown.products)) releaseInBackground(std::move(list));
}

// Lets one match run at a time. If the user types "a", "ab" and "abc" while the first is running,
// its end calls rebuildProducts(), which finds that "a" no longer fits and asks for "abc"; "ab" is
// never searched.
void WsStockListScreen::matchProductsInBackground() {
  if (_matching || !_controller) return;
  _matching = true;
  // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
  // parameters in its own frame, while captures would be gone with this temporary lambda at the
  // first wait. The other launched lambdas here are written the same way.
  _controller->launch([](QPointer<WsStockListScreen> screen, QList<StockProductEntry> products,
                         QString filter) -> QCoro::Task<> {
    // A letter typed over 200,000 positions reads a million texts: off the interface thread, which
    // keeps the rows shown before meanwhile.
    auto match = [products, filter] {
      return ProductPlaces(
          std::make_shared<const std::vector<qsizetype>>(matchingProducts(products, filter)));
    };
    auto matching = attempt(runInBackground(std::move(match)));
    Attempt<ProductPlaces> kept = co_await std::move(matching);
    if (!screen) co_return;
    // Must come before rebuildProducts() below: with the mark still set, a request for the next
    // match would return at once and the newer text would not be searched.
    screen->_matching = false;
    if (kept.failed()) qCWarning(lcAppError) << "the products filter failed";
    screen->_match =
        ProductsShown{std::move(products), std::move(filter), kept.failed() ? nullptr : *kept.value};
    // Shows this match, or asks for the one of what the panel is to show now.
    screen->rebuildProducts();
  }(this, _controller->products(), _filterText.toLower()));
}

// Takes the layout's margins of 8 and 8 off before asking treeCardParts(). A card of 84, the least
// height the split rule normally gives the tree, has 68 inside, just enough for the tree to show.
void WsStockListScreen::fitTreeCard(int cardHeight) {
  const QMargins margins = _treeCard->layout()->contentsMargins();
  const TreeCardParts parts = treeCardParts(cardHeight - margins.top() - margins.bottom());
  _toolbar->setVisible(parts.toolbar);
  _treeArea->setVisible(parts.tree);
  for (QToolButton* button : {_create, _move, _edit, _block, _delete})
    button->setFixedSize(parts.buttonSize, parts.buttonSize);
}

// Goes by the width of the window and not of this widget. An unchanged gutter returns early and
// spares a new layout; otherwise just the left and right margins change, and top and bottom stay.
void WsStockListScreen::applyGutter() {
  const int gutter = gutterForWidth(window()->width());
  if (gutter == _gutter) return;
  _gutter = gutter;
  QMargins margins = _content->layout()->contentsMargins();
  margins.setLeft(gutter);
  margins.setRight(gutter);
  _content->layout()->setContentsMargins(margins);
}

void WsStockListScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first layout takes the margin at once; later changes of the window's width after a frame.
  applyGutter();
  // The screen can be shown inside another window than before, so the filter is moved: taken off
  // the old window, if there is one, and put on the present one.
  if (_watchedWindow != window()) {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = window();
    _watchedWindow->installEventFilter(this);
  }
}

bool WsStockListScreen::eventFilter(QObject* watched, QEvent* event) {
  // After the frame has followed the new size (the narrow frame scrolls the page, the wide one does
  // not): the margin, and the body's least height.
  if (watched == _watchedWindow && event->type() == QEvent::Resize)
    QTimer::singleShot(0, this, [this] {
      applyGutter();
      // The body's minimumSizeHint() depends on whether a scroll area is among its parents.
      // Layouts keep such hints, so they have to be told to ask again.
      if (_splitBody) _splitBody->updateGeometry();
    });
  return QWidget::eventFilter(watched, event);
}

// Turns a movement in pixels into a share of the height: 30 pixels in a body of 600 change the
// fraction by 0.05. The guard avoids dividing by zero, and splitPanelHeights() may limit the
// result further.
void WsStockListScreen::dragSplit(double dy, double available) {
  if (available <= 0) return;
  _splitFraction = std::clamp(_splitFraction + dy / available, 0.15, 0.85);
}

// Names the one stock the product actions work on. Check marks win over the selection: one checked
// stock is the answer, several give null, and with none checked it is the selected stock, or null
// on the heading row. Callers must handle null.
StockTreeNodePtr WsStockListScreen::panelStock() const {
  if (!_controller) return nullptr;
  const QStringList& checked = _controller->checkedStockIds();
  if (checked.size() == 1) return stock_tree::findById(_controller->nodes(), checked.first());
  if (checked.size() > 1) return nullptr;
  return _controller->isRootSelected() ? nullptr : _controller->selectedNode();
}

void WsStockListScreen::createStock() {
  if (!_controller) return;
  // A null parent means a new top-level stock and sends the coroutine down its first branch. The
  // node is held by a shared pointer, so it stays valid even if the tree is reloaded meanwhile.
  const StockTreeNodePtr parent = _controller->isRootSelected() ? nullptr : _controller->selectedNode();
  _controller->launch([](QPointer<WsStockListScreen> screen, QPointer<WsStockListController> controller,
                         StockTreeNodePtr parent) -> QCoro::Task<> {
    OrgSearchFunction search = [controller](const QString& query) -> QCoro::Task<QList<Org>> {
      if (!controller) co_return QList<Org>();
      auto found = controller->searchOrgs(query);
      co_return co_await std::move(found);
    };
    if (!parent) {
      // A top-level stock: its organisation first, then its name.
      auto pathTask = controller->nextChildPath(nullptr);
      const QString path = co_await std::move(pathTask);
      if (!screen || !controller) co_return;
      // Shared between this frame and the dialog's callback: the callback fills it, and after the
      // dialog closes it is read here. Closing without a choice leaves it empty, and the creation
      // ends there.
      auto chosen = std::make_shared<std::optional<Org>>();
      OrgSelectedCallback onSelected = [chosen](AppModalDialog* dialog, const Org& org) {
        *chosen = org;
        if (dialog) dialog->close();
      };
      auto pick =
          showOrgSearchDialog(screen, true, onSelected, search, tr_(QStringLiteral("ws_stock_select_org")));
      co_await std::move(pick);
      if (!*chosen || !screen || !controller) co_return;
      CreateTopLevelStockCallback create = [screen, controller, path](
                                               const QString& inn, const QString& name) -> QCoro::Task<bool> {
        if (!controller) co_return false;
        // The captures go with the dialog that holds this callback; what is needed after the await is
        // kept in the frame.
        const QPointer<WsStockListScreen> shown = screen;
        const QString newPath = path;
        // A top-level stock is created with the provider mark off; the form for a sub-stock lets
        // the caller pass it.
        auto created = controller->createStock(inn, name, path, false);
        const bool done = co_await std::move(created);
        if (done && shown) shown->revealNewStock(newPath, QString());
        co_return done;
      };
      auto form = showCreateTopLevelStockDialog(screen, **chosen, create, search);
      co_await std::move(form);
      co_return;
    }
    // A sub-stock of the selected stock, in the organisation of its branch.
    const StockTreeNodePtr root = controller->rootNodeForNode(parent);
    // The organisation comes from the top stock of the branch; if that is not found, the parent's
    // own is used.
    const QString inn = root ? root->stock.inn : parent->stock.inn;
    auto pathTask = controller->nextChildPath(parent);
    const QString path = co_await std::move(pathTask);
    if (!screen || !controller) co_return;
    CreateSubStockCallback create = [screen, controller, inn, path, parentId = parent->stock.id](
                                        const QString& name, bool isProvider) -> QCoro::Task<bool> {
      if (!controller) co_return false;
      // The captures go with the dialog that holds this callback; what is needed after the await is
      // kept in the frame.
      const QPointer<WsStockListScreen> shown = screen;
      const QString newPath = path;
      const QString newParentId = parentId;
      auto created = controller->createStock(inn, name, path, isProvider);
      const bool done = co_await std::move(created);
      if (done && shown) shown->revealNewStock(newPath, newParentId);
      co_return done;
    };
    auto form = showCreateSubStockDialog(screen, parent->stock.isProvider, create, parent->stock.name);
    co_await std::move(form);
  }(this, _controller, parent));
}

// Opens the parent if needed and then scrolls to the new stock. The parent is looked up by id
// because the reload may have replaced the nodes. The new stock is found by its path, as
// createStock() reports just success and no id.
void WsStockListScreen::revealNewStock(const QString& path, const QString& parentId) {
  if (!_controller) return;
  _controller->launch([](QPointer<WsStockListScreen> screen, QPointer<WsStockListController> controller,
                         QString path, QString parentId) -> QCoro::Task<> {
    if (!controller) co_return;
    // The reload after a create keeps the tree as it was: a stock made under a collapsed parent would
    // stay out of sight.
    const StockTreeNodePtr parent =
        parentId.isEmpty() ? nullptr : stock_tree::findById(controller->nodes(), parentId);
    // toggleNode() flips the state, so without this test an open parent would be collapsed and the
    // new stock hidden.
    if (parent && !parent->expanded) {
      auto open = controller->toggleNode(parent);
      co_await std::move(open);
    }
    if (screen) screen->scrollTreeToStock(path);
  }(this, _controller, path, parentId));
}

// Takes the first row with this path. If there is none, because the stock is not visible in the
// tree, the view stays where it is.
void WsStockListScreen::scrollTreeToStock(const QString& path) {
  const QList<StockTreeRow>& rows = _tree->treeModel()->rows();
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].node && rows[i].node->stock.path == path) {
      _tree->scrollTo(_tree->treeModel()->index(i));
      return;
    }
  }
}

void WsStockListScreen::moveSelectedStock() {
  if (!_controller || !_controller->selectedNode() || _controller->isRootSelected()) return;
  const QPointer<WsStockListController> guarded = _controller;
  // Copied at the click, so the move concerns this stock even if another is selected while the
  // picker is open.
  const Stock moving = _controller->selectedNode()->stock;
  _controller->launch([](QPointer<WsStockListScreen> screen, QPointer<WsStockListController> controller,
                         Stock moving) -> QCoro::Task<> {
    StockPickerOptions options;
    options.title = tr_(QStringLiteral("ws_stock_move_title"), {{QStringLiteral("name"), moving.name}});
    options.loadChildren = [controller](QString parentId) -> QCoro::Task<QList<Stock>> {
      if (!controller) co_return QList<Stock>();
      auto load = controller->listChildStocks(parentId);
      co_return co_await std::move(load);
    };
    // Offers just the stocks that isMoveTarget() accepts for this one. The loaders around it give
    // an empty list once the controller is gone, so a picker still open has nothing more to show.
    options.filter = [moving](const Stock& candidate) {
      return WsStockListController::isMoveTarget(moving, candidate);
    };
    options.autoExpandTopLevel = true;
    StockTopLevelLoader top = [controller]() -> QCoro::Task<QList<Stock>> {
      if (!controller) co_return QList<Stock>();
      auto load = controller->listTopStocks();
      co_return co_await std::move(load);
    };
    auto pick = showStockPickerDialog(screen, top, options);
    const std::optional<Stock> target = co_await std::move(pick);
    if (!target || !controller) co_return;
    auto move = controller->moveStock(moving.id, target->id);
    co_await std::move(move);
  }(this, guarded, moving));
}

// The callback carries the id taken at the click, so the new name goes to that stock whatever is
// selected by then. Its result tells the dialog whether the update succeeded.
void WsStockListScreen::editSelectedStock() {
  if (!_controller || !_controller->selectedNode() || _controller->isRootSelected()) return;
  const QPointer<WsStockListController> guarded = _controller;
  const Stock stock = _controller->selectedNode()->stock;
  RenameStockCallback rename = [guarded, id = stock.id](const QString& name) -> QCoro::Task<bool> {
    if (!guarded) co_return false;
    auto update = guarded->updateStock(id, name);
    co_return co_await std::move(update);
  };
  _controller->launch(showEditStockDialog(this, stock.name, rename));
}

// Acts without asking first. The direction comes from the stock's own state at the click: a
// blocked stock is unblocked, another one is blocked.
void WsStockListScreen::toggleBlockSelectedStock() {
  if (!_controller || !_controller->selectedNode() || _controller->isRootSelected()) return;
  const Stock stock = _controller->selectedNode()->stock;
  _controller->launch([](QPointer<WsStockListController> controller, Stock stock) -> QCoro::Task<> {
    auto change = stock.isBlocked ? controller->unblockStock(stock.id) : controller->blockStock(stock.id);
    co_await std::move(change);
  }(_controller, stock));
}

void WsStockListScreen::deleteSelectedStock() {
  if (!_controller || !_controller->selectedNode() || _controller->isRootSelected()) return;
  const Stock stock = _controller->selectedNode()->stock;
  _controller->launch([](QPointer<WsStockListScreen> screen, QPointer<WsStockListController> controller,
                         Stock stock) -> QCoro::Task<> {
    const QString title =
        tr_(QStringLiteral("ws_stock_delete")) + QStringLiteral(" «") + stock.name + QStringLiteral("»?");
    auto ask = showDeleteConfirmDialog(screen, title, tr_(QStringLiteral("ws_stock_delete_warning")));
    const std::optional<bool> confirmed = co_await std::move(ask);
    // The answer is optional, so this stops for a "no" and also for a dialog closed without an
    // answer.
    if (confirmed != true || !controller) co_return;
    auto remove = controller->deleteStock(stock.id);
    co_await std::move(remove);
  }(this, _controller, stock));
}

namespace {
// Returns the checked products in the order of the controller's list, whatever the filter shows. A
// checked id that is no longer in the list yields nothing.
QList<StockProductEntry> checkedProducts(const WsStockListController& controller) {
  QList<StockProductEntry> out;
  for (const StockProductEntry& product : controller.products()) {
    if (controller.checkedProductIds().contains(product.productId)) out.append(product);
  }
  return out;
}
}  // namespace

// Asks for the quantities first. Submitting that dialog opens the stock picker, and the move is
// sent once a target is chosen. Without a source stock or a checked product no dialog opens.
void WsStockListScreen::transferProducts() {
  const StockTreeNodePtr source = panelStock();
  if (!_controller || !source) return;
  const QList<StockProductEntry> products = checkedProducts(*_controller);
  if (products.isEmpty()) return;
  const QPointer<WsStockListController> guarded = _controller;
  const QPointer<WsStockListScreen> screen = this;
  StockOperationSubmitCallback submit =
      [guarded, screen, fromId = source->stock.id](
          const OrderedMap<QString>& quantities, const std::optional<QString>& note,
          const std::optional<QStringList>& documentIds) -> QCoro::Task<bool> {
    // The parameters are references and the picker below may stay open for long, so the values are
    // copied into the coroutine's frame before the first wait.
    const OrderedMap<QString> map = quantities;
    const std::optional<QString> noteCopy = note;
    const std::optional<QStringList> documents = documentIds;
    if (!guarded) co_return false;
    StockPickerOptions options;
    options.loadChildren = [guarded](QString parentId) -> QCoro::Task<QList<Stock>> {
      if (!guarded) co_return QList<Stock>();
      auto load = guarded->listChildStocks(parentId);
      co_return co_await std::move(load);
    };
    StockTopLevelLoader top = [guarded]() -> QCoro::Task<QList<Stock>> {
      if (!guarded) co_return QList<Stock>();
      auto load = guarded->listTopStocks();
      co_return co_await std::move(load);
    };
    auto pick = showStockPickerDialog(screen, top, options);
    const std::optional<Stock> target = co_await std::move(pick);
    // Closing the picker without a target returns false, so the quantities dialog learns that
    // nothing was moved.
    if (!target || !guarded) co_return false;
    auto move = guarded->moveProduct(documents, fromId, noteCopy, map, target->id);
    co_return co_await std::move(move);
  };
  const QString header = tr_(QStringLiteral("ws_stock_from_stock")) + u' ' + source->stock.name;
  _controller->launch(showStockProductsOperationDialog(
      this, submit, products, tr_(QStringLiteral("ws_stock_transfer")), header,
      tr_(QStringLiteral("ws_stock_transfer")), operationDocumentsAttach()));
}

// Works like transferProducts() but needs no second stock: the quantities are saved for the
// panel's own stock, whose id is taken before the dialog opens.
void WsStockListScreen::inventoryProducts() {
  const StockTreeNodePtr stock = panelStock();
  if (!_controller || !stock) return;
  const QList<StockProductEntry> products = checkedProducts(*_controller);
  if (products.isEmpty()) return;
  const QPointer<WsStockListController> guarded = _controller;
  StockOperationSubmitCallback submit =
      [guarded, stockId = stock->stock.id](
          const OrderedMap<QString>& quantities, const std::optional<QString>& note,
          const std::optional<QStringList>& documentIds) -> QCoro::Task<bool> {
    if (!guarded) co_return false;
    auto save = guarded->inventoryStock(documentIds, note, quantities, stockId);
    co_return co_await std::move(save);
  };
  _controller->launch(
      showInventoryDialog(this, submit, products, stock->stock.name, operationDocumentsAttach()));
}

namespace {
// A free coroutine that takes its arguments by value, so they live in its own frame. The callback
// in receiveProduct() can then be a plain lambda, and nothing here depends on how long the dialog
// keeps it.
QCoro::Task<bool> submitReceipt(QPointer<WsStockListController> controller, ReceiptSave receipt,
                                QString stockId) {
  if (!controller) co_return false;
  auto add = controller->addProductToStock(receipt.documentIds, receipt.note, receipt.productId,
                                           receipt.quantity, stockId);
  co_return co_await std::move(add);
}
}  // namespace

// Chains two dialogs, the product search and the quantity form. The target stock is copied before
// the first, so a change of selection in between does not redirect the receipt. Both dialogs get
// the same loader and the same way to create a product.
QCoro::Task<> WsStockListScreen::receiveProduct() {
  const QPointer<WsStockListScreen> self(this);
  const QPointer<WsStockListController> c(_controller);
  if (!c || c->isRootSelected() || !c->selectedNode()) co_return;
  const Stock stock = c->selectedNode()->stock;

  auto picked = std::make_shared<std::optional<Product>>();
  ProductSelectedCallback onSelected = [picked](AppModalDialog* search, const Product& product) {
    *picked = product;
    if (search) search->accept();
  };
  CreateProductCallback create = [c](QWidget* over) {
    return stock_catalogue::createProductAndReturn(c, over);
  };
  const ProductPageLoader loader = stock_catalogue::productLoader(c.data());
  auto search = showProductSearchDialog(this, onSelected, loader,
                                        tr_(QStringLiteral("ws_stock_select_product")), create);
  co_await std::move(search);
  // The search can end without a choice, and the screen or the controller can be gone by then;
  // "this" is used below, so it has to be tested first.
  if (!self || !c || !*picked) co_return;

  ReceiptSaveCallback onSave = [c, stockId = stock.id](const ReceiptSave& receipt) {
    return submitReceipt(c, receipt, stockId);
  };
  AddProductToStockOptions options;
  options.documents = operationDocumentsAttach();
  // Asks the controller each time it is called and not once beforehand, so the form sees the
  // current answer. Without a controller there is no refusal.
  options.quantityRefusal = [c] { return c ? c->quantityRefusal() : std::nullopt; };
  auto receipt = showAddProductToStockDialog(this, *picked, create, onSave, loader, stock.name, options);
  co_await std::move(receipt);
}

void WsStockListScreen::saveSelectedProductsToCsv() {
  if (!_controller) return;
  const QList<StockProductEntry> products = checkedProducts(*_controller);
  if (products.isEmpty()) return;
  // The bytes are made before the save dialog opens, so the file holds the products as they were
  // checked at the click, even if the list changes while the user picks a place.
  const QByteArray bytes = CsvIo::encodeForDownload(buildStockCsvContent(products));
  _controller->launch([](QPointer<WsStockListScreen> screen, QByteArray bytes) -> QCoro::Task<> {
    auto save = saveBytesWithDialog(screen, QStringLiteral("stock_products.csv"), std::move(bytes));
    co_await std::move(save);
  }(this, bytes));
}

// Runs one path for both imports: documents, file, reading, header check, upload. The flag selects
// the texts and the final call. The stock's id is taken at the start, and after each dialog and
// after the read the screen and controller are tested again.
QCoro::Task<> WsStockListScreen::importProductsCsv(bool inventory) {
  const QPointer<WsStockListScreen> self(this);
  const QPointer<WsStockListController> c(_controller);
  if (!c || c->isRootSelected() || !c->selectedNode()) co_return;
  const QString stockId = c->selectedNode()->stock.id;
  const QString title =
      tr_(inventory ? QStringLiteral("ws_stock_inventory_csv") : QStringLiteral("ws_stock_add_product_csv"));
  const QString failedKey = inventory ? QStringLiteral("ws_stock.inventory_csv.failed")
                                      : QStringLiteral("ws_stock.add_product_csv.failed");

  auto documents = openBulkDocumentsDialog(this, title);
  const std::optional<QStringList> documentIds = co_await std::move(documents);
  // A missing value means that the dialog was left, and the import stops. An empty list goes on
  // and is converted by documentIdsOrNull() at the upload.
  if (!self || !c || !documentIds) co_return;

  const OpenFileRequest request{.title = title, .nameFilter = QStringLiteral("CSV (*.csv)")};
  auto open = FileDialogs::shared()->openFile(this, request);
  const std::shared_ptr<PickedFile> file = co_await std::move(open);
  if (!self || !c || !file) co_return;
  auto read = attempt(readPlatformFileBytes(file, CsvIo::kMaxImportBytes));
  Attempt<std::optional<QByteArray>> bytes = co_await std::move(read);
  if (!self || !c) co_return;
  // A file that cannot be read is said so; nothing is sent.
  if (bytes.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(bytes.error, failedKey);
    co_return;
  }
  // Tests two things: that there is a value at all, and that it holds any bytes. Either case ends
  // the import without a message.
  if (!*bytes.value || (*bytes.value)->isEmpty()) co_return;

  QByteArray normalised;
  std::exception_ptr failure;
  bool headerRefused = false;
  try {
    normalised = kStockAndPlanCsvHeaders.normalizeImportForUpload(**bytes.value).bytes;
  } catch (const FormatException& error) {
    // These two messages mean that the header line is at fault, and the user is shown the expected
    // headers. Another format error, like any other exception, takes the general message below.
    headerRefused = error.message == u"invalid_csv_header" || error.message == u"empty_csv";
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  if (headerRefused) {
    new AppSnackbar(AppMessageStatus::error, QString(), csvHeaderErrorText(), window());
    co_return;
  }
  if (failure) {
    AppTooltipNotifier::instance().showErrorFromException(failure, failedKey);
    co_return;
  }
  // The normalised bytes are sent and not the file's own, so the upload has passed the header
  // check above.
  auto upload = inventory ? c->inventoryCSV(normalised, documentIdsOrNull(*documentIds), stockId)
                          : c->addProductCSV(normalised, documentIdsOrNull(*documentIds), stockId);
  co_await std::move(upload);
}

// Opens the journal of the product in the clicked row. The check column is left out, because a
// click there is meant for the box, and so are rows without a product id.
void WsStockListScreen::openJournal(const GenericTableCellEvent& event) {
  if (!_controller || event.field == u"check" || event.rowIndex < 0 || event.columnIndex < 0) return;
  const QString productId = event.row.valueKey().value_or(QString());
  if (productId.isEmpty()) return;
  const QList<StockProductEntry>& products = _controller->products();
  const auto product = std::find_if(products.begin(), products.end(),
                                    [&](const StockProductEntry& p) { return p.productId == productId; });
  const auto text = [&](const char16_t* field) {
    return std::optional<QString>(genericTableValueText(event.row.value(field)));
  };
  // The panel's stock (none with several checked: the journal of all stocks, without a balance).
  const StockTreeNodePtr stock = panelStock();
  ProductJournalOptions options;
  if (stock) {
    options.stockId = stock->stock.id;
    // The balance is looked up in the current list and passed as stored, not in the tidied form of
    // the table. While older rows are still shown the product may be missing from that list, and
    // the journal then opens without a balance.
    if (product != products.end()) options.stockBalance = product->balance;
  }
  _controller->launch(showProductJournalDialog(this, workspaceProductJournalLoader(), text(u"article"),
                                               productId, text(u"model"), text(u"name"), options));
}
