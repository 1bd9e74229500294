// The operation table: the converter, all with the user's token and the normal 20 s deadline, also for
// the files it takes and gives.
#include "data/api_client.h"
#include "data/models/talvex_models.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_talvex.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;

// A conversion of the row's own user.
QString conversionOf(const Context& x) {
  // Puts a conversion of a small source file into the fake, owned by the row's user, and returns
  // its id. Another call adds another conversion, so deleting one does not affect a different row.
  return QString::fromStdString(
      x.state->area<test::FakeTalvex>().addConversion(x.userId.toStdString(), "orders.json", "[]"));
}

// Rows that need a conversion call conversionOf as an argument, so it exists before the request
// starts and does not rely on the Convert row.
const test::ApiRowGroup talvexRows(
    "TalvexService",
    {
        {"Convert", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Sends a small JSON array with one object, under a .json name that fits the content.
           co_await c.convert(QString(), QByteArrayLiteral("[{\"a\":1}]"), test::heapText(u"orders.json"));
         }},
        {"ListConversions", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Works with whatever conversions there are, as it adds none.
           co_await c.listConversions(QString(), 20, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"UpdateName", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The conversion id precedes the new name; both are strings.
           co_await c.updateConversionName(QString(), conversionOf(x), test::heapText(u"Заказы"));
         }},
        {"DeleteConversion", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Removes only the conversion made for this row.
           co_await c.deleteConversion(QString(), conversionOf(x));
         }},
        {"DownloadSource", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Asks for the stored source, which conversionOf has supplied.
           co_await c.downloadSource(QString(), conversionOf(x));
         }},
        {"DownloadResult", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Starts from the same kind of conversion as DownloadSource, but asks for its result.
           co_await c.downloadResult(QString(), conversionOf(x));
         }},
    });

}  // namespace
