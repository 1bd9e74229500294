/*
 * Serves the tariff plan table: it fetches pages from the billing service and runs the single,
 * batch and save operations on plans. A first page that answers or fails ends the refresh begun by
 * loadPlans. Single operations and saves go through runOnPlan and batches through runPlanBatch;
 * both keep the busy marks and, on success, set reloadRequested so that the table starts its
 * paging again. Saves are also wrapped by keepingPriceRefusal, which stores the service's text
 * about a refused price for the dialog.
 */
#include "controller/apps/admin/tariff_list_controller.h"

#include "data/api_exception.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/billing_use_cases.h"

namespace {
const PagedListIds kTariffListIds{TariffListController::tableId, TariffListController::toolbarId,
                                  QStringLiteral("tariff_list_dialogs")};
constexpr qint64 kTariffsPageSize = 20;
}  // namespace

TariffListController::TariffListController(QObject* parent)
    : PagedListController(kTariffListIds, QStringLiteral("root.tariff_list.failed"), parent) {
  setupLocator();
  _billing = getIt().get<BillingUseCases>();
}

TariffListController::~TariffListController() = default;

// The answer is rebuilt as a Page with its items, page number and totals. Failures are rethrown
// after the loading state is settled, so the caller still sees them.
QCoro::Task<TariffListController::Page> TariffListController::requestPage(qint64 page,
                                                                          std::optional<QString> search) {
  auto request = _billing->listPlans(kTariffsPageSize, page, std::move(search));
  PaginatedBillingPlans answer;
  try {
    // The screen may be left while the plans are on their way: the controller is gone then.
    answer = co_await guard(std::move(request));
  } catch (const ControllerClosed&) {
    // No member may be touched on this path, not even isLoading, which is why it is kept apart
    // from the general handler.
    throw;
  } catch (...) {
    // A failed first page ends a refresh too; the table shows the failure.
    if (page == 1) endLoading();
    throw;
  }
  if (page == 1) endLoading();
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

// Answers from the plans already loaded and asks nothing of the service, in line with
// hasAllKeysRequest being false.
QCoro::Task<QList<QString>> TariffListController::requestAllKeys() {
  QList<QString> keys;
  for (const BillingPlan& plan : plans()) keys.append(plan.id);
  co_return keys;
}

void TariffListController::endLoading() {
  // First pages are also requested without loadPlans, for example after a change or a new search;
  // then there is nothing to end and the toolbar is not redrawn.
  if (!isLoading) return;
  isLoading = false;
  update({toolbarId});
}

void TariffListController::loadPlans() {
  if (!canRefresh()) return;
  // Set before the table is told to reload and cleared by endLoading once page 1 has come or
  // failed. Until then canRefresh answers false, so a second click does nothing.
  isLoading = true;
  // The table's paging starts again: after a page that failed, later pages can be reached again.
  resetSearchState(search);
  reloadRequested = true;
  update({tableId, toolbarId});
}

void TariffListController::selectAllLoaded() {
  // Only adds to the selection: ids selected earlier stay in it.
  for (const BillingPlan& plan : plans()) selectedIds.insert(plan.id);
  update(updateIds().all());
}

QCoro::Task<bool> TariffListController::runOnPlan(QString busyKey,
                                                  std::function<QCoro::Task<QString>()> request,
                                                  QString fallbackKey) {
  // A coroutine lambda reads its captures from the closure, not from its own frame, so the closure
  // has to outlive the call. Held in this local, it lives as long as the frame of runOnPlan.
  auto work = [this, request]() -> QCoro::Task<> {
    auto step = request();
    co_await guard(std::move(step));
    // Reached only when the request succeeded; a failure leaves the table's paging as it is.
    reloadRequested = true;
  };
  auto run = runMarked(std::move(busyKey), std::move(fallbackKey), work);
  const bool done = co_await std::move(run);
  co_return done;
}

std::function<QCoro::Task<QString>()> TariffListController::keepingPriceRefusal(
    std::function<QCoro::Task<QString>()> request) {
  // Cleared when the save is prepared, before the request is made: a refusal from an earlier
  // attempt can't show up beside the new one.
  _priceRefusal.reset();
  // The refusal may arrive after the controller is gone, so the wrapper checks this pointer before
  // writing to the member.
  const QPointer<TariffListController> self(this);
  return [self, request]() -> QCoro::Task<QString> {
    QString answer;
    try {
      auto step = request();
      answer = co_await std::move(step);
    } catch (const ApiException& refusal) {
      if (self && refusal.refuses(QStringLiteral("price"))) self->_priceRefusal = refusal.message;
      // Keeping the text doesn't handle the failure: it goes on to runOnPlan, which reports it and
      // answers false.
      throw;
    }
    co_return answer;
  };
}

QCoro::Task<bool> TariffListController::runPlanBatch(
    QStringList ids, std::function<QCoro::Task<BatchResult>(QStringList)> request, QString doneKey,
    QString fallbackKey) {
  if (ids.isEmpty()) co_return false;
  const auto busy = markBusy(ids);
  bool done = false;
  try {
    auto step = request(ids);
    const BatchResult result = co_await guard(std::move(step));
    // All the ids sent leave the selection, even when the answer carries errors. With 5 ids, a
    // count of 3 and 2 error texts, all 5 are deselected, the message is built from the 3 and the
    // errors, and the method still answers true.
    for (const QString& id : ids) selectedIds.remove(id);
    allFilteredSelected = false;
    reloadRequested = true;
    // An answer with error texts is no plain success: the user sees how many failed.
    if (!result.errors.isEmpty()) list_messages::showBatch(doneKey, result.count, result);
    done = true;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), fallbackKey);
  }
  co_return done;
}

