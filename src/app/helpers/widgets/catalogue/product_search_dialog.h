#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/product.h"

class AppModalDialog;
class QWidget;

// A pick (a row, or the product just created): the dialog stays open until the callback closes it.
using ProductSelectedCallback = std::function<void(AppModalDialog* dialog, const Product& product)>;
// Loads one page (from 1) of at most `limit` products; `search` is absent for no filter.
using ProductPageLoader =
    std::function<QCoro::Task<PaginatedProducts>(int page, int limit, std::optional<QString> search)>;
// Creates a product over the picker; answers it, or nothing when none was made.
using CreateProductCallback = std::function<QCoro::Task<std::optional<Product>>(QWidget* over)>;
// Why a listed product cannot be picked here (the product whose analog is being chosen), or nothing when
// it can: such a row is shown faded with the reason under it and takes no click.
using ProductRefusal = std::function<std::optional<QString>(const Product& product)>;

// The product picker: a filter field (400 ms debounce) over a list that loads 20 products at a time
// as the user scrolls, with an "add" button when products can be created here. Completes when the
// dialog has closed.
QCoro::Task<> showProductSearchDialog(QWidget* parent, ProductSelectedCallback onSelected,
                                      ProductPageLoader fetchPage, const QString& title,
                                      CreateProductCallback onCreateProduct = {},
                                      ProductRefusal refusal = {});
