/*
 * Shows a stock tree in a modal dialog and returns either one chosen stock or the set of checked
 * ones. The entry points at the end fill a PickerSetup, openPicker wraps a StockPickerBody in the
 * report frame, and the choice travels back through onSelected or onConfirm into the dialog's
 * result. The body loads levels through the caller's loaders, keeps nodes, path names and checks
 * in its members, and redraws everything through refresh() after each change. Its coroutines test
 * a QPointer to the body after every wait before they touch its members again, because the dialog
 * may close meanwhile.
 */
#include "helpers/widgets/stocks/stock_picker_dialog.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

#include "core/launch_in.h"
#include "domain/entities/stock_tree.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/stocks/stock_tree_view.h"

using namespace stock_dialogs;

namespace {

// A translation key, not display text: openPicker passes every title through tr_.
const QString kDefaultTitle = QStringLiteral("ws_stock_picker_title");
// The list's width in a dialog narrower than that, when its rows need it.
constexpr int kListWidthAtLeast = 480;

// A one-line literal text (a value) cut with an ellipsis to the width it gets.
class ElidedLabel : public QLabel {
 public:
  // Plain text keeps markup in a stock name from being interpreted, and the ignored horizontal
  // size hint keeps a long name from widening the dialog.
  ElidedLabel() {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  // The uncut text is kept so that a later, wider size can show more of it again.
  void setFullText(const QString& text) {
    _full = text;
    refresh();
  }
  QString fullText() const { return _full; }

 protected:
  // The cut depends on the width, so it is made anew from the full text at each resize.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    refresh();
  }

