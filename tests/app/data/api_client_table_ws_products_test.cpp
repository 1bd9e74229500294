// The operation table: the workspace's products and their analogs. They need a held workspace pair.
#include "data/api_client.h"
#include "data/models/batch_result_models.h"
#include "data/models/product_models.h"
#include "data/models/unit_models.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;
// Names the product in the rows below. It need not exist in the fake, because WsProductsService is
// answered with an empty reply.
const QString wsProductsProductId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000021");
const QString analogId = test::heapText(u"5b0e1c2d-0000-4000-8000-000000000022");

// Returns a fresh object by value for each call. Filling a local and returning it keeps the braced
// UnitItemModel out of the co_await expressions that use the result, where GCC 12 would destroy a
// braced temporary twice. Members other than base keep their defaults.
UnitDataModel wsProductsPieces() {
  UnitDataModel units;
  units.base = UnitItemModel{test::heapText(u"шт"), test::heapText(u"штука"), test::heapText(u"1")};
  return units;
}

// A workspacePair row goes out in one of the three states, the one with both pairs, and carries
// the workspace token. Signed out and signed in without a workspace it fails with the same text,
// unlike workspace mode, which has a separate message for each of those two states.
const test::ApiRowGroup wsProducts(
    "WsProductsService",
    {
        {"List", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listProducts(QString(), 20, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt);
         }},
        {"ListIDs", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listProductIDs(QString()); }},
        {"Get", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.getProduct(QString(), wsProductsProductId); }},
        {"GetBatch", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Named first rather than built inside the co_await, for the GCC 12 reason; the other
           // batch rows of this group do the same.
           const QStringList ids = QStringList{wsProductsProductId};
           co_await c.getProductBatch(QString(), ids);
         }},
        {"Create", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.createProduct(QString(), test::heapText(u"A-1"), test::heapText(u"Оцинкованный"),
                                    test::heapText(u"Болт М6"), std::nullopt, test::heapText(u"М6"),
                                    test::heapText(u"Болт"), wsProductsPieces());
         }},
        {"CreateCSV", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // A header line with no data rows. The reply is empty whatever the content, so the row
           // needs no valid product.
           co_await c.createProductCSV(QString(), QByteArray("name\n"));
         }},
        {"Update", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The product id sits in the middle of the texts, after the third one, and no units are
           // passed: they have their own row, UpdateUnits.
           co_await c.updateProduct(QString(), test::heapText(u"A-1"), test::heapText(u"Оцинкованный"),
                                    test::heapText(u"Болт М6"), wsProductsProductId, test::heapText(u"М6"),
                                    test::heapText(u"Болт"));
         }},
        {"UpdateUnits", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.updateProductUnits(QString(), wsProductsProductId, wsProductsPieces());
         }},
        {"SetActive", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The row name is the service's method, SetActive, and not the client's
           // activateProduct. It becomes the path /zenmor.WsProductsService/SetActive and is also
           // looked up in method_paths.txt, so it must be spelled as there.
           co_await c.activateProduct(QString(), wsProductsProductId);
         }},
        {"SetActiveBatch", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           const QStringList ids = QStringList{wsProductsProductId};
           co_await c.activateProductBatch(QString(), ids);
         }},
        {"Delete", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.deleteProduct(QString(), wsProductsProductId);
         }},
        {"DeleteBatch", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           const QStringList ids = QStringList{wsProductsProductId};
           co_await c.deleteProductBatch(QString(), ids);
         }},
        {"ListAnalogs", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listAnalogs(QString(), wsProductsProductId);
         }},
        {"CreateAnalog", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task {
           // The analog comes before the product it belongs to. Both are strings of the same form,
           // so the reverse order would compile and pass the test. The factor is sent as text.
           co_await c.createAnalog(QString(), analogId, true, std::nullopt, wsProductsProductId,
                                   test::heapText(u"0.5"));
         }},
        {"DeleteAnalog", TokenMode::workspacePair, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.deleteAnalog(QString(), analogId); }},
    });

}  // namespace
