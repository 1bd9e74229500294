/*
 * Passes converter calls on to the repository. Arguments are taken by value and moved on, and the
 * repository's task is returned as it is, with nothing awaited, cached or checked on the way.
 */
#pragma once

#include <memory>

#include "domain/repositories/talvex_repository.h"

// Forwards to the converter's repository; the history is always its first 20 conversions, newest first.
class TalvexUseCases {
 public:
  // Must not be null, since every method dereferences it directly; the shared pointer keeps the
  // repository alive as long as this object.
  explicit TalvexUseCases(std::shared_ptr<TalvexRepository> repository)
      : _repository(std::move(repository)) {}

  QCoro::Task<TalvexConvertResult> convert(QByteArray bytes, QString filename) {
    return _repository->convert(std::move(bytes), std::move(filename));
  }
  QCoro::Task<PaginatedTalvexConversions> listConversions() {
    // 20 is the page size and 1 the page. The descending sort is what makes page 1 the newest
    // entries.
    return _repository->listConversions(20, 1, QStringLiteral("created_at"), QStringLiteral("desc"),
                                        std::nullopt);
  }
  QCoro::Task<TalvexConversion> updateConversionName(QString id, QString name) {
    return _repository->updateConversionName(std::move(id), std::move(name));
  }
  QCoro::Task<QString> deleteConversion(QString id) { return _repository->deleteConversion(std::move(id)); }
  QCoro::Task<TalvexFileData> downloadSource(QString id) {
    return _repository->downloadSource(std::move(id));
  }
  QCoro::Task<TalvexFileData> downloadResult(QString id) {
    return _repository->downloadResult(std::move(id));
  }

 private:
  std::shared_ptr<TalvexRepository> _repository;
};
