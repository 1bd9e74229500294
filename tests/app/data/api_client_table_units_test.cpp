// The operation table: the global measurement units, all with the user's token.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// Only base is named in the initialiser, so the other members of UnitDataModel keep their
// defaults. Create and Update send this same object.
const UnitDataModel unitsPieces{
    .base = {test::heapText(u"шт"), test::heapText(u"штука"), test::heapText(u"1")}};
// Named here: GCC 12 destroys a braced temporary inside a co_await expression twice.
const QList<qint64> ids{1, 2};

// The tests reach these rows through ApiRowGroup::all(). Each row is tried in three states: signed
// out it must fail before any call, then it goes out once without and once with a workspace pair,
// both times with the user's token, since TokenMode::user ignores a held workspace token.
const test::ApiRowGroup unitsRows(
    "UnitsService",
    {
        {"List", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listUnits(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"ListID", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listUnitIDs(QString()); }},
        {"GetBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getUnitBatch(QString(), ids); }},
        {"Create", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createUnit(QString(), test::heapText(u"Штуки"), unitsPieces);
         }},
        {"CreateJSON", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // An empty JSON array is enough, because the fixture answers UnitsService with an empty
           // OK reply and stores nothing.
           co_await c.createUnitsJSON(QString(), QByteArray("[]"));
         }},
        {"Update", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateUnit(QString(), 1, test::heapText(u"Штуки"), unitsPieces);
         }},
        {"Delete", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteUnit(QString(), 1); }},
        {"DeleteBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteUnitBatch(QString(), ids); }},
    });

}  // namespace
