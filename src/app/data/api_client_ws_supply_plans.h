/*
 * Declares the abstract calls that list, create, change and delete supply plans, and those that
 * list, create and cancel the substitutions of a plan. The two groups are joined by planId, which
 * both listing and creating a substitution need. Each call is a QCoro::Task that carries its own
 * token, and nothing is kept between calls.
 */
#pragma once

// WsSupplyPlansService: the supply-plan positions of a target stock and their substitutions.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct ListSupplyPlansPaginatedResponseDto;
struct ListSubstitutionsPaginatedResponseDto;
struct SubstitutionModel;
struct BatchResultDto;

class WsSupplyPlansApiClient {
 public:
  virtual ~WsSupplyPlansApiClient() = default;

  // page may be left out here, while limit may not.
  virtual QCoro::Task<ListSupplyPlansPaginatedResponseDto> listSupplyPlansPaginated(
      QString token, qint64 limit, std::optional<qint64> page, std::optional<QString> search,
      QString targetId) = 0;
  virtual QCoro::Task<QString> createSupplyPlan(QString token, std::optional<QStringList> documentIds,
                                                std::optional<QString> note, QString plannedQty,
                                                QString productId, QString providerId, QString targetId) = 0;
  // There is no documentIds parameter, so documents can be given at creation but not through this
  // call. Apart from note, each field needs a value even when a single one changes.
  virtual QCoro::Task<QString> updateSupplyPlan(QString token, QString id, std::optional<QString> note,
                                                QString plannedQty, QString productId, QString providerId,
                                                QString targetId) = 0;
  virtual QCoro::Task<BatchResultDto> deleteSupplyPlanBatch(QString token, QStringList ids) = 0;
  virtual QCoro::Task<BatchResultDto> createSupplyPlanCSV(QString token, QByteArray data,
                                                          std::optional<QStringList> documentIds,
                                                          QString providerId, QString targetId) = 0;
  virtual QCoro::Task<ListSubstitutionsPaginatedResponseDto> listSubstitutions(QString token,
                                                                               bool includeCancelled,
                                                                               qint64 limit,
                                                                               QString planId) = 0;
  // Both quantities are neighbouring texts, the planned one first; swapping them compiles.
  virtual QCoro::Task<SubstitutionModel> createSubstitution(
      QString token, std::optional<QStringList> documentIds, QString planId, QString qtyPlanned,
      QString qtySubstitute, std::optional<QString> reason, QString substituteProductId) = 0;
  virtual QCoro::Task<SubstitutionModel> cancelSubstitution(QString token, QString id) = 0;
};
