#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/talvex.h"

// The converter: a JSON file in, a spreadsheet out, and the history of conversions.
class TalvexRepository {
 public:
  virtual ~TalvexRepository() = default;

  virtual QCoro::Task<TalvexConvertResult> convert(QByteArray bytes, QString filename) = 0;
  virtual QCoro::Task<PaginatedTalvexConversions> listConversions(qint64 limit, qint64 page,
                                                                  std::optional<QString> sortBy,
                                                                  std::optional<QString> sortOrder,
                                                                  std::optional<QString> userId) = 0;
  virtual QCoro::Task<TalvexConversion> updateConversionName(QString id, QString name) = 0;
  // The service's message text.
  virtual QCoro::Task<QString> deleteConversion(QString id) = 0;
  // The uploaded JSON file.
  virtual QCoro::Task<TalvexFileData> downloadSource(QString id) = 0;
  // The produced spreadsheet.
  virtual QCoro::Task<TalvexFileData> downloadResult(QString id) = 0;
};
