#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "controller/paged_list_controller.h"
#include "domain/entities/billing.h"

class BillingUseCases;

// The administrators' tariff plans: pages searched on the service, the selection, the busy marks of
// plans with a call in flight ("__create__" while a plan is being created), the single and batch
// operations (activate, deactivate, delete), creation and update. Every change asks the table to
// restart its paging from the first page.
class TariffListController : public PagedListController<BillingPlan, QString> {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("admin_tariff_list");
  static inline const QString tableId = QStringLiteral("tariff_list_table");
  static inline const QString toolbarId = QStringLiteral("tariff_list_toolbar");
  static inline const QString createMark = QStringLiteral("__create__");

  explicit TariffListController(QObject* parent = nullptr);
  ~TariffListController() override;

  QString keyOf(const BillingPlan& plan) const override { return plan.id; }

  const QList<BillingPlan>& plans() const { return loadedItems(); }
  std::optional<BillingPlan> findPlanById(const QString& id) const { return findItem(id); }
  QStringList selectedPlanIds() const { return selectedIds.toList(); }
  qsizetype selectedCount() const { return selectedIds.size(); }
  bool hasSelection() const { return !selectedIds.isEmpty(); }
  bool hasBusyPlans() const { return !busyIds.isEmpty(); }
  bool isPlanBusy(const QString& id) const { return busyIds.contains(id); }
  // The refresh and the bulk actions wait while anything runs.
  bool canRefresh() const { return !isLoading && !hasBusyPlans(); }
  bool canRunBulk() const { return hasSelection() && !hasBusyPlans(); }

  // The refresh button: the table starts again from the first page; isLoading holds until that page
  // has come (or failed, which the table shows).
  void loadPlans();
  void setPlanSelected(const QString& id, bool selected) { setSelected(id, selected); }
  // The plans loaded so far, not the pages still on the service.
  void selectAllLoaded();
  void beginPlanBusy(const QString& id) { beginBusy(id); }
  void endPlanBusy(const QString& id) { endBusy(id); }

  // Each answers true on success; a failure is shown under its fallback key and answers false.
  QCoro::Task<bool> activatePlan(QString id);
  QCoro::Task<bool> deActivatePlan(QString id);
  QCoro::Task<bool> deletePlan(QString id);
  // Batches over the ids given (the selection at the click): on success those ids leave the selection
  // and the table reloads; error texts in the answer are shown as a warning with their number.
  QCoro::Task<bool> activatePlanBatch(QStringList ids);
  QCoro::Task<bool> deActivatePlanBatch(QStringList ids);
  QCoro::Task<bool> deletePlanBatch(QStringList ids);
  // The texts come trimmed from the plan dialog; an absent limit is left out of the request.
  QCoro::Task<bool> createPlan(QString name, QString description, QString price,
                               std::optional<qint64> periodDays, std::optional<qint64> maxMembers);
  QCoro::Task<bool> updatePlan(QString id, QString name, QString description, QString price,
                               std::optional<qint64> periodDays, std::optional<qint64> maxMembers);
  // The service's text when it refused the price of the last plan saved (shown at the dialog's field);
  // none after a save that went through or failed for another reason.
  std::optional<QString> priceRefusal() const { return _priceRefusal; }

 protected:
  QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) override;
  bool hasAllKeysRequest() const override { return false; }
  QCoro::Task<QList<QString>> requestAllKeys() override;

 private:
  // One call on a plan (or the create mark) under its busy mark; success asks for a reload.
  QCoro::Task<bool> runOnPlan(QString busyKey, std::function<QCoro::Task<QString>()> request,
                              QString fallbackKey);
  QCoro::Task<bool> runPlanBatch(QStringList ids,
                                 std::function<QCoro::Task<BatchResult>(QStringList)> request,
                                 QString doneKey, QString fallbackKey);
  void endLoading();
  // The plan's save, keeping the service's refusal of its price in priceRefusal.
  std::function<QCoro::Task<QString>()> keepingPriceRefusal(std::function<QCoro::Task<QString>()> request);

  std::shared_ptr<BillingUseCases> _billing;
  std::optional<QString> _priceRefusal;
};
