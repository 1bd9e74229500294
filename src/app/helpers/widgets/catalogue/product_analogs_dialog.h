#pragma once

// The analog links of one product of the workspace catalogue: the products that may stand in for it,
// with their ratio, direction and note; a link is added to a product picked in the product search and
// deleted after a confirmation. The dialog shows what the operations it is handed answer; the
// workspace opener (controller/apps/workspace/product_analogs_opener.h) hands it the service's.

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/product.h"
#include "helpers/widgets/catalogue/product_search_dialog.h"

class QWidget;

struct ProductAnalogsServices {
  std::function<QCoro::Task<QList<ProductAnalog>>(QString productId)> listAnalogs;
  std::function<QCoro::Task<QList<Product>>(QStringList ids)> getProductBatch;
  std::function<QCoro::Task<ProductAnalog>(QString analogProductId, bool isBidirectional,
                                           std::optional<QString> note, QString productId, QString ratio)>
      createAnalog;
  std::function<QCoro::Task<>(QString id)> deleteAnalog;
  // Whether the member may add and delete links; asked afresh at every repaint.
  std::function<bool()> canWrite;
};

// The ratio as it is sent: the typed text trimmed with every "," written as "."; nothing when that is
// no decimal number or not above zero.
std::optional<QString> productAnalogRatio(const QString& typed);

// Shows the dialog over the parent and completes when it has closed. `listProducts` pages the products
// offered when a link is added.
QCoro::Task<> showProductAnalogsDialogWith(QWidget* parent, Product product, ProductPageLoader listProducts,
                                           ProductAnalogsServices services);
