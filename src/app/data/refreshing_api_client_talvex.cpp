// RefreshingApiClient: TalvexService. The converter is the user's tool: every operation runs with the
// user's token, whatever workspace is held.
#include "data/refreshing_api_client_talvex.h"
#include "data/models/talvex_models.h"
#include "data/refreshing_api_client_modes.h"

// The document travels as one in-memory byte array. Moving it hands on the buffer, which matters
// more here than for the short strings elsewhere.
QCoro::Task<TalvexConvertResultModel> RefreshingTalvexApi::convert(QString, QByteArray bytes,
                                                                   QString filename) {
  return user(&Api::convert, std::move(bytes), std::move(filename));
}

// Paging is always forwarded, while sorting and the userId filter may stay unset. No userId is
// filled in here when the caller gives none.
QCoro::Task<TalvexConversionsListDto> RefreshingTalvexApi::listConversions(QString, qint64 limit, qint64 page,
                                                                           std::optional<QString> sortBy,
                                                                           std::optional<QString> sortOrder,
                                                                           std::optional<QString> userId) {
  return user(&Api::listConversions, std::move(limit), std::move(page), std::move(sortBy),
              std::move(sortOrder), std::move(userId));
}

// The id comes first, then the new name; both are strings, so only the order keeps them apart.
QCoro::Task<TalvexConversionModel> RefreshingTalvexApi::updateConversionName(QString, QString id,
                                                                             QString name) {
  return user(&Api::updateConversionName, std::move(id), std::move(name));
}

QCoro::Task<QString> RefreshingTalvexApi::deleteConversion(QString, QString id) {
  return user(&Api::deleteConversion, std::move(id));
}

// Takes the same conversion id as downloadResult. Only the member pointer selects the source file
// over the converted one.
QCoro::Task<TalvexFileDataModel> RefreshingTalvexApi::downloadSource(QString, QString id) {
  return user(&Api::downloadSource, std::move(id));
}

QCoro::Task<TalvexFileDataModel> RefreshingTalvexApi::downloadResult(QString, QString id) {
  return user(&Api::downloadResult, std::move(id));
}
