#include "view/apps/workspace/ws_stock_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/decimal_text.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/app_page_header.h"
#include "helpers/widgets/busy_spinner.h"
#include "helpers/widgets/delete_confirm_dialog.h"
#include "helpers/widgets/generic_table.h"
#include "helpers/widgets/org_search_dialog.h"
#include "helpers/widgets/stock_dialogs.h"
#include "helpers/widgets/stock_operation_dialogs.h"
#include "helpers/widgets/stock_picker_dialog.h"
#include "helpers/widgets/stock_tree_view.h"
#include "view/layouts/layout.h"

namespace ws_stock_screen {

QString formatDecimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) return text;
  QString out = decimal_text::numberToText(value);
  if (!out.contains(u'.')) return out;
  if (out.contains(u'e') || out.contains(u'E')) return out;
  while (out.endsWith(u'0')) out.chop(1);
  if (out.endsWith(u'.')) out.chop(1);
  return out;
}

PanelHeights splitPanelHeights(double available, double fraction) {
  const double a = std::max(0.0, available - 8);
  const double minTree = std::min(84.0, a);
  const double preferredMin = std::clamp(148.0, minTree, a);
  const double reserve = a >= 280 + preferredMin ? 280.0 : std::clamp(a - preferredMin, 0.0, 280.0);
  const double maxTree = std::clamp(a - reserve, minTree, a);
  const double low = std::clamp(preferredMin, minTree, maxTree);
  const double tree = std::clamp(fraction * a, low, maxTree);
  return {int(std::lround(tree)), int(std::lround(a - tree))};
}

int gutterForWidth(double width) {
  if (!std::isfinite(width)) return 12;
  const double rounded = std::round(width / 20) * 20;
  return rounded >= 1200 ? 24 : 12;
}

namespace {
QString baseUnitName(const StockProductEntry& product) {
  return product.productUnits ? product.productUnits->base.name : QString();
}
bool matches(const StockProductEntry& product, const QString& filter) {
  if (filter.isEmpty()) return true;
  for (const QString& field : {product.productName, product.productModel, product.productArticle,
                               product.manufacturerName, baseUnitName(product), product.balance}) {
    if (field.toLower().contains(filter)) return true;
  }
  return false;
}
GenericTableRow productRow(const StockProductEntry& product, bool checked) {
  return GenericTableRow({{QStringLiteral("check"), QString()},
                          {QStringLiteral("name"), product.productName},
                          {QStringLiteral("model"), product.productModel},
                          {QStringLiteral("article"), product.productArticle},
                          {QStringLiteral("manufacturer"), product.manufacturerName},
                          {QStringLiteral("unit"), baseUnitName(product)},
                          {QStringLiteral("balance"), formatDecimal(product.balance)}},
                         product.productId, checked);
}
}  // namespace

GenericTableRows productRows(const WsStockListController& controller, const QString& filter) {
  const QString lower = filter.toLower();
  const QSet<QString>& checked = controller.checkedProductIds();
  std::vector<GenericTableRow> rows;
  for (const StockProductEntry& product : controller.products()) {
    if (checked.contains(product.productId)) rows.push_back(productRow(product, true));
  }
  for (const StockProductEntry& product : controller.products()) {
    if (!checked.contains(product.productId) && matches(product, lower))
      rows.push_back(productRow(product, false));
  }
  return GenericTableRows(std::move(rows));
}

QString productsCounter(const WsStockListController& controller, const QString& filter) {
  if (filter.isEmpty()) return QString::number(controller.productsTotal());
  const QString lower = filter.toLower();
  const auto matching =
      std::count_if(controller.products().begin(), controller.products().end(),
                    [&](const StockProductEntry& product) { return matches(product, lower); });
  return QString::number(matching) + u'/' + QString::number(controller.productsTotal());
}

}  // namespace ws_stock_screen

using namespace ws_stock_screen;

// The body under the header: the tree card, the drag handle and the products panel, placed by the
// split rule on every resize.
class WsStockSplitBody : public QWidget {
 public:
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

