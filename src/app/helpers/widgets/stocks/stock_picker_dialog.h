#pragma once

// The stock pickers: modal dialogs that let the user choose stocks from a workspace's stock tree. They
// call no service: the caller hands in the loaders, and optional tests that hide stocks or refuse a
// choice. The tree loads one level per expansion, except where a whole subtree loads at once (the
// single picker's auto-expansion, a check in the check-box picker). A failed top-level load shows an
// empty tree; a failed children load leaves its node without children. Nothing is shown or retried.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/ws_stock.h"

class QWidget;

using StockTopLevelLoader = std::function<QCoro::Task<QList<Stock>>()>;
// The direct children of the stock (or, as a subtree loader, all its descendants in one flat list).
using StockChildrenLoader = std::function<QCoro::Task<QList<Stock>>(QString parentId)>;
using StockTest = std::function<bool(const Stock& stock)>;

// A chosen stock with its full path name: the names from the top level down, joined by "/".
struct StockWithPath {
  QString fullPathName;
  Stock stock;
};

struct StockPickerOptions {
  std::optional<QString> title;  // a translation key or text; "ws_stock_picker_title" when absent
  StockChildrenLoader loadChildren;
  StockTest filter;                 // a stock is shown only when it passes
  bool autoExpandTopLevel = false;  // load and open every branch at once (needs loadChildren)
  StockTest canSelect;              // the selected stock can be confirmed only when it passes
  bool topLevelOnly = false;        // no expanders: only the top level is offered
};

struct StockPathPickerOptions {
  std::optional<QString> title;
  StockChildrenLoader loadChildren;
  bool topLevelOnly = false;
};

// One stock, or nothing when the dialog was closed without confirming.
QCoro::Task<std::optional<Stock>> showStockPickerDialog(QWidget* parent, StockTopLevelLoader loadTopLevel,
                                                        StockPickerOptions options = {});

// One stock with its full path name, or nothing.
QCoro::Task<std::optional<StockWithPath>> showStockPickerDialogWithPath(QWidget* parent,
                                                                        StockTopLevelLoader loadTopLevel,
                                                                        StockPathPickerOptions options = {});

// The checked stocks (never none) in tree order, parents before their descendants, or nothing. Checking
// a stock checks its whole subtree.
QCoro::Task<std::optional<QList<StockWithPath>>> showMultiStockPickerDialog(QWidget* parent,
                                                                            StockChildrenLoader loadChildren,
                                                                            StockChildrenLoader loadSubtree,
                                                                            StockTopLevelLoader loadTopLevel,
                                                                            QString title);
