// GrpcApiClient: UnitsService.
#include "data/grpc_api_client_units.h"
#include "api/pb/units.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"

using namespace grpc_api_detail;

namespace {

// Manages units through UnitsService: paged and id-only listings, batch reads, creation from
// fields or from JSON bytes, updates, and single or batch deletion. Each operation fills a
// protobuf request and awaits _grpc().call with a converter for the reply. The app holds unit ids
// as qint64 while the messages carry qint32, so ids are narrowed on the way out and widened on the
// way back. The helper below does the narrowing for both batch operations.
template <typename Repeated>
void addIds(const QList<qint64>& ids, Repeated* field) {
  // Ids are appended in order and duplicates are kept: 7, 3, 7 goes out as 7, 3, 7. An empty list
  // adds nothing. Values have to fit in 32 bits to survive the cast.
  for (const qint64 id : ids) field->Add(static_cast<qint32>(id));
}

}  // namespace

QCoro::Task<UnitsListPaginatedDto> GrpcUnitsApi::listUnits(QString token, qint64 limit, qint64 page,
                                                           std::optional<QString> search,
                                                           std::optional<QString> sortBy,
                                                           std::optional<QString> sortOrder) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListUnitsRequest request;
  // Has to run before the request is moved into the call, as the paging, search and sort values
  // would otherwise miss it.
  setPaging(request, limit, page, search, sortBy, sortOrder);
  auto convert = [](const zenmor::UnitsListResponse& reply) {
    return UnitsListPaginatedDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("UnitsService.List"), std::move(request),
                           &zenmor::UnitsServiceClient::list, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<QList<qint64>> GrpcUnitsApi::listUnitIDs(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListUnitIDResponse& reply) {
    QList<qint64> ids;
    // Widening from qint32 to qint64 loses nothing, and the ids keep the order of the reply.
    for (const qint32 id : reply.ids()) ids.append(id);
    return ids;
  };
  auto call = _grpc().call(QStringLiteral("UnitsService.ListID"), zenmor::ListUnitIDRequest(),
                           &zenmor::UnitsServiceClient::listID, options, convert);
  co_return co_await std::move(call);
}

// Yields Unit entities, not the UnitModel that createUnit returns, so entityListOf reads each
// message as a UnitModel and hands back a list of Unit. An empty id list is not short-circuited:
// the call is still made.
QCoro::Task<QList<Unit>> GrpcUnitsApi::getUnitBatch(QString token, QList<qint64> ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetUnitBatchRequest request;
  addIds(ids, request.mutable_ids());
  auto convert = [](const zenmor::GetUnitBatchResponse& reply) {
    return entityListOf<UnitModel>(reply.units());
  };
  auto call = _grpc().call(QStringLiteral("UnitsService.GetBatch"), std::move(request),
                           &zenmor::UnitsServiceClient::getBatch, options, convert);
  co_return co_await std::move(call);
}

// The nested unit data is assigned through mutable_units(), which marks that field as present even
// when the data holds only defaults. The created unit comes back in full, so its id can be read
// from the result.
QCoro::Task<UnitModel> GrpcUnitsApi::createUnit(QString token, QString name, UnitDataModel units) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateUnitRequest request;
  request.set_name(utf8(name));
  *request.mutable_units() = units.toProto();
  auto convert = [](const zenmor::UnitResponse& reply) { return UnitModel::fromProto(reply.unit()); };
  auto call = _grpc().call(QStringLiteral("UnitsService.Create"), std::move(request),
                           &zenmor::UnitsServiceClient::create, options, convert);
  co_return co_await std::move(call);
}

// The bytes are forwarded as they are, without being parsed here, so malformed JSON is not caught
// before the call. The result is text, not the created units.
QCoro::Task<QString> GrpcUnitsApi::createUnitsJSON(QString token, QByteArray data) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateUnitJSONRequest request;
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  co_return co_await _grpc().call(QStringLiteral("UnitsService.CreateJSON"), std::move(request),
                                  &zenmor::UnitsServiceClient::createJSON, options, GrpcApiCalls::messageOf);
}

// Name and unit data are both sent on each update, so pass current values for whatever should stay
// the same. Unlike createUnit this yields text, so a caller wanting the stored unit has to read it
// again.
QCoro::Task<QString> GrpcUnitsApi::updateUnit(QString token, qint64 id, QString name, UnitDataModel units) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateUnitRequest request;
  request.set_id(static_cast<qint32>(id));
  request.set_name(utf8(name));
  *request.mutable_units() = units.toProto();
  co_return co_await _grpc().call(QStringLiteral("UnitsService.Update"), std::move(request),
                                  &zenmor::UnitsServiceClient::update, options, GrpcApiCalls::messageOf);
}

QCoro::Task<QString> GrpcUnitsApi::deleteUnit(QString token, qint64 id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteUnitRequest request;
  request.set_id(static_cast<qint32>(id));
  // The client method is delete_ because delete is a C++ keyword; the label keeps the plain name.
  co_return co_await _grpc().call(QStringLiteral("UnitsService.Delete"), std::move(request),
                                  &zenmor::UnitsServiceClient::delete_, options, GrpcApiCalls::messageOf);
}

// Returns a result object for the whole batch, where deleteUnit yields just text.
QCoro::Task<DeleteUnitBatchResultDto> GrpcUnitsApi::deleteUnitBatch(QString token, QList<qint64> ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteUnitBatchRequest request;
  addIds(ids, request.mutable_ids());
  auto convert = [](const zenmor::DeleteUnitBatchResponse& reply) {
    return DeleteUnitBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("UnitsService.DeleteBatch"), std::move(request),
                           &zenmor::UnitsServiceClient::deleteBatch, options, convert);
  co_return co_await std::move(call);
}