  void place() {
    const PanelHeights heights = splitPanelHeights(height(), _screen->_splitFraction);
    _treeCard->setGeometry(0, 0, width(), heights.tree);
    _handle->setGeometry(0, heights.tree, width(), 8);
    _products->setGeometry(0, heights.tree + 8, width(), heights.products);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _handle) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      _dragY = static_cast<QMouseEvent*>(event)->globalPosition().y();
      return true;
    }
    if (event->type() == QEvent::MouseMove && _dragY) {
      const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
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
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 10);
  column->setSpacing(0);

  _refresh = toolbarButton(QStringLiteral("stockRefreshButton"), QStringLiteral("⟳"), nullptr);
  auto* header = new AppPageHeader(tr_(QStringLiteral("ws_nav_warehouses")), _refresh, content);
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
  auto* toolbar = new QHBoxLayout();
  toolbar->setSpacing(4);
  _create = toolbarButton(QStringLiteral("stockCreateButton"), QStringLiteral("+"), _treeCard);
  _move = toolbarButton(QStringLiteral("stockMoveButton"), QStringLiteral("⇅"), _treeCard);
  _edit = toolbarButton(QStringLiteral("stockEditButton"), QStringLiteral("✎"), _treeCard);
  _block = toolbarButton(QStringLiteral("stockBlockButton"), QStringLiteral("⊘"), _treeCard);
  _delete = toolbarButton(QStringLiteral("stockDeleteButton"), QStringLiteral("✕"), _treeCard);
  for (QToolButton* button : {_create, _move, _edit, _block, _delete}) toolbar->addWidget(button);
  toolbar->addStretch(1);
  card->addLayout(toolbar);
  auto* treeArea = new QStackedWidget(_treeCard);
  treeArea->setObjectName(QStringLiteral("stockTreeArea"));
  auto* spinner = new BusySpinner(28, 3, treeArea);
  treeArea->addWidget(spinner);
  _tree = new StockTreeView(
      StockTreeViewOptions{.expanders = true, .checkBoxes = true, .providerBadge = true}, treeArea);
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

  column->addWidget(new WsStockSplitBody(this, _treeCard, _productsPanel), 1);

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
  controller->onInit();
}

WsStockListScreen::~WsStockListScreen() = default;

void WsStockListScreen::rebuildToolbar() {
  if (!_controller) return;
  const WsStockScreenActions actions = _controller->screenActions();
  _refresh->setEnabled(!_controller->isTreeLoading() && !_controller->isBusy());
  _refresh->setToolTip(tr_(QStringLiteral("refresh")));
  _create->setEnabled(actions.create);
  _create->setToolTip(tr_(QStringLiteral("ws_stock_create")));
  _move->setEnabled(actions.moveStock);
  _move->setToolTip(QStringLiteral("Переместить склад"));
  _edit->setEnabled(actions.edit);
  _edit->setToolTip(tr_(QStringLiteral("ws_stock_edit")));
  _block->setEnabled(actions.block);
  _block->setToolTip(actions.unblockInstead ? QStringLiteral("Разблокировать склад")
                                            : QStringLiteral("Заблокировать склад"));
  _block->setText(actions.unblockInstead ? QStringLiteral("✓") : QStringLiteral("⊘"));
  _delete->setEnabled(actions.deleteStock);
  _delete->setToolTip(tr_(QStringLiteral("ws_stock_delete")));
  for (QToolButton* button : {_refresh, _create, _move, _edit, _delete})
    colourButton(button, QStringLiteral("#1f6feb"));
  colourButton(_block, actions.unblockInstead ? QStringLiteral("#2e9e4f") : QStringLiteral("#e8871e"));
}

void WsStockListScreen::rebuildTree() {
  if (!_controller) return;
  QList<StockTreeRow> rows;
  Stock all;
  all.name = tr_(QStringLiteral("ws_nav_warehouses"));
  rows.append(StockTreeRow{.node = std::make_shared<StockTreeNode>(all),
                           .highlighted = _controller->isRootSelected(),
                           .checked = false});
  const StockTreeNodePtr selected = _controller->isRootSelected() ? nullptr : _controller->selectedNode();
  for (const StockTreeNodePtr& node : _controller->flatVisibleNodes()) {
    const bool isSelected = selected && selected->stock.id == node->stock.id;
    const bool checked = _controller->isChecked(node->stock.id);
    rows.append(StockTreeRow{.node = node, .highlighted = isSelected, .checked = checked});
  }
  _tree->treeModel()->setRows(std::move(rows));
}

