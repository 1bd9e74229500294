// The operation table: the workspace's own measurement units. They need a held workspace pair.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;

// Fills in `base` and leaves any other member as default construction gives it. The value is built
// anew for each call, so Create and Update share no state through it.
UnitDataModel wsUnitsPieces() {
  UnitDataModel units;
  units.base = UnitItemModel{test::heapText(u"шт"), test::heapText(u"штука"), test::heapText(u"1")};
  return units;
}

const test::ApiRowGroup wsUnits(
    "WsUnitsService",
    {
        {"List", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listWsUnits(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"ListID", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listWsUnitIDs(QString()); }},
        {"GetBatch", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Two ids, so the batch carries more than one element; the named list stays in the
           // coroutine frame until the call has finished.
           const QList<qint64> ids{1, 2};
           co_await c.getWsUnitBatch(QString(), ids);
         }},
        {"Create", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createWsUnit(QString(), test::heapText(u"Штуки"), wsUnitsPieces());
         }},
        {"CreateJSON", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // An empty JSON array: the call gets a well-formed document that describes no unit.
           co_await c.createWsUnitJSON(QString(), QByteArray("[]"));
         }},
        {"Update", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The id 1 comes first and the rest equals what Create passes, so the two rows'
           // arguments differ by the id alone.
           co_await c.updateWsUnit(QString(), 1, test::heapText(u"Штуки"), wsUnitsPieces());
         }},
        {"Delete", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteWsUnit(QString(), 1); }},
        {"DeleteBatch", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // A single id still goes as a list, because the call takes a batch.
           const QList<qint64> ids{1};
           co_await c.deleteWsUnitBatch(QString(), ids);
         }},
    });

}  // namespace
