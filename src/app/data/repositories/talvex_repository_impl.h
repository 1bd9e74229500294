/*
 * Implements the TalvexRepository interface over one shared API client, keeping no conversions or
 * files between calls.
 */
#pragma once

#include <memory>

#include "domain/repositories/talvex_repository.h"

class TalvexApiClient;

// The converter through the authorised client, which sends the user's token.
class TalvexRepositoryImpl : public TalvexRepository {
 public:
  explicit TalvexRepositoryImpl(std::shared_ptr<TalvexApiClient> client);

  QCoro::Task<TalvexConvertResult> convert(QByteArray bytes, QString filename) override;
  // An absent userId is passed to the client as absent; no current user is substituted.
  QCoro::Task<PaginatedTalvexConversions> listConversions(qint64 limit, qint64 page,
                                                          std::optional<QString> sortBy,
                                                          std::optional<QString> sortOrder,
                                                          std::optional<QString> userId) override;
  QCoro::Task<TalvexConversion> updateConversionName(QString id, QString name) override;
  QCoro::Task<QString> deleteConversion(QString id) override;
  QCoro::Task<TalvexFileData> downloadSource(QString id) override;
  QCoro::Task<TalvexFileData> downloadResult(QString id) override;

 private:
  // Tasks use this pointer through the repository without copying it, so the repository has to
  // outlast them.
  std::shared_ptr<TalvexApiClient> _client;
};