 private:
  void refresh() { setShownLine(this, _full, std::max(0, width())); }
  QString _full;
};

enum class PickerMode { single, multi };

// What one body works with. Multi mode needs loadSubtree and ignores filter, canSelect,
// autoExpandTopLevel and topLevelOnly; single mode never calls loadSubtree. Without loadChildren
// no branch opens by its expander.
struct PickerSetup {
  PickerMode mode = PickerMode::single;
  StockTopLevelLoader loadTopLevel;
  StockChildrenLoader loadChildren;
  StockChildrenLoader loadSubtree;
  // Applied to each level as it is loaded in single mode, so a rejected stock disappears together
  // with everything below it.
  StockTest filter;
  // Unlike filter, this leaves the stock in the list: its row can still be selected, but OK stays
  // disabled for it.
  StockTest canSelect;
  bool autoExpandTopLevel = false;
  bool topLevelOnly = false;
};

// The body of both pickers: the tree area, the selected name or the counter, and the buttons. Its
// state lives as long as the dialog; work that resumes after the dialog closed stops there.
class StockPickerBody : public QWidget {
 public:
  // Builds all widgets first and starts loading last. The callbacks onSelected and onConfirm are
  // set by the caller after construction.
  StockPickerBody(AppModalDialog* dialog, PickerSetup setup) : _dialog(dialog), _setup(std::move(setup)) {
    setObjectName(QStringLiteral("stockPickerBody"));
    const ContentTheme& theme = AdminTheme::theme().contentTheme;
    auto* column = _buildColumnLayout(this);
    column->setContentsMargins(16, 16, 16, 16);

    // The order in which the pages are added matters: refresh() switches by index, 0 for the
    // spinner, 1 for the empty text and 2 for the list.
    _area = new QStackedWidget;
    _spinner = addCentredSpinnerPage(_area, 32, 3, QStringLiteral("stockPickerSpinner"));
    _empty = addCentredMutedText(_area, QStringLiteral("ws_stock_empty"), QStringLiteral("stockPickerEmpty"));

    // The list is as wide as the room, and at least as wide as its rows need up to 480: a narrow dialog
    // scrolls sideways to what its names hide, and shows no scroll bar under names that fit (refresh).
    StockTreeViewOptions viewOptions;
    viewOptions.expanders = !(_setup.mode == PickerMode::single && _setup.topLevelOnly);
    viewOptions.checkBoxes = _setup.mode == PickerMode::multi;
    viewOptions.providerBadge = _setup.mode == PickerMode::single;
    _view = new StockTreeView(viewOptions);
    _view->setObjectName(QStringLiteral("stockPickerTree"));
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("stockPickerScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width but never goes below its own minimum width, which
    // refresh() sets; only below that does the sideways scroll bar appear.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Vertical scrolling belongs to the tree view inside, so the outer area must not offer a
    // second bar.
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_view);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _area->addWidget(_scroll);
    column->addWidget(_area, 1);
    column->addSpacing(16);

    if (_setup.mode == PickerMode::single) {
      _selectedName = new ElidedLabel;
      _selectedName->setObjectName(QStringLiteral("stockPickerSelectedName"));
      QFont font = _selectedName->font();
      font.setWeight(QFont::DemiBold);
      _selectedName->setFont(font);
      _selectedGap = new QWidget;
      _selectedGap->setFixedHeight(16);
      column->addWidget(_selectedName);
      column->addWidget(_selectedGap);
    } else {
      _counter = new QLabel;
      _counter->setObjectName(QStringLiteral("stockPickerCounter"));
      _counter->setTextFormat(Qt::PlainText);
      _counterGap = new QWidget;
      _counterGap->setFixedHeight(16);
      column->addWidget(_counter);
      column->addWidget(_counterGap);
    }
    // Created without actions; the refresh() at the end of the constructor supplies them.
    _buttons = _buildSaveCancelButtons(theme, {}, {}, false, QStringLiteral("ok"));
    column->addWidget(_buttons);

    QObject::connect(_view, &StockTreeView::expanderClicked, this, [this](int row) {
      if (StockTreeNodePtr node = rowNode(row))
        launchIn(this, toggleNode(node), QStringLiteral("stock picker"));
    });
    // Shared by the check box and by a click anywhere on the row in multi mode, so both toggle in
    // the same way.
    auto onCheck = [this](int row) {
      if (StockTreeNodePtr node = rowNode(row))
        launchIn(this, toggleCheck(node), QStringLiteral("stock picker"));
    };
    QObject::connect(_view, &StockTreeView::rowClicked, this, [this, onCheck](int row) {
      if (_setup.mode == PickerMode::multi) {
        onCheck(row);
      } else if (StockTreeNodePtr node = rowNode(row)) {
        _selected = node;
        refresh();
      }
    });
    QObject::connect(_view, &StockTreeView::checkBoxClicked, this, onCheck);
    // In the single picker a double click picks the row, as its click and OK do.
    QObject::connect(_view, &StockTreeView::rowDoubleClicked, this, [this](int row) {
      if (_setup.mode != PickerMode::single) return;
      if (StockTreeNodePtr node = rowNode(row)) {
        _selected = node;
        refresh();
        confirm();
      }
    });

    // Needs every widget above to exist. It shows the spinner, as _isTreeLoading is still true,
    // before the first load begins.
    refresh();
    launchIn(this, loadTopLevel(), QStringLiteral("stock picker"));
  }

  std::function<void(const Stock& stock, const QString& fullPathName)> onSelected;
  std::function<void(const QList<StockWithPath>& stocks)> onConfirm;

  // What OK does, when it is enabled (Enter).
  void confirm() {
    // Enter and a double click arrive here without passing through the OK button, so the condition
    // must be tested again. It also guarantees that _selected is set in single mode.
    if (!canConfirm()) return;
    if (_setup.mode == PickerMode::single) {
      if (onSelected) onSelected(_selected->stock, pathNameOf(_selected));
      return;
    }
    // In tree order, through every loaded branch, expanded or not.
    QList<StockWithPath> chosen;
    // _checkedIds is an unordered set, so the tree is walked to give the result a stable order.
    stock_tree::forEachLoaded(_roots, [&](const StockTreeNodePtr& node) {
      if (_checkedIds.contains(node->stock.id)) chosen.append({pathNameOf(node), node->stock});
    });
    if (onConfirm) onConfirm(chosen);
  }

 private:
  // Translates a row number of the view into its node. Row numbers refer to the rows last set by
  // refresh(), and one outside them gives null, which the callers test.
  StockTreeNodePtr rowNode(int row) const {
    const QList<StockTreeRow>& rows = _view->treeModel()->rows();
    return row >= 0 && row < rows.size() ? rows.at(row).node : nullptr;
  }

