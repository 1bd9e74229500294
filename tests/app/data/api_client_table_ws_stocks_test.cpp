// The operation table: the stock tree, balances, stock operations and the journal.
#include "data/api_client.h"
#include "data/models/stock_models.h"
#include "domain/entities/ws_stock.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
const QString stockId = QStringLiteral("5b0e1c2d-0000-4000-8000-000000000011");
const QString otherStockId = QStringLiteral("5b0e1c2d-0000-4000-8000-000000000012");
const QString productId = QStringLiteral("5b0e1c2d-0000-4000-8000-000000000021");

const test::ApiRowGroup wsStocks(
    "WsStocksService",
    {
        {"ListTopLevelStocks", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listTopLevelStocks(QString()); }},
        {"ListNextLevelStocks", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listNextLevelStocks(QString(), stockId); }},
        {"ListStockSubtree", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listStockSubtree(QString(), stockId); }},
        {"CreateStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createStock(QString(), QStringLiteral("7707083893"), false, QStringLiteral("Склад"),
                                  QStringLiteral("1"));
         }},
        {"UpdateStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateStock(QString(), stockId, QStringLiteral("Склад 2"));
         }},
        {"MoveStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.moveStock(QString(), stockId, otherStockId);
         }},
        {"BlockStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.blockStock(QString(), stockId); }},
        {"UnblockStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.unblockStock(QString(), stockId); }},
        {"DeleteStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteStock(QString(), stockId); }},
        {"ListProductsPaginated", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listProductsPaginated(QString(), 50, 1, std::nullopt, std::nullopt, std::nullopt,
                                            stockId);
         }},
        {"GetStockBalances", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getStockBalances(QString(), stockId); }},
        {"CreateJournalEntry", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.createJournalEntry(QString(), std::nullopt, std::nullopt, productId,
                                         QStringLiteral("5"), stockId, x.userId);
         }},
        {"MoveProduct", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           const QList<MoveProductItemDto> items{{productId, QStringLiteral("1.5")}};
           co_await c.moveProduct(QString(), std::nullopt, stockId, items, std::nullopt, otherStockId,
                                  x.userId);
         }},
        {"InventoryStock", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           const QList<InventoryItemDto> items{{productId, QStringLiteral("3")}};
           co_await c.inventoryStock(QString(), std::nullopt, items, std::nullopt, stockId, x.userId);
         }},
        {"AddProductCSV", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.addProductCSV(QString(), QByteArray("id;qty\n"), std::nullopt, stockId, x.userId);
         }},
        {"InventoryCSV", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.inventoryCSV(QString(), QByteArray("id;qty\n"), std::nullopt, stockId, x.userId);
         }},
        {"ListJournal", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listJournal(QString(), 100, 1, productId, QStringLiteral("created_at"),
                                  QStringLiteral("desc"), stockId, std::nullopt, std::nullopt);
         }},
        {"ListJournalFull", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listJournalFull(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"ListJournalIDs", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listJournalIDs(QString()); }},
        {"StornoJournalEntry", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.stornoJournalEntry(QString(), std::nullopt, productId, std::nullopt, x.userId);
         }},
        {"DeleteJournalEntry", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteJournalEntry(QString(), productId); }},
        {"DeleteJournalBatch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           const QStringList ids = QStringList{productId};
           co_await c.deleteJournalBatch(QString(), ids);
         }},
    });

}  // namespace
