#pragma once

// The product analogs dialog of the connected workspace: the links come from the workspace's product
// catalogue, and owners, assistants and managers may add and delete them.

#include <qcoro/qcorotask.h>

#include "domain/entities/product.h"
#include "helpers/widgets/catalogue/product_analogs_dialog.h"

class QWidget;

// The services the dialog uses: the registered products use cases and the member's workspace rights.
ProductAnalogsServices workspaceProductAnalogsServices();

// Shows the analog links of `product` over the parent and completes when the dialog has closed.
// `listProducts` pages the products offered when a link is added.
QCoro::Task<> showProductAnalogsDialog(QWidget* parent, Product product, ProductPageLoader listProducts);