  // Falls back to the stock's own name when no path was recorded for its id.
  QString pathNameOf(const StockTreeNodePtr& node) const {
    return _pathNames.value(node->stock.id, node->stock.name);
  }
  // The path name of a child: its parent's, "/" and its own name, as a value is shown (the reports show
  // it in their headings). Every descendant repeats the names above it, so a deep chain of long names
  // would otherwise hold them as many times as it is deep, and names of many lines or of bidirectional
  // controls would add up past what one name may show.
  QString pathNameUnder(const StockTreeNodePtr& parent, const QString& name) const {
    // With the parent recorded as "A/B", the name "C" gives "A/B/C", then limited to
    // kShownValueBound. Since the parent's part is already limited, the text stays bounded at any
    // depth.
    return shownOutsideText(parent ? pathNameOf(parent) + u'/' + name : name, kShownValueBound);
  }

  // New nodes for the stocks, recording their path names under the parent's (none: top level).
  StockTreeNodes makeChildren(const StockTreeNodePtr& parent, const QList<Stock>& stocks) {
    StockTreeNodes nodes = stock_tree::makeNodes(stocks);
    for (const StockTreeNodePtr& node : nodes) {
      // The parent's path must be recorded before its children's, because pathNameUnder looks it
      // up; loading level by level from the top ensures this.
      _pathNames.insert(node->stock.id, pathNameUnder(parent, node->stock.name));
      measure(node);
    }
    return nodes;
  }
  // Each node's row is measured once, as it is loaded, until one needs the list's whole width: a
  // collapsed branch keeps the width its rows took, so the list does not jump as branches open.
  void measure(const StockTreeNodePtr& node) {
    // Once the widest row reaches 480 further measuring is pointless, as refresh() limits the
    // list's minimum width to that value anyway.
    if (_widestRow < kListWidthAtLeast)
      _widestRow = std::max(_widestRow, _view->wholeRowWidth({.node = node, .highlighted = true}));
  }

  QList<Stock> filtered(QList<Stock> stocks) const {
    // Multi mode shows all stocks, whatever filter is set.
    if (_setup.mode != PickerMode::single || !_setup.filter) return stocks;
    stocks.removeIf([this](const Stock& stock) { return !_setup.filter(stock); });
    return stocks;
  }

  // The children of the node through the loader; none after a failure.
  QCoro::Task<std::optional<QList<Stock>>> loadChildrenOf(StockTreeNodePtr node) {
    // Stays empty when the loader throws, which callers can tell from a loaded but empty list. The
    // body's members are read only before the wait and just this local after it, so no QPointer is
    // needed here. Callers must have checked that loadChildren is set.
    std::optional<QList<Stock>> children;
    try {
      auto loading = _setup.loadChildren(node->stock.id);
      children = co_await std::move(loading);
    } catch (...) {
    }
    co_return children;
  }

  QCoro::Task<> loadTopLevel() {
    const QPointer<StockPickerBody> self(this);
    std::optional<QList<Stock>> top;
    try {
      // The loader is called inside the try as well, since it may throw before it returns a task.
      auto loading = _setup.loadTopLevel();
      top = co_await std::move(loading);
    } catch (...) {
    }
    if (!self) co_return;
    StockTreeNodes roots;
    // After a failed load roots stays empty, so the dialog shows the same text as for an empty
    // stock list.
    if (top) {
      roots = makeChildren(nullptr, filtered(*top));
      if (_setup.mode == PickerMode::single && _setup.autoExpandTopLevel && _setup.loadChildren) {
        // Branches are expanded one after another before _roots is set, so the spinner stays until
        // the whole tree is ready and no row can be clicked in between.
        for (const StockTreeNodePtr& node : roots) {
          auto expanding = expandRecursively(node);
          co_await std::move(expanding);
          if (!self) co_return;
        }
      }
    }
    _roots = roots;
    _isTreeLoading = false;
    refresh();
  }

