// GrpcApiClient: TalvexService. The converter's transfers, the JSON file in and the spreadsheet out,
// keep the normal 20 s deadline.
#include "data/grpc_api_client_talvex.h"
#include "api/pb/talvex.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/talvex_models.h"

using namespace grpc_api_detail;

namespace {

// Runs file conversions through TalvexService and manages their history: upload a file, list past
// conversions, rename or delete one, and fetch its source or result. Each operation pairs bearer
// options and a protobuf request with a converter, then awaits the shared _grpc().call. Both
// downloads hand their reply to the converter below, so source and result files reach the caller
// in the same model. An operation on an existing conversion finds it by the id passed in.
TalvexFileDataModel fileOf(const zenmor::TalvexFileResponse& reply) {
  return TalvexFileDataModel::fromProto(reply);
}

}  // namespace

QCoro::Task<TalvexConvertResultModel> GrpcTalvexApi::convert(QString token, QByteArray bytes,
                                                             QString filename) {
  // These options come from bearer even though file bytes are sent; changing to bearerFile, as the
  // avatar calls use, would give up the deadline stated at the top.
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::TalvexConvertRequest request;
  // The explicit size keeps the content intact whatever bytes it holds, including zeros.
  request.set_data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  request.set_filename(utf8(filename));
  // Inside this body the lambda's name hides the member function convert, so the argument passed
  // below is the lambda.
  auto convert = [](const zenmor::TalvexConvertResponse& reply) {
    return TalvexConvertResultModel::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("TalvexService.Convert"), std::move(request),
                           &zenmor::TalvexServiceClient::convert, options, convert);
  co_return co_await std::move(call);
}

// The paging, search and sort parameters are unnamed because they are ignored; they remain only to
// match the expected signature. A caller asking for limit 50 and page 3 still sends limit 20 and
// page 1.
QCoro::Task<TalvexConversionsListDto> GrpcTalvexApi::listConversions(QString token, qint64, qint64,
                                                                     std::optional<QString>,
                                                                     std::optional<QString>,
                                                                     std::optional<QString>) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // The history is always its first page, newest first.
  zenmor::ListTalvexConversionsRequest request;
  request.set_page(1);
  request.set_limit(20);
  // The sort field and direction work together: descending created_at puts the latest conversion
  // at the top, so the single page requested holds the most recent ones.
  request.set_sort_by("created_at");
  request.set_sort_order("desc");
  request.set_user_id("");
  auto convert = [](const zenmor::TalvexConversionsListResponse& reply) {
    return TalvexConversionsListDto::fromProto(reply);
  };
  auto call = _grpc().call(QStringLiteral("TalvexService.ListConversions"), std::move(request),
                           &zenmor::TalvexServiceClient::listConversions, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<TalvexConversionModel> GrpcTalvexApi::updateConversionName(QString token, QString id,
                                                                       QString name) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateTalvexConversionNameRequest request;
  request.set_id(utf8(id));
  request.set_name(utf8(name));
  auto convert = [](const zenmor::TalvexConversionResponse& reply) {
    // The reply wraps the conversion in a field of its own, so it is unwrapped before conversion.
    // If that field is unset, protobuf returns a default instance and the model is built from
    // default values.
    return TalvexConversionModel::fromProto(reply.conversion());
  };
  auto call = _grpc().call(QStringLiteral("TalvexService.UpdateName"), std::move(request),
                           &zenmor::TalvexServiceClient::updateName, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<QString> GrpcTalvexApi::deleteConversion(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  // The reply becomes text through messageOf, so the caller gets a QString and not the removed
  // conversion.
  co_return co_await _grpc().call(
      QStringLiteral("TalvexService.DeleteConversion"), idRequest<zenmor::DeleteTalvexConversionRequest>(id),
      &zenmor::TalvexServiceClient::deleteConversion, options, GrpcApiCalls::messageOf);
}

QCoro::Task<TalvexFileDataModel> GrpcTalvexApi::downloadSource(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("TalvexService.DownloadSource"),
                                  idRequest<zenmor::DownloadTalvexFileRequest>(id),
                                  &zenmor::TalvexServiceClient::downloadSource, options, fileOf);
}

// Takes the same request type and converter as downloadSource. Only the label and the method
// pointer select the result file over the source, so the compiler would not notice if the two were
// mixed up.
QCoro::Task<TalvexFileDataModel> GrpcTalvexApi::downloadResult(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("TalvexService.DownloadResult"),
                                  idRequest<zenmor::DownloadTalvexFileRequest>(id),
                                  &zenmor::TalvexServiceClient::downloadResult, options, fileOf);
}
