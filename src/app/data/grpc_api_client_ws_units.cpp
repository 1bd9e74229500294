// GrpcApiClient: WsUnitsService.
#include "data/grpc_api_client_ws_units.h"
#include "api/pb/ws_units.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/batch_result_models.h"
#include "data/models/unit_models.h"

using namespace grpc_api_detail;

// The two unnamed parameters are not sent, so only page, limit and search shape this listing.
QCoro::Task<ListWsUnitsResponseDto> GrpcWsUnitsApi::listWsUnits(QString token, qint64 limit, qint64 page,
                                                                std::optional<QString> search,
                                                                std::optional<QString>,
                                                                std::optional<QString>) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListWsUnitsRequest request;
  // Page and limit are narrowed from 64 to 32 bits and must fit into qint32.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  request.set_sort_by("");
  request.set_sort_order("");
  request.set_search(utf8(search.value_or(QString())));
  auto convert = [](const zenmor::ListWsUnitsResponse& reply) {
    return ListWsUnitsResponseDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsUnitsService.List"), std::move(request),
                           &zenmor::WsUnitsServiceClient::list, options, convert);
  co_return co_await std::move(call);
}

// Returns ids in the width the rest of this class takes, so they can be passed straight to
// getWsUnitBatch or deleteWsUnitBatch.
QCoro::Task<QList<qint64>> GrpcWsUnitsApi::listWsUnitIDs(QString token) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::ListWsUnitIDResponse& reply) {
    QList<qint64> ids;
    // The message holds 32-bit ids; widening them to qint64 loses nothing, and the order of the
    // reply is kept.
    for (const qint32 id : reply.ids()) ids.append(id);
    return ids;
  };
  auto call = _grpc().call(QStringLiteral("WsUnitsService.ListID"), zenmor::ListWsUnitIDRequest(),
                           &zenmor::WsUnitsServiceClient::listID, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<QList<WsUnit>> GrpcWsUnitsApi::getWsUnitBatch(QString token, QList<qint64> ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::GetWsUnitBatchRequest request;
  // The way back narrows to 32 bits. Ids from listWsUnitIDs always fit; one from elsewhere must
  // not exceed 2147483647, or a different number would be sent.
  for (const qint64 id : ids) request.add_ids(static_cast<qint32>(id));
  auto convert = [](const zenmor::GetWsUnitBatchResponse& reply) {
    // The units are returned in the order of the reply, and nothing here matches them to the
    // requested ids, so look them up by id and not by position.
    return entityListOf<WsUnitModel>(reply.units());
  };
  auto call = _grpc().call(QStringLiteral("WsUnitsService.GetBatch"), std::move(request),
                           &zenmor::WsUnitsServiceClient::getBatch, options, convert);
  co_return co_await std::move(call);
}

// The units model writes itself into the nested message through toProto. Taking mutable_units
// marks that message as present, even if the model holds only defaults.
QCoro::Task<QString> GrpcWsUnitsApi::createWsUnit(QString token, QString name, UnitDataModel units) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateWsUnitRequest request;
  request.set_name(utf8(name));
  *request.mutable_units() = units.toProto();
  co_return co_await _grpc().call(QStringLiteral("WsUnitsService.Create"), std::move(request),
                                  &zenmor::WsUnitsServiceClient::create, options, GrpcApiCalls::messageOf);
}

// The bytes go out without being parsed, so malformed JSON is not noticed on this side. Giving the
// length keeps zero bytes inside the data.
QCoro::Task<QString> GrpcWsUnitsApi::createWsUnitJSON(QString token, QByteArray data) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::CreateWsUnitJSONRequest request;
  request.set_data(data.constData(), static_cast<std::size_t>(data.size()));
  co_return co_await _grpc().call(QStringLiteral("WsUnitsService.CreateJSON"), std::move(request),
                                  &zenmor::WsUnitsServiceClient::createJSON, options,
                                  GrpcApiCalls::messageOf);
}

// Sends the name and the units together, so a caller that changes one must also pass the current
// value of the other.
QCoro::Task<QString> GrpcWsUnitsApi::updateWsUnit(QString token, qint64 id, QString name,
                                                  UnitDataModel units) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateWsUnitRequest request;
  request.set_id(static_cast<qint32>(id));
  request.set_name(utf8(name));
  *request.mutable_units() = units.toProto();
  co_return co_await _grpc().call(QStringLiteral("WsUnitsService.Update"), std::move(request),
                                  &zenmor::WsUnitsServiceClient::update, options, GrpcApiCalls::messageOf);
}

// The client method is called delete_ because delete is a reserved word in C++; the label keeps
// the name without the underscore.
QCoro::Task<QString> GrpcWsUnitsApi::deleteWsUnit(QString token, qint64 id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsUnitRequest request;
  request.set_id(static_cast<qint32>(id));
  co_return co_await _grpc().call(QStringLiteral("WsUnitsService.Delete"), std::move(request),
                                  &zenmor::WsUnitsServiceClient::delete_, options, GrpcApiCalls::messageOf);
}

// One request for all the ids, each narrowed to 32 bits as in getWsUnitBatch. The outcome comes
// back in its own DTO, while deleteWsUnit yields just a message text.
QCoro::Task<DeleteWsUnitBatchResultDto> GrpcWsUnitsApi::deleteWsUnitBatch(QString token, QList<qint64> ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteWsUnitBatchRequest request;
  for (const qint64 id : ids) request.add_ids(static_cast<qint32>(id));
  auto convert = [](const zenmor::DeleteWsUnitBatchResponse& reply) {
    // The result is passed on without a further check, so the caller has to inspect it for
    // anything the service reports inside the reply.
    return DeleteWsUnitBatchResultDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("WsUnitsService.DeleteBatch"), std::move(request),
                           &zenmor::WsUnitsServiceClient::deleteBatch, options, convert);
  co_return co_await std::move(call);
}