  // Loads and opens the node and everything below it, depth first and one request at a time. It
  // does not redraw; the caller does that when all is done.
  QCoro::Task<> expandRecursively(StockTreeNodePtr node) {
    const QPointer<StockPickerBody> self(this);
    if (!_setup.loadChildren) co_return;
    // A node whose children are already known, even as an empty list, is not loaded again.
    if (!node->children) {
      auto loading = loadChildrenOf(node);
      const std::optional<QList<Stock>> children = co_await std::move(loading);
      if (!self) co_return;
      node->children = children ? makeChildren(node, filtered(*children)) : StockTreeNodes();
    }
    // A node whose children were all filtered out, or failed to load, stays collapsed.
    node->expanded = !node->children->isEmpty();
    // The loop suspends between children, so it runs over its own copy of the list.
    const StockTreeNodes children = *node->children;
    for (const StockTreeNodePtr& child : children) {
      if (!child->hasChildren()) continue;
      auto expanding = expandRecursively(child);
      co_await std::move(expanding);
      if (!self) co_return;
    }
  }

  QCoro::Task<> toggleNode(StockTreeNodePtr node) {
    const QPointer<StockPickerBody> self(this);
    if (!_setup.loadChildren || (_setup.mode == PickerMode::single && _setup.topLevelOnly)) co_return;
    // Collapsing only hides the branch: its children and their checks remain, and opening it again
    // needs no request.
    if (node->expanded) {
      node->expanded = false;
      refresh();
      co_return;
    }
    if (!node->children) {
      // The refresh() that follows hands this state to the view before the wait begins.
      node->isLoading = true;
      refresh();
      auto loading = loadChildrenOf(node);
      const std::optional<QList<Stock>> children = co_await std::move(loading);
      // The coroutine holds its own node pointer, so the flag can be cleared before the check; the
      // members below may be used only after it.
      node->isLoading = false;
      if (!self) co_return;
      node->children = children ? makeChildren(node, filtered(*children)) : StockTreeNodes();
    }
    node->expanded = true;
    refresh();
  }

  QCoro::Task<> toggleCheck(StockTreeNodePtr node) {
    const QPointer<StockPickerBody> self(this);
    if (_checkedIds.contains(node->stock.id)) {
      // Unchecking covers the node and its loaded descendants but leaves its ancestors as they
      // are. With a parent and two children checked, unchecking one child takes the counter from 3
      // to 2.
      for (const QString& id : stock_tree::loadedSubtreeIds(node)) _checkedIds.remove(id);
      refresh();
      co_return;
    }
    // The node is checked before its subtree is loaded, so the check and the counter show at once
    // and survive a failed load.
    _checkedIds.insert(node->stock.id);
    if (node->stock.hasChildren) {
      auto checking = checkAndExpandRecursive(node);
      co_await std::move(checking);
    }
    if (self) refresh();
  }

  // Fetches all descendants with one loadSubtree call, groups them by parent path and attaches
  // them below the node, checking each one as it is attached.
  QCoro::Task<> checkAndExpandRecursive(StockTreeNodePtr node) {
    const QPointer<StockPickerBody> self(this);
    node->isLoading = true;
    refresh();
    std::optional<QList<Stock>> subtree;
    try {
      auto loading = _setup.loadSubtree(node->stock.id);
      subtree = co_await std::move(loading);
    } catch (...) {
    }
    node->isLoading = false;
    if (!self) co_return;
    // False both when the load failed and when buildSubtree refused the result; only the refusal
    // is reported below.
    const bool built =
        subtree && stock_tree::buildSubtree(
                       node, stock_tree::groupByParentPath(*subtree),
                       [this](const StockTreeNodePtr& parent, const StockTreeNodePtr& child) {
                         // The same bookkeeping as makeChildren does for a single level, plus the
                         // check. Without it the result would carry bare names instead of paths.
                         _pathNames.insert(child->stock.id, pathNameUnder(parent, child->stock.name));
                         _checkedIds.insert(child->stock.id);
                         measure(child);
                       });
    if (subtree && !built)
      AppTooltipNotifier::instance().showErrorFromException(nullptr,
                                                            QStringLiteral("ws_stock.subtree_too_large"));
    // The node stays checked; its descendants are not.
    if (!built && !node->children) node->children = StockTreeNodes();
  }