void WsStockListScreen::rebuildProducts() {
  if (!_controller) return;
  WsStockListController& controller = *_controller;
  auto* counter = _table->findChild<QLabel*>(QStringLiteral("stockProductsCounter"));
  if (!counter) {
    counter = new QLabel();
    counter->setObjectName(QStringLiteral("stockProductsCounter"));
    counter->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600;"));
  }
  counter->setText(productsCounter(controller, _filterText));

  QWidget* actionsRow = _table->findChild<QWidget*>(QStringLiteral("stockProductActions"));
  if (!actionsRow) {
    actionsRow = new QWidget();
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
      button->setToolTip(tr_(tip));
      row->addWidget(button);
    }
    row->addStretch(1);
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockTransferButton")), &QToolButton::clicked,
            this, [this] { transferProducts(); });
    connect(actionsRow->findChild<QToolButton*>(QStringLiteral("stockInventoryButton")),
            &QToolButton::clicked, this, [this] { inventoryProducts(); });
  }
  const WsStockScreenActions actions = controller.screenActions();
  const QList<std::pair<QString, bool>> enabled = {
      {QStringLiteral("stockReceiptButton"), actions.receipt},
      {QStringLiteral("stockTransferButton"), actions.transfer},
      {QStringLiteral("stockInventoryButton"), actions.transfer},
      {QStringLiteral("stockSaveToFileButton"), actions.saveToFile},
      {QStringLiteral("stockReceiptCsvButton"), actions.receipt},
      {QStringLiteral("stockInventoryCsvButton"), actions.receipt}};
  for (const auto& [name, on] : enabled) {
    QToolButton* button = actionsRow->findChild<QToolButton*>(name);
    button->setEnabled(on);
    colourButton(button, QStringLiteral("#1f6feb"));
  }

  const auto col = [](const char* field, const char* key, double width, double minWidth) {
    GenericTableColumn column;
    column.field = QString::fromLatin1(field);
    column.title = key ? tr_(QString::fromLatin1(key)) : QString();
    column.width = width;
    column.minWidth = minWidth;
    column.isCheckColumn = QLatin1StringView(field) == QLatin1StringView("check");
    return column;
  };
  const QPointer<WsStockListController> guarded = _controller;
  const bool anyStock = panelStock() != nullptr || controller.checkedStockIds().size() > 1;
  GenericTableProps props;
  props.tableId = QStringLiteral("ws_stock_products_v2");
  props.columns = {col("check", nullptr, 80, 80),
                   col("name", "admin_product_name", 200, 120),
                   col("model", "ws_stock_col_model", 150, 100),
                   col("article", "admin_product_article", 130, 90),
                   col("manufacturer", "admin_product_manufacturer", 160, 100),
                   col("unit", "ws_stock_col_unit", 90, 60),
                   col("balance", "ws_stock_quantity", 110, 80)};
  props.rows = productRows(controller, _filterText);
  props.fallbackHeight = 600;
  props.isLoading = controller.isProductsLoading();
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
  props.onRowChecked = [guarded](const GenericTableRowCheckedEvent& event) {
    if (!guarded) return;
    QSet<QString> ids = guarded->checkedProductIds();
    if (event.isAll) {
      ids.clear();
      if (event.isChecked) {
        for (const StockProductEntry& product : guarded->products()) ids.insert(product.productId);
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
  props.onActiveCellChanged = [this](const GenericTableCellEvent& event) { openJournal(event.row); };
  props.toolbarTrailing = counter;
  props.header = actionsRow;
  props.selectionResetToken = controller.productsVersion();
  props.pinCheckedRowsOnTop = true;
  _table->rebuild(std::move(props));
}

void WsStockListScreen::dragSplit(double dy, double available) {
  if (available <= 0) return;
  _splitFraction = std::clamp(_splitFraction + dy / available, 0.15, 0.85);
}

StockTreeNodePtr WsStockListScreen::panelStock() const {
  if (!_controller) return nullptr;
  const QStringList& checked = _controller->checkedStockIds();
  if (checked.size() == 1) return stock_tree::findById(_controller->nodes(), checked.first());
  if (checked.size() > 1) return nullptr;
  return _controller->isRootSelected() ? nullptr : _controller->selectedNode();
}

void WsStockListScreen::createStock() {
  if (!_controller) return;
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
      auto chosen = std::make_shared<std::optional<Org>>();
      OrgSelectedCallback onSelected = [chosen](AppModalDialog* dialog, const Org& org) {
        *chosen = org;
        if (dialog) dialog->close();
      };
      auto pick =
          showOrgSearchDialog(screen, true, onSelected, search, tr_(QStringLiteral("ws_stock_select_org")));
      co_await std::move(pick);
      if (!*chosen || !screen || !controller) co_return;
      CreateTopLevelStockCallback create = [controller, path](const QString& inn,
                                                              const QString& name) -> QCoro::Task<bool> {
        if (!controller) co_return false;
        auto created = controller->createStock(inn, name, path, false);
        co_return co_await std::move(created);
      };
      auto form = showCreateTopLevelStockDialog(screen, **chosen, create, search);
      co_await std::move(form);
      co_return;
    }
    // A sub-stock of the selected stock, in the organisation of its branch.
    const StockTreeNodePtr root = controller->rootNodeForNode(parent);
    const QString inn = root ? root->stock.inn : parent->stock.inn;
    auto pathTask = controller->nextChildPath(parent);
    const QString path = co_await std::move(pathTask);
    if (!screen || !controller) co_return;
    CreateSubStockCallback create = [controller, inn, path](const QString& name,
                                                            bool isProvider) -> QCoro::Task<bool> {
      if (!controller) co_return false;
      auto created = controller->createStock(inn, name, path, isProvider);
      co_return co_await std::move(created);
    };
    auto form = showCreateSubStockDialog(screen, parent->stock.isProvider, create, parent->stock.name);
    co_await std::move(form);
  }(this, _controller, parent));
}

