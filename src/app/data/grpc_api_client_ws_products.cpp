// GrpcApiClient: WsProductsService.
#include "data/grpc_api_client_ws_products.h"
#include "api/pb/ws_products.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/product_models.h"
#include "data/models/unit_models.h"

using namespace grpc_api_detail;

namespace {

// Both single-product switches go through this builder, so activateProduct and deactivateProduct
// differ only in the flag they pass: setActive("p1", true) carries id "p1" with active set, and
// deactivating sends the same message with false.
zenmor::SetActiveProductRequest setActive(const QString& id, bool active) {
  zenmor::SetActiveProductRequest request;
  request.set_id(utf8(id));
  request.set_active(active);
  return request;
}

// One flag covers the whole list, so switching some products on and others off takes two requests.
// The ids are appended in list order with nothing filtered: {"a", "b", "a"} gives three entries,
// and an empty list gives a request without ids that the callers still send.
zenmor::SetActiveBatchProductRequest setActiveBatch(const QStringList& ids, bool active) {
  zenmor::SetActiveBatchProductRequest request;
  for (const QString& id : ids) request.add_ids(utf8(id));
  request.set_active(active);
  return request;
}

}  // namespace

// Runs one page of a product search. The optional arguments are flattened to plain values, since
// the request is filled with ordinary fields, and the reply is turned into the paginated DTO by
// convert.
QCoro::Task<ProductsListPaginatedDto> GrpcWsProductsApi::listProducts(
    QString token, qint64 limit, std::optional<bool> onlyActive, qint64 page, std::optional<QString> search,
    std::optional<QString>, std::optional<QString>) {
  // The token goes into the call options and is not copied into any request field. Options are
  // built anew from the token in every operation, so calls made under different tokens share
  // nothing here.
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListProductsRequest request;
  // Page and limit arrive as 64-bit values but are sent as 32-bit ones, so both must stay at or
  // below 2147483647; a larger number would not survive the cast. Neither is checked or clamped
  // here, and zero passes through as zero.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  // A search that was not given and one that is empty produce the same request text, so the two
  // cases cannot be told apart after this point.
  request.set_search(utf8(search.value_or(QString())));
  // Leaving the filter out is the same as passing false; only an explicit true sets it.
  request.set_only_active(onlyActive.value_or(false));
  request.set_sort_by("");
  request.set_sort_order("");
  auto convert = [](const zenmor::ListProductsResponse& reply) {
    return ProductsListPaginatedDto::fromProto(reply);
  };
  // The request is moved into the call, so every field has to be set before this statement. The
  // text names the operation while the member pointer picks the client method that runs; the
  // compiler cannot compare the two, so change them together.
  auto call = _grpc().call(QStringLiteral("WsProductsService.List"), std::move(request),
                           &zenmor::WsProductsServiceClient::list, options, convert);
  // No exception is caught here, so one raised by the call or by convert reaches whoever awaits
  // this task.
  co_return co_await std::move(call);
}

// Sends an empty request: there is no page, limit or filter to set, unlike listProducts, and the
// answer is a plain list of id strings rather than product models.
QCoro::Task<QStringList> GrpcWsProductsApi::listProductIDs(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::UUIDArrayResponse& reply) { return textList(reply.ids()); };
  auto call = _grpc().call(QStringLiteral("WsProductsService.ListIDs"), zenmor::ListProductIDsRequest(),
                           &zenmor::WsProductsServiceClient::listIDs, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<ProductModel> GrpcWsProductsApi::getProduct(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetProductRequest request;
  request.set_id(utf8(id));
  // The reply wraps the product in a field of its own, so the inner message is what gets
  // converted. With protobuf accessors an unset field reads as a default message and not as null,
  // so fromProto always has an object to read.
  auto convert = [](const zenmor::ProductResponse& reply) {
    return ProductModel::fromProto(reply.product());
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.Get"), std::move(request),
                           &zenmor::WsProductsServiceClient::get, options, convert);
  co_return co_await std::move(call);
}

// Fetches several products in one call. Nothing here pairs the reply with the requested ids, so
// callers should match products by id and not by position or count.
QCoro::Task<QList<Product>> GrpcWsProductsApi::getProductBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetProductBatchRequest request;
  for (const QString& id : ids) request.add_ids(utf8(id));
  auto convert = [](const zenmor::GetProductBatchResponse& reply) {
    return entityListOf<ProductModel>(reply.products());
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.GetBatch"), std::move(request),
                           &zenmor::WsProductsServiceClient::getBatch, options, convert);
  co_return co_await std::move(call);
}