  // Multi mode needs at least one check. Single mode needs a selection that canSelect accepts, and
  // without canSelect any selection will do.
  bool canConfirm() const {
    if (_setup.mode == PickerMode::multi) return !_checkedIds.isEmpty();
    return _selected && (!_setup.canSelect || _setup.canSelect(_selected->stock));
  }

  // Rebuilds the visible rows and brings the page, name, counter and buttons in line with the
  // members. Any change to the tree, the selection or the checks must be followed by a call, or
  // the view keeps the old state.
  void refresh() {
    QList<StockTreeRow> rows;
    for (const StockTreeNodePtr& node : stock_tree::flatVisible(_roots)) {
      const bool checked = _checkedIds.contains(node->stock.id);
      // The second value is the highlight: in multi mode it follows the check, in single mode it
      // marks the selected node.
      rows.append({node, _setup.mode == PickerMode::multi ? checked : node == _selected, checked});
    }
    // The position is saved and put back so that replacing the rows does not make the list jump.
    const int scrolled = _view->verticalScrollBar()->value();
    _view->treeModel()->setRows(rows);
    _view->verticalScrollBar()->setValue(scrolled);
    // The view's own vertical bar takes room from the rows, so its width is added. With a 16 pixel
    // bar, a widest row of 300 gives a minimum of 316, and one of 475 gives 480 rather than 491.
    const int scrollBar = _view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _view);
    _view->setMinimumWidth(std::min(kListWidthAtLeast, _widestRow + scrollBar));
    _area->setCurrentIndex(_isTreeLoading ? 0 : _roots.isEmpty() ? 1 : 2);

    // This label exists only in single mode and the counter only in multi mode; the other pointer
    // stays null.
    if (_selectedName) {
      _selectedName->setFullText(_selected ? _selected->stock.name : QString());
      _selectedName->setVisible(_selected != nullptr);
      // The gap is hidden along with the name, so no blank strip remains above the buttons.
      _selectedGap->setVisible(_selected != nullptr);
    }
    if (_counter) {
      _counter->setText(tr_(QStringLiteral("ws_stock_selected")) + QStringLiteral(": ") +
                        QString::number(_checkedIds.size()));
      _counter->setVisible(!_checkedIds.isEmpty());
      _counterGap->setVisible(!_checkedIds.isEmpty());
    }
    const QPointer<AppModalDialog> dialog(_dialog);
    // OK gets an action only while canConfirm() holds, so it must be set again whenever the
    // selection or the checks change.
    _buttons->set(_closeAction(dialog), canConfirm() ? std::function<void()>([this] { confirm(); }) : nullptr,
                  false);
  }

  QPointer<AppModalDialog> _dialog;
  PickerSetup _setup;
  StockTreeNodes _roots;
  bool _isTreeLoading = true;
  // Kept when its branch is collapsed, so OK may return a stock whose row is out of sight.
  StockTreeNodePtr _selected;
  // Holds ids rather than nodes, so a check still applies when a node is built anew for the same
  // stock.
  QSet<QString> _checkedIds;
  // Stock id to the path name shown for it, filled as nodes are created.
  QHash<QString, QString> _pathNames;
  int _widestRow = 0;  // the widest row loaded so far, as far as kListWidthAtLeast

  QStackedWidget* _area = nullptr;
  BusySpinner* _spinner = nullptr;
  MyText* _empty = nullptr;
  StockTreeView* _view = nullptr;
  QScrollArea* _scroll = nullptr;
  ElidedLabel* _selectedName = nullptr;
  QWidget* _selectedGap = nullptr;
  QLabel* _counter = nullptr;
  QWidget* _counterGap = nullptr;
  SaveCancelButtons* _buttons = nullptr;
};

// The dialog in the report frame: 400 × 470, at least 280 × 260, filling a narrow window.
StockPickerBody* openPicker(AppModalDialog* dialog, PickerSetup setup, const QString& title) {
  auto* body = new StockPickerBody(dialog, std::move(setup));
  ReportModalOptions frame;
  // Translated before the width is worked out from it: a title that needs 350 gives 400, one that
  // needs 520 gives 520, and one that needs 900 gives 640.
  frame.title = tr_(title);
  // Wide enough for its title (the Russian "select the provider stock" is long), within reason for a
  // stock's name inside one.
  frame.initialWidth = std::clamp(reportModalWidthForTitle(frame.title), 400.0, 640.0);
  frame.initialHeight = 470;
  frame.minWidth = 280;
  frame.minHeight = 260;
  frame.fillPhoneScreen = true;
  // The submit callback is held outside the body, so it goes through a guarded pointer.
  const QPointer<StockPickerBody> picker(body);
  dialog->setContent(new FormSubmitScope(new ReportModalTemplate(body, frame), [picker] {
    if (picker) picker->confirm();
  }));
  return body;
}

