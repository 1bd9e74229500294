#include "data/repositories/talvex_repository_impl.h"

#include "data/api_client_talvex.h"
#include "data/models/talvex_models.h"

TalvexRepositoryImpl::TalvexRepositoryImpl(std::shared_ptr<TalvexApiClient> client)
    : _client(std::move(client)) {}

QCoro::Task<TalvexConvertResult> TalvexRepositoryImpl::convert(QByteArray bytes, QString filename) {
  const TalvexConvertResultModel result = co_await _client->convert(QString(), bytes, filename);
  co_return result.toDomain();
}

// The page DTO converts itself as a whole, so no page fields are copied here by hand. Unset
// sorting or userId is passed on unset.
QCoro::Task<PaginatedTalvexConversions> TalvexRepositoryImpl::listConversions(
    qint64 limit, qint64 page, std::optional<QString> sortBy, std::optional<QString> sortOrder,
    std::optional<QString> userId) {
  const TalvexConversionsListDto list =
      co_await _client->listConversions(QString(), limit, page, sortBy, sortOrder, userId);
  co_return list.toDomain();
}

QCoro::Task<TalvexConversion> TalvexRepositoryImpl::updateConversionName(QString id, QString name) {
  const TalvexConversionModel conversion = co_await _client->updateConversionName(QString(), id, name);
  co_return conversion.toDomain();
}

QCoro::Task<QString> TalvexRepositoryImpl::deleteConversion(QString id) {
  co_return co_await _client->deleteConversion(QString(), id);
}

QCoro::Task<TalvexFileData> TalvexRepositoryImpl::downloadSource(QString id) {
  const TalvexFileDataModel file = co_await _client->downloadSource(QString(), id);
  co_return file.toDomain();
}

// Gives the same file type as downloadSource, so the caller must remember which of the two it
// asked for.
QCoro::Task<TalvexFileData> TalvexRepositoryImpl::downloadResult(QString id) {
  const TalvexFileDataModel file = co_await _client->downloadResult(QString(), id);
  co_return file.toDomain();
}
