/*
 * Shows a modal product picker and reports the choice through the caller's callback, leaving the
 * dialog open until that callback closes it. Filter text flows from the search field to the paged
 * list, which asks the caller's loader for pages; each answer is turned into rows that carry their
 * product along. The list's state changes flow back to the field's busy sign and the counter.
 * Creating a product runs as a separate coroutine over the dialog, so it holds guarded pointers
 * and checks them again after its wait.
 */
#include "helpers/widgets/catalogue/product_search_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

bool hasSearchText(const std::optional<QString>& text) {
  return text && !text->isEmpty();
}

// Absent and empty texts leave no gap in the subtitle: with model "X1", no article and unit "pcs"
// it reads "X1 · ", then the unit prefix and "pcs". The whole product travels in the row's item,
// and the activation handler casts it back to exactly this type.
PickerRow productRow(const Product& product) {
  QStringList parts;
  if (hasSearchText(product.model)) parts.append(*product.model);
  if (hasSearchText(product.article))
    parts.append(tr_(QStringLiteral("ws_stock_article_prefix")) + QLatin1Char(' ') + *product.article);
  if (product.units)
    parts.append(tr_(QStringLiteral("ws_stock_unit_prefix")) + QLatin1Char(' ') + product.units->base.name);
  PickerRow row;
  row.title = product.name;
  row.subtitle = parts.join(QStringLiteral(" · "));
  row.icon = PickerIcon::product;
  row.item = product;
  return row;
}

// The callbacks and the search text are taken by value so that the coroutine owns them across its
// wait for the loader.
QCoro::Task<PickerPage> loadProductPage(ProductPageLoader load, ProductRefusal refusal, int page, int limit,
                                        std::optional<QString> search) {
  const PaginatedProducts answer = co_await load(page, limit, search);
  PickerPage out;
  out.rows.reserve(answer.items.size());
  for (const Product& product : answer.items) {
    PickerRow row = productRow(product);
    // Listed all the same: the pages and the count stay the service's.
    if (refusal) {
      // A returned reason both disables the row and becomes the mark shown on it; an empty
      // optional leaves the row pickable.
      if (std::optional<QString> why = refusal(product)) {
        row.enabled = false;
        row.mark = std::move(why);
      }
    }
    out.rows.append(std::move(row));
  }
  out.page = answer.page;
  out.total = answer.total;
  out.totalPages = answer.totalPages;
  co_return out;
}

// An exception from the callback is logged and then treated like an answer of nothing, so it never
// leaves this coroutine.
QCoro::Task<> runCreateProduct(QPointer<AppModalDialog> guard, QPointer<PagedPickerList> list,
                               CreateProductCallback onCreateProduct, ProductSelectedCallback onSelected) {
  std::optional<Product> created;
  try {
    created = co_await onCreateProduct(guard.data());
  } catch (const std::exception& e) {
    qCWarning(lcAppError) << "product creation from the picker failed:" << e.what();
  } catch (...) {
    qCWarning(lcAppError) << "product creation from the picker failed";
  }
  // The picker may have been closed or destroyed while the creation was running; the new product
  // is then not reported as a pick.
  if (!guard || !guard->isVisible()) co_return;
  if (created) {
    if (onSelected) onSelected(guard, *created);
  } else if (list) {
    list->reload();
  }
}

}  // namespace

QCoro::Task<> showProductSearchDialog(QWidget* parent, ProductSelectedCallback onSelected,
                                      ProductPageLoader fetchPage, const QString& title,
                                      CreateProductCallback onCreateProduct, ProductRefusal refusal) {
  auto* dialog = new AppModalDialog(parent);
  dialog->setObjectName(QStringLiteral("productSearchDialog"));
  const QPointer<AppModalDialog> guard(dialog);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(16);
  auto* field = new PickerSearchField(QStringLiteral("filter"), 16, true);
  field->setFixedHeight(48);
  auto* counter = new QLabel(QStringLiteral("0 / 0"));
  counter->setObjectName(QStringLiteral("productSearchCounter"));
  field->setTrailing(counter);
  column->addWidget(field);
  column->addSpacing(12);

  PickerPageFetch fetch = [fetchPage, refusal](int page, int limit, std::optional<QString> search) {
    return loadProductPage(fetchPage, refusal, page, limit, std::move(search));
  };
  auto* list = new PagedPickerList(fetch);
  list->setObjectName(QStringLiteral("productSearchList"));
  list->setFixedHeight(340);
  column->addWidget(list);
  column->addSpacing(12);

  auto* buttons = new QWidget;
  buttons->setFixedWidth(260);
  auto* buttonColumn = new QVBoxLayout(buttons);
  buttonColumn->setContentsMargins(0, 0, 0, 0);
  buttonColumn->setSpacing(0);
  const QPointer<PagedPickerList> listGuard(list);
  if (onCreateProduct) {
    auto* add = new FormPrimaryButton(buttonLabel(tr_(QStringLiteral("add")), Qt::white));
    add->setObjectName(QStringLiteral("productSearchAdd"));
    // The returned task is not awaited: the coroutine goes on by itself after the click handler
    // returns, working on its own copies.
    add->setOnPressed([guard, listGuard, onCreateProduct, onSelected] {
      runCreateProduct(guard, listGuard, onCreateProduct, onSelected);
    });
    buttonColumn->addWidget(add);
    buttonColumn->addSpacing(12);
  }
  auto* cancel = new FormOutlinedButton(buttonLabel(tr_(QStringLiteral("cancel")), AppTheme::primaryColor()));
  cancel->setObjectName(QStringLiteral("productSearchCancel"));
  cancel->setOnPressed([guard] {
    if (guard) guard->reject();
  });
  buttonColumn->addWidget(cancel);
  column->addWidget(buttons, 0, Qt::AlignHCenter);

  QObject::connect(field, &PickerSearchField::textChanged, list, &PagedPickerList::setFilter);
  QObject::connect(field, &PickerSearchField::cleared, list, &PagedPickerList::clearFilter);
  // Shows the last visible row against the total, for example "7 / 45".
  QObject::connect(list, &PagedPickerList::stateChanged, counter, [list, field, counter] {
    field->setBusy(list->isLoading());
    counter->setText(QStringLiteral("%1 / %2").arg(list->lastVisible()).arg(list->total()));
  });
  QObject::connect(list, &PagedPickerList::rowActivated, dialog, [guard, list, onSelected](int row) {
    if (!guard || row >= list->rows().size()) return;
    // Copied out of the row, so the product stays valid even if the callback closes the dialog or
    // changes the list.
    const Product product = std::any_cast<Product>(list->rows().at(row).item);
    if (onSelected) onSelected(guard, product);
  });

  dialog->setContent(pickerDialogFrame(body, title, 500));
  // Started only once the signals are connected, so the first load already reaches the counter and
  // the busy sign.
  list->start();
  co_await runModalDialog(dialog);
  // The list belongs to the dialog and may be gone with it by now, hence the guarded pointer.
  if (listGuard) listGuard->stop();
}