// Yields only the id taken from the reply, not a product model; a caller that needs the stored
// product follows up with getProduct. Most arguments share the QString type, so two swapped ones
// would still compile; the setters below show which argument fills which field.
QCoro::Task<QString> GrpcWsProductsApi::createProduct(QString token, QString article, QString description,
                                                      QString fullName,
                                                      std::optional<QString> innManufacturer, QString model,
                                                      QString name, UnitDataModel units) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateProductRequest request;
  request.set_name(utf8(name));
  request.set_full_name(utf8(fullName));
  request.set_model(utf8(model));
  request.set_article(utf8(article));
  request.set_description(utf8(description));
  *request.mutable_units() = units.toProto();
  // A missing manufacturer value is sent as empty text, so the request does not show whether the
  // caller left it out or passed an empty string.
  request.set_inn_manufacturer(utf8(innManufacturer.value_or(QString())));
  auto convert = [](const zenmor::CreateProductResponse& reply) { return textOf(reply.id()); };
  auto call = _grpc().call(QStringLiteral("WsProductsService.Create"), std::move(request),
                           &zenmor::WsProductsServiceClient::create, options, convert);
  co_return co_await std::move(call);
}

// Hands the CSV over as raw bytes: nothing here parses rows, checks columns or changes the
// encoding, so per-row results come entirely from the reply.
QCoro::Task<CreateProductCSVResultDto> GrpcWsProductsApi::createProductCSV(QString token, QByteArray data) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateProductCSVRequest request;
  // The length is passed explicitly, so the bytes are copied in full even if they contain a zero;
  // passing the pointer alone would stop at the first one.
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  auto convert = [](const zenmor::ProductBatchResponse& reply) {
    CreateProductCSVResultDto result = CreateProductCSVResultDto::fromProto(reply);
    // This check needs the created and errors members that fromProto fills, so it has to follow
    // the conversion. If it throws, the result is never returned and the awaiting caller gets the
    // exception instead.
    GrpcApiCalls::throwIfBatchAuthFailure(result.created, result.errors);
    return result;
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.CreateCSV"), std::move(request),
                           &zenmor::WsProductsServiceClient::createCSV, options, convert);
  co_return co_await std::move(call);
}

// Takes plain strings for all six fields, with no way to mark one as unchanged, so a caller
// editing only the name must pass the current values of the others too. Units are not part of this
// request and go through updateProductUnits.
QCoro::Task<QString> GrpcWsProductsApi::updateProduct(QString token, QString article, QString description,
                                                      QString fullName, QString id, QString model,
                                                      QString name) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateProductRequest request;
  request.set_id(utf8(id));
  request.set_name(utf8(name));
  request.set_full_name(utf8(fullName));
  request.set_model(utf8(model));
  request.set_article(utf8(article));
  request.set_description(utf8(description));
  co_return co_await _grpc().call(QStringLiteral("WsProductsService.Update"), std::move(request),
                                  &zenmor::WsProductsServiceClient::update, options, GrpcApiCalls::messageOf);
}

// Converts the whole unit model and assigns it over the request's nested message, so the caller
// supplies the complete set of units rather than a difference.
QCoro::Task<QString> GrpcWsProductsApi::updateProductUnits(QString token, QString id, UnitDataModel units) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateProductUnitsRequest request;
  request.set_id(utf8(id));
  *request.mutable_units() = units.toProto();
  co_return co_await _grpc().call(QStringLiteral("WsProductsService.UpdateUnits"), std::move(request),
                                  &zenmor::WsProductsServiceClient::updateUnits, options,
                                  GrpcApiCalls::messageOf);
}

QCoro::Task<QString> GrpcWsProductsApi::activateProduct(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // messageOf serves as the converter for operations whose reply is reduced to a single string,
  // which is why no local lambda is needed here.
  co_return co_await _grpc().call(QStringLiteral("WsProductsService.SetActive"), setActive(id, true),
                                  &zenmor::WsProductsServiceClient::setActive, options,
                                  GrpcApiCalls::messageOf);
}

