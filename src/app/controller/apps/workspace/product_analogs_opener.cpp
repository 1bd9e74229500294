/*
 * Joins the product analogs dialog to the workspace's product use cases and to the member's
 * rights. The dialog gets a set of callbacks, each of which reaches its service when it is called,
 * so nothing is looked up while the set is built. The opener then runs the dialog with that set
 * and waits for it.
 */
#include "controller/apps/workspace/product_analogs_opener.h"

#include <memory>

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/products_use_cases.h"
#include "helpers/services/session/workspace_session_service.h"
#include "utils/ws_acl_role_bits.h"

namespace {
// Looked up at each call: the use cases are a lazy singleton of the locator.
std::shared_ptr<ProductsUseCases> products() {
  return getIt().get<ProductsUseCases>();
}
}  // namespace

ProductAnalogsServices workspaceProductAnalogsServices() {
  ProductAnalogsServices services;
  services.listAnalogs = [](QString productId) { return products()->listAnalogs(std::move(productId)); };
  services.getProductBatch = [](QStringList ids) { return products()->getProductBatch(std::move(ids)); };
  services.createAnalog = [](QString analogProductId, bool isBidirectional, std::optional<QString> note,
                             QString productId, QString ratio) {
    return products()->createAnalog(std::move(analogProductId), isBidirectional, std::move(note),
                                    std::move(productId), std::move(ratio));
  };
  services.deleteAnalog = [](QString id) { return products()->deleteAnalog(std::move(id)); };
  // Answered synchronously from the session at each call, so the reply follows the rights held at
  // that moment.
  services.canWrite = [] {
    return WorkspaceSessionService::instance().hasWsPermissionsAnySync(WsAclRoleBits::managerOrAbove());
  };
  return services;
}

QCoro::Task<> showProductAnalogsDialog(QWidget* parent, Product product, ProductPageLoader listProducts) {
  // `product` and `listProducts` are moved on and must not be read below.
  auto shown = showProductAnalogsDialogWith(parent, std::move(product), std::move(listProducts),
                                            workspaceProductAnalogsServices());
  co_await std::move(shown);
}