QCoro::Task<bool> TariffListController::activatePlan(QString id) {
  // The id serves both as the busy key and as the argument. The lambda holds its own shared
  // pointer to the use cases, so the call doesn't depend on the controller's member.
  return runOnPlan(
      id, [billing = _billing, id] { return billing->activatePlan(id); },
      QStringLiteral("root.tariff.activate_failed"));
}

QCoro::Task<bool> TariffListController::deActivatePlan(QString id) {
  return runOnPlan(
      id, [billing = _billing, id] { return billing->deActivatePlan(id); },
      QStringLiteral("root.tariff.deactivate_failed"));
}

QCoro::Task<bool> TariffListController::deletePlan(QString id) {
  return runOnPlan(
      id, [billing = _billing, id] { return billing->deletePlan(id); },
      QStringLiteral("root.tariff.delete_failed"));
}

QCoro::Task<bool> TariffListController::activatePlanBatch(QStringList ids) {
  return runPlanBatch(
      std::move(ids), [billing = _billing](QStringList list) { return billing->activatePlanBatch(list); },
      QStringLiteral("admin_tariff_bulk_activated"), QStringLiteral("root.tariff.activate_batch_failed"));
}

QCoro::Task<bool> TariffListController::deActivatePlanBatch(QStringList ids) {
  return runPlanBatch(
      std::move(ids), [billing = _billing](QStringList list) { return billing->deActivatePlanBatch(list); },
      QStringLiteral("admin_tariff_bulk_deactivated"), QStringLiteral("root.tariff.deactivate_batch_failed"));
}

QCoro::Task<bool> TariffListController::deletePlanBatch(QStringList ids) {
  return runPlanBatch(
      std::move(ids), [billing = _billing](QStringList list) { return billing->deletePlanBatch(list); },
      QStringLiteral("admin_tariff_bulk_deleted"), QStringLiteral("root.tariff.delete_batch_failed"));
}

QCoro::Task<bool> TariffListController::createPlan(QString name, QString description, QString price,
                                                   std::optional<qint64> periodDays,
                                                   std::optional<qint64> maxMembers) {
  return runOnPlan(
      createMark, keepingPriceRefusal([billing = _billing, name, description, price, periodDays, maxMembers] {
        // The use case takes its arguments in another order than this method. Several share a
        // type, such as maxMembers and periodDays, so the compiler wouldn't notice a swap.
        return billing->createPlan(description, maxMembers, name, periodDays, price);
      }),
      QStringLiteral("root.tariff.create_failed"));
}

QCoro::Task<bool> TariffListController::updatePlan(QString id, QString name, QString description,
                                                   QString price, std::optional<qint64> periodDays,
                                                   std::optional<qint64> maxMembers) {
  return runOnPlan(
      id, keepingPriceRefusal([billing = _billing, id, name, description, price, periodDays, maxMembers] {
        // Here the id comes second, after the description; the order differs from both this
        // method's parameters and createPlan.
        return billing->updatePlan(description, id, maxMembers, name, periodDays, price);
      }),
      QStringLiteral("root.tariff.update_failed"));
}
