/*
 * Puts file conversion and its stored history behind TalvexApiClient. A file goes in through
 * convert, and a conversion's id is then the handle for renaming it, deleting it or downloading
 * its source or result. The definitions ignore the incoming token and return the task that user()
 * gives them, so the methods keep no state between calls.
 */
#pragma once

#include "data/api_client_talvex.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's TalvexService operations: every one with the user's token.
class RefreshingTalvexApi : public virtual TalvexApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = TalvexApiClient;

 public:
  QCoro::Task<TalvexConvertResultModel> convert(QString token, QByteArray bytes, QString filename) override;
  QCoro::Task<TalvexConversionsListDto> listConversions(QString token, qint64 limit, qint64 page,
                                                        std::optional<QString> sortBy,
                                                        std::optional<QString> sortOrder,
                                                        std::optional<QString> userId) override;
  QCoro::Task<TalvexConversionModel> updateConversionName(QString token, QString id, QString name) override;
  QCoro::Task<QString> deleteConversion(QString token, QString id) override;
  QCoro::Task<TalvexFileDataModel> downloadSource(QString token, QString id) override;
  QCoro::Task<TalvexFileDataModel> downloadResult(QString token, QString id) override;
};
