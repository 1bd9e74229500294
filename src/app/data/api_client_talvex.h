#pragma once

// TalvexService: the service-side converter of JSON files into spreadsheets and its history of
// conversions. Every operation runs with the user's token.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct TalvexConversionModel;
struct TalvexConversionsListDto;
struct TalvexConvertResultModel;
struct TalvexFileDataModel;

class TalvexApiClient {
 public:
  virtual ~TalvexApiClient() = default;
  virtual QCoro::Task<TalvexConvertResultModel> convert(QString token, QByteArray bytes,
                                                        QString filename) = 0;
  // The service is always asked for the first 20 conversions, newest first: the arguments are not sent.
  virtual QCoro::Task<TalvexConversionsListDto> listConversions(QString token, qint64 limit, qint64 page,
                                                                std::optional<QString> sortBy,
                                                                std::optional<QString> sortOrder,
                                                                std::optional<QString> userId) = 0;
  virtual QCoro::Task<TalvexConversionModel> updateConversionName(QString token, QString id,
                                                                  QString name) = 0;
  virtual QCoro::Task<QString> deleteConversion(QString token, QString id) = 0;
  // The uploaded JSON file.
  virtual QCoro::Task<TalvexFileDataModel> downloadSource(QString token, QString id) = 0;
  // The produced spreadsheet.
  virtual QCoro::Task<TalvexFileDataModel> downloadResult(QString token, QString id) = 0;
};
