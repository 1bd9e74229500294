/*
 * Adapts the stocks use cases to the journal window's loader: each load awaits one page and
 * returns only its items.
 */
#include "controller/product_journal_access.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/ws_stocks_use_cases.h"

namespace {
QCoro::Task<QList<StockJournal>> loadProductJournal(ProductJournalQuery query) {
  // Held in the coroutine frame, so the use cases stay alive while the request is suspended.
  const std::shared_ptr<WsStocksUseCases> stocks = getIt().get<WsStocksUseCases>();
  auto request = stocks->listJournal(std::move(query.productId), std::move(query.stockId),
                                     std::move(query.supplyPlanId));
  const PaginatedJournal page = co_await std::move(request);
  co_return page.items;
}
}  // namespace

ProductJournalLoader workspaceProductJournalLoader() {
  return &loadProductJournal;
}