// Runs either single picker to its end. The setup and title are taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<std::optional<StockWithPath>> pickOne(QWidget* parent, PickerSetup setup, QString title,
                                                  const char* name) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  StockPickerBody* body = openPicker(dialog, std::move(setup), title);
  const QPointer<AppModalDialog> guard(dialog);
  body->onSelected = [guard](const Stock& stock, const QString& fullPathName) {
    if (guard) guard->closeWith(StockWithPath{fullPathName, stock});
  };
  const std::any result = co_await runModalDialog(dialog);
  // The cast gives null when the dialog closed without a StockWithPath, as on cancel, and that
  // becomes nullopt. The type must match exactly what onSelected passes to closeWith.
  if (const auto* chosen = std::any_cast<StockWithPath>(&result)) co_return *chosen;
  co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<Stock>> showStockPickerDialog(QWidget* parent, StockTopLevelLoader loadTopLevel,
                                                        StockPickerOptions options) {
  PickerSetup setup;
  setup.loadTopLevel = std::move(loadTopLevel);
  setup.loadChildren = std::move(options.loadChildren);
  setup.filter = std::move(options.filter);
  setup.canSelect = std::move(options.canSelect);
  setup.autoExpandTopLevel = options.autoExpandTopLevel;
  setup.topLevelOnly = options.topLevelOnly;
  auto picking =
      pickOne(parent, std::move(setup), options.title.value_or(kDefaultTitle), "stockPickerDialog");
  const std::optional<StockWithPath> chosen = co_await std::move(picking);
  if (!chosen) co_return std::nullopt;
  // The path name is dropped here; showStockPickerDialogWithPath keeps it.
  co_return chosen->stock;
}

QCoro::Task<std::optional<StockWithPath>> showStockPickerDialogWithPath(QWidget* parent,
                                                                        StockTopLevelLoader loadTopLevel,
                                                                        StockPathPickerOptions options) {
  // The filter, canSelect and autoExpandTopLevel keep their defaults here, so every loaded stock
  // is listed and can be chosen, and branches start collapsed.
  PickerSetup setup;
  setup.loadTopLevel = std::move(loadTopLevel);
  setup.loadChildren = std::move(options.loadChildren);
  setup.topLevelOnly = options.topLevelOnly;
  auto picking =
      pickOne(parent, std::move(setup), options.title.value_or(kDefaultTitle), "stockPickerDialog");
  co_return co_await std::move(picking);
}

// Returns the checked stocks with their paths, or nullopt when the dialog is closed without OK.
QCoro::Task<std::optional<QList<StockWithPath>>> showMultiStockPickerDialog(QWidget* parent,
                                                                            StockChildrenLoader loadChildren,
                                                                            StockChildrenLoader loadSubtree,
                                                                            StockTopLevelLoader loadTopLevel,
                                                                            QString title) {
  PickerSetup setup;
  setup.mode = PickerMode::multi;
  setup.loadTopLevel = std::move(loadTopLevel);
  setup.loadChildren = std::move(loadChildren);
  setup.loadSubtree = std::move(loadSubtree);
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("multiStockPickerDialog"));
  StockPickerBody* body = openPicker(dialog, std::move(setup), title);
  const QPointer<AppModalDialog> guard(dialog);
  body->onConfirm = [guard](const QList<StockWithPath>& stocks) {
    if (guard) guard->closeWith(stocks);
  };
  const std::any result = co_await runModalDialog(dialog);
  // Must name the same list type that onConfirm hands to closeWith; with any other type a
  // confirmed choice would look like a cancel.
  if (const auto* chosen = std::any_cast<QList<StockWithPath>>(&result)) co_return *chosen;
  co_return std::nullopt;
}
