#pragma once

// The dialogs of the stock operations: a receipt of one product (also a new supply-plan position),
// and the transfer and inventory of the products checked in a stock. They call no service: the
// caller's callback books the operation, reports the outcome and answers true (the dialog closes) or
// false (the dialog stays open with all input).

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/ordered_map.h"
#include "domain/entities/product.h"
#include "domain/entities/ws_stock.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"

class QWidget;

// What the documents part of an operation's note block gets: the ids attached so far, where to hand
// a changed list, and the product the documents are about (absent in the table dialogs).
struct OperationDocumentsArgs {
  std::function<QStringList()> documentIds;
  std::function<void(const QStringList& ids)> onChanged;
  std::optional<QString> productModel;
  std::optional<QString> productArticle;
  std::optional<QString> productName;
};
// Builds the attach-documents control shown above the note; the dialog enables it only while idle.
// Without one the dialogs offer no documents and send none.
using OperationDocumentsAttach = std::function<QWidget*(const OperationDocumentsArgs& args)>;

struct ReceiptSave {
  QString productId;
  QString quantity;  // in the base unit, fixed to the unit precision
  std::optional<QString> note;
  std::optional<QStringList> documentIds;
};
using ReceiptSaveCallback = std::function<QCoro::Task<bool>(const ReceiptSave& receipt)>;

struct AddProductToStockOptions {
  QString title = QStringLiteral("ws_stock_add_product");
  QList<QPair<QString, QString>> additionalInfo;  // label and value lines under the stock
  OperationDocumentsAttach documents;
  // After a save that failed: the service's refusal of the quantity, shown under the quantity field.
  std::function<std::optional<QString>()> quantityRefusal;
};

// The receipt: the product (picked through the product search), one of its units, a quantity in that
// unit, a note and documents. The quantity must be a decimal number with a point, greater than 0; it
// is converted exactly to the base unit (× the unit's factor) and rounded half away from zero to the
// unit precision.
QCoro::Task<> showAddProductToStockDialog(QWidget* parent, std::optional<Product> initialProduct,
                                          CreateProductCallback createProduct, ReceiptSaveCallback onSave,
                                          ProductPageLoader loadProducts, const QString& stockName,
                                          AddProductToStockOptions options = {});

// Product id to the trimmed quantity text of every listed product, in list order.
using StockOperationSubmitCallback =
    std::function<QCoro::Task<bool>(const OrderedMap<QString>& quantities, const std::optional<QString>& note,
                                    const std::optional<QStringList>& documentIds)>;

// The transfer: how much of every listed product leaves the stock (more than 0, at most the balance).
QCoro::Task<> showStockProductsOperationDialog(QWidget* parent, StockOperationSubmitCallback onSubmit,
                                               QList<StockProductEntry> products, const QString& label,
                                               const QString& headerLine, const QString& title,
                                               OperationDocumentsAttach documents = {});

// The inventory: the counted quantity of every listed product (0 or more), starting at the balance;
// it can be sent once some count differs from its balance.
QCoro::Task<> showInventoryDialog(QWidget* parent, StockOperationSubmitCallback onSubmit,
                                  QList<StockProductEntry> products, const QString& stockName,
                                  OperationDocumentsAttach documents = {});

// The table id under which the transfer dialog keeps its column widths: "ws_stock_op_" and the
// 32-bit FNV-1a hash of the title's UTF-8 bytes in decimal.
QString stockOperationTableId(const QString& title);

// What a quantity cell keeps of typed or pasted text: digits, "." and ",".
QString quantityCellFilter(const QString& text);