void WsStockListScreen::moveSelectedStock() {
  if (!_controller || !_controller->selectedNode() || _controller->isRootSelected()) return;
  const QPointer<WsStockListController> guarded = _controller;
  const Stock moving = _controller->selectedNode()->stock;
  _controller->launch([](QPointer<WsStockListScreen> screen, QPointer<WsStockListController> controller,
                         Stock moving) -> QCoro::Task<> {
    StockPickerOptions options;
    options.title = QStringLiteral("Переместить «") + moving.name + QStringLiteral("»");
    options.loadChildren = [controller](QString parentId) -> QCoro::Task<QList<Stock>> {
      if (!controller) co_return QList<Stock>();
      auto load = controller->listChildStocks(parentId);
      co_return co_await std::move(load);
    };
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
    if (confirmed != true || !controller) co_return;
    auto remove = controller->deleteStock(stock.id);
    co_await std::move(remove);
  }(this, _controller, stock));
}

namespace {
QList<StockProductEntry> checkedProducts(const WsStockListController& controller) {
  QList<StockProductEntry> out;
  for (const StockProductEntry& product : controller.products()) {
    if (controller.checkedProductIds().contains(product.productId)) out.append(product);
  }
  return out;
}
}  // namespace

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
    if (!target || !guarded) co_return false;
    auto move = guarded->moveProduct(documents, fromId, noteCopy, map, target->id);
    co_return co_await std::move(move);
  };
  const QString header = tr_(QStringLiteral("ws_stock_from_stock")) + u' ' + source->stock.name;
  _controller->launch(showStockProductsOperationDialog(this, submit, products,
                                                       tr_(QStringLiteral("ws_stock_transfer")), header,
                                                       tr_(QStringLiteral("ws_stock_transfer"))));
}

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
  _controller->launch(showInventoryDialog(this, submit, products, stock->stock.name));
}

void WsStockListScreen::openJournal(const GenericTableRow&) {}