QCoro::Task<QString> GrpcWsProductsApi::deactivateProduct(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("WsProductsService.SetActive"), setActive(id, false),
                                  &zenmor::WsProductsServiceClient::setActive, options,
                                  GrpcApiCalls::messageOf);
}

// Shares its client method and reply type with deactivateProductBatch; the flag and the DTO built
// from the reply are what differ.
QCoro::Task<ActivateProductBatchResultDto> GrpcWsProductsApi::activateProductBatch(QString token,
                                                                                   QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ProductBatchResponse& reply) {
    return ActivateProductBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.SetActiveBatch"), setActiveBatch(ids, true),
                           &zenmor::WsProductsServiceClient::setActiveBatch, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<DeactivateProductBatchResultDto> GrpcWsProductsApi::deactivateProductBatch(QString token,
                                                                                       QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ProductBatchResponse& reply) {
    return DeactivateProductBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.SetActiveBatch"), setActiveBatch(ids, false),
                           &zenmor::WsProductsServiceClient::setActiveBatch, options, convert);
  co_return co_await std::move(call);
}

// The client method is spelled delete_ because delete is a C++ keyword, while the operation text
// keeps the plain name.
QCoro::Task<QString> GrpcWsProductsApi::deleteProduct(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteProductRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsProductsService.Delete"), std::move(request),
                                  &zenmor::WsProductsServiceClient::delete_, options,
                                  GrpcApiCalls::messageOf);
}

// Uses the general id-array request instead of a message of its own. Ids are copied in order,
// duplicates included, and an empty list still results in a call.
QCoro::Task<DeleteProductBatchResultDto> GrpcWsProductsApi::deleteProductBatch(QString token,
                                                                               QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UUIDArrayRequest request;
  for (const QString& id : ids) request.add_ids(utf8(id));
  auto convert = [](const zenmor::ProductBatchResponse& reply) {
    return DeleteProductBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.DeleteBatch"), std::move(request),
                           &zenmor::WsProductsServiceClient::deleteBatch, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<QList<ProductAnalog>> GrpcWsProductsApi::listAnalogs(QString token, QString productId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListProductAnalogsRequest request;
  request.set_product_id(utf8(productId));
  auto convert = [](const zenmor::ListProductAnalogsResponse& reply) {
    return entityListOf<ProductAnalogModel>(reply.analogs());
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.ListAnalogs"), std::move(request),
                           &zenmor::WsProductsServiceClient::listAnalogs, options, convert);
  co_return co_await std::move(call);
}

// The signature puts the analog before the product, and both are strings, so check the order at
// each call. With analogProductId "B" and productId "A", the request carries product_id "A" and
// analog_product_id "B".
QCoro::Task<ProductAnalogModel> GrpcWsProductsApi::createAnalog(QString token, QString analogProductId,
                                                                bool isBidirectional,
                                                                std::optional<QString> note,
                                                                QString productId, QString ratio) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateProductAnalogRequest request;
  request.set_product_id(utf8(productId));
  request.set_analog_product_id(utf8(analogProductId));
  // The ratio stays text all the way, so no floating-point rounding or number check happens on
  // this side.
  request.set_ratio(utf8(ratio));
  request.set_is_bidirectional(isBidirectional);
  request.set_note(utf8(note.value_or(QString())));
  auto convert = [](const zenmor::ProductAnalogResponse& reply) {
    return ProductAnalogModel::fromProto(reply.analog());
  };
  auto call = _grpc().call(QStringLiteral("WsProductsService.CreateAnalog"), std::move(request),
                           &zenmor::WsProductsServiceClient::createAnalog, options, convert);
  co_return co_await std::move(call);
}

// Takes one id, not the pair of product ids that createAnalog receives.
QCoro::Task<QString> GrpcWsProductsApi::deleteAnalog(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteProductAnalogRequest request;
  request.set_id(utf8(id));
  co_return co_await _grpc().call(QStringLiteral("WsProductsService.DeleteAnalog"), std::move(request),
                                  &zenmor::WsProductsServiceClient::deleteAnalog, options,
                                  GrpcApiCalls::messageOf);
}
