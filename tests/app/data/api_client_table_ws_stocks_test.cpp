// The operation table: the stock tree, balances, stock operations and the journal.
#include "data/api_client.h"
#include "data/models/stock_models.h"
#include "domain/entities/ws_stock.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// The rows share these three ids. The fake answers WsStocksService with an empty reply, so none of
// them has to exist there.
const QString wsStocksStockId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000011");
const QString wsStocksOtherStockId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000012");
const QString wsStocksProductId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000021");

// These rows work with or without a workspace: active mode sends the workspace token when one is
// held and the user's token otherwise, so each row reaches the fake twice and is refused once,
// signed out. A row's name must match the service's method exactly, since it forms the path that
// the test compares, and a second row with the same name fails the coverage test.
const test::ApiRowGroup wsStocks(
    "WsStocksService",
    {
        {"ListTopLevelStocks", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listTopLevelStocks(QString()); }},
        {"ListNextLevelStocks", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listNextLevelStocks(QString(), wsStocksStockId);
         }},
        {"ListStockSubtree", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listStockSubtree(QString(), wsStocksStockId);
         }},
        {"CreateStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The organisation number comes first and the stock's name only after the flag. The
           // final "1" is a text, not a number.
           co_await c.createStock(QString(), test::heapText(u"7707083893"), false, test::heapText(u"Склад"),
                                  test::heapText(u"1"));
         }},
        {"UpdateStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateStock(QString(), wsStocksStockId, test::heapText(u"Склад 2"));
         }},
        {"MoveStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Moves the first stock, with the other one as the second id. Two different ids are
           // used so that the request does not name one stock twice.
           co_await c.moveStock(QString(), wsStocksStockId, wsStocksOtherStockId);
         }},
        {"BlockStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.blockStock(QString(), wsStocksStockId); }},
        {"UnblockStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.unblockStock(QString(), wsStocksStockId); }},
        {"DeleteStock", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteStock(QString(), wsStocksStockId); }},
        {"ListProductsPaginated", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The stock id is the last argument, behind three optional values left out here; in
           // GetStockBalances it follows the first argument directly.
           co_await c.listProductsPaginated(QString(), 50, 1, std::nullopt, std::nullopt, std::nullopt,
                                            wsStocksStockId);
         }},
        {"GetStockBalances", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.getStockBalances(QString(), wsStocksStockId);
         }},
        {"CreateJournalEntry", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The user id is created with the fixture's account and known only at run time, so it
           // comes from the context. The amount goes as text, and the two optional values before
           // the product are left out.
           co_await c.createJournalEntry(QString(), std::nullopt, std::nullopt, wsStocksProductId,
                                         test::heapText(u"5"), wsStocksStockId, x.userId);
         }},
        {"MoveProduct", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The outer braces are the list and the inner ones a single item, so this is one
           // product with the amount 1.5. It is a named local because a braced temporary inside
           // the co_await would be destroyed twice by GCC 12.
           const QList<MoveProductItemDto> items{{wsStocksProductId, test::heapText(u"1.5")}};
           co_await c.moveProduct(QString(), std::nullopt, wsStocksStockId, items, std::nullopt,
                                  wsStocksOtherStockId, x.userId);
         }},
        {"InventoryStock", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Same shape as in MoveProduct: a list of one item, here with the amount 3 and another
           // item type.
           const QList<InventoryItemDto> items{{wsStocksProductId, test::heapText(u"3")}};
           co_await c.inventoryStock(QString(), std::nullopt, items, std::nullopt, wsStocksStockId, x.userId);
         }},
        {"AddProductCSV", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Only the header line, with a semicolon between the columns and no data rows.
           // InventoryCSV sends the same bytes.
           co_await c.addProductCSV(QString(), QByteArray("id;qty\n"), std::nullopt, wsStocksStockId,
                                    x.userId);
         }},
        {"InventoryCSV", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           co_await c.inventoryCSV(QString(), QByteArray("id;qty\n"), std::nullopt, wsStocksStockId,
                                   x.userId);
         }},
        {"ListJournal", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Sorting is given by two texts, the column and then the direction, placed between the
           // product and the stock. The two optional values at the end are left out.
           co_await c.listJournal(QString(), 100, 1, wsStocksProductId, test::heapText(u"created_at"),
                                  test::heapText(u"desc"), wsStocksStockId, std::nullopt, std::nullopt);
         }},
        {"ListJournalFull", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listJournalFull(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"ListJournalIDs", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listJournalIDs(QString()); }},
        {"StornoJournalEntry", TokenMode::active, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The product id stands in for a journal entry's id here and in the two delete rows
           // below. The empty reply makes any id of this form good enough.
           co_await c.stornoJournalEntry(QString(), std::nullopt, wsStocksProductId, std::nullopt, x.userId);
         }},
        {"DeleteJournalEntry", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteJournalEntry(QString(), wsStocksProductId);
         }},
        {"DeleteJournalBatch", TokenMode::active, 20,
         [](ApiClient& c, const Context&) -> Task {
           // A list of one id, named before the call for the same GCC 12 reason as the items
           // above.
           const QStringList ids = QStringList{wsStocksProductId};
           co_await c.deleteJournalBatch(QString(), ids);
         }},
    });

}  // namespace
