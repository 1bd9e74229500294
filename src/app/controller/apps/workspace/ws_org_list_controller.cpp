/*
 * Runs the organisation list of a workspace on top of OrgListController by sending its reads and
 * edits to the workspace use cases and turning the answers into the Org shape the base class works
 * with. The registry's own use cases serve only the search for organisations to add and the
 * storing of one that is not in the registry yet. After most changes to a single organisation
 * fetchOrgByInn() reads it again and replaces the loaded row, so the row shows what the service
 * holds and not what was typed. Bank account and branch updates skip that step.
 */
#include "controller/apps/workspace/ws_org_list_controller.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/ws_orgs_use_cases.h"

namespace {
using Change = org_registry::ContactChange;

QList<Org> toOrgs(const QList<WsOrg>& items) {
  QList<Org> orgs;
  orgs.reserve(items.size());
  for (const WsOrg& item : items) orgs.append(item.toOrg());
  return orgs;
}
}  // namespace

WsOrgListController::WsOrgListController(QObject* parent)
    : OrgListController(parent),
      _wsOrgsUseCases(getIt().get<WsOrgsUseCases>()),
      _globalOrgsUseCases(getIt().get<OrgsUseCases>()) {
  setLoadRepaints({updateIds().table, updateIds().toolbar}, {updateIds().table, updateIds().toolbar});
}

WsOrgListController::~WsOrgListController() = default;

// The page number and the totals are taken from the answer and not from the request, so the list
// follows the service if it answers with another page than the one asked for.
QCoro::Task<WsOrgListController::Page> WsOrgListController::requestPage(qint64 page,
                                                                        std::optional<QString> search) {
  auto request = _wsOrgsUseCases->listWsOrgs(page, std::move(search));
  const PaginatedWsOrgs answer = co_await std::move(request);
  co_return Page{toOrgs(answer.items), answer.page, answer.total, answer.totalPages};
}

// Sends nothing: hasAllKeysRequest() is false for this list, and the empty answer only satisfies
// the base class's interface.
QCoro::Task<QList<QString>> WsOrgListController::requestAllKeys() {
  co_return QList<QString>{};
}

QCoro::Task<bool> WsOrgListController::addOrg(Org org) {
  // A missing source counts as "db", meaning the organisation is already in the registry; any
  // other value makes it an outside one.
  const bool outside = org.source && *org.source != QStringLiteral("db");
  // The steps run strictly one after the other, because the copy names the organisation by INN
  // only and so needs it to exist in the registry. If createOrg() fails, its exception leaves the
  // lambda and no copy is tried. If only the copy fails, the organisation stays in the registry.
  auto request = [registry = _globalOrgsUseCases, wsOrgs = _wsOrgsUseCases, org, outside]() -> QCoro::Task<> {
    if (outside) {
      auto store = registry->createOrg(org);
      co_await std::move(store);
    }
    auto copy = wsOrgs->copyGlobalOrg(org.inn);
    co_await std::move(copy);
  };
  return runThenReload(kCreateMark, request, QStringLiteral("admin_org_created"),
                       QStringLiteral("root.create_org.failed"));
}

QCoro::Task<QList<Org>> WsOrgListController::searchOrgsForAdd(QString query) {
  return org_registry::searchActive(*this, _globalOrgsUseCases, std::move(query));
}

QCoro::Task<bool> WsOrgListController::refreshOrg(Org) {
  co_return false;
}

// INN and full name are required after trimming, so a name of blanks is refused before anything is
// sent. The result tells whether the save went through; the read-back after it has no influence on
// it.
QCoro::Task<bool> WsOrgListController::updateOrg(Org org) {
  const QString inn = org.inn.trimmed();
  const QString fullName = org.fullName.trimmed();
  if (inn.isEmpty() || fullName.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_org_inn_required")));
    co_return false;
  }
  // The value lives until the coroutine ends, so it covers the read-back as well as the save.
  const auto busy = markBusy({org.inn});
  bool saved = false;
  try {
    // Missing optional fields go out as empty strings. All eight arguments are text, so the
    // compiler would not notice two of them swapped.
    auto request = _wsOrgsUseCases->updateWsOrg(
        org.actualAddress.value_or(QString()), org.addressFull.value_or(QString()), fullName, inn,
        org.managementFullName.value_or(QString()), org.managementPost.value_or(QString()),
        org.managementShortName.value_or(QString()), org.shortName.value_or(QString()));
    co_await guard(std::move(request));
    saved = true;
  } catch (const ControllerClosed&) {
    // Passed on ahead of the general handler, so that closing the controller is not shown as a
    // failed update.
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), QStringLiteral("root.update_org.failed"));
  }
  if (!saved) co_return false;
  // Only reached after a successful save. A failed read is swallowed by fetchOrgByInn(), so the
  // success message still appears and the old row stays until the next load.
  auto readBack = fetchOrgByInn(inn);
  co_await std::move(readBack);
  list_messages::showInfo(QStringLiteral("admin_org_updated"));
  co_return true;
}

QCoro::Task<QString> WsOrgListController::sendDelete(QString inn) {
  return _wsOrgsUseCases->deleteWsOrg(std::move(inn));
}

QCoro::Task<> WsOrgListController::deleteSelectedOrgs() {
  // The selected loaded rows in row order, then the selected organisations that a select-all took
  // from pages not loaded, in selection order.
  QStringList ids;
  // With rows A, B, C loaded and X, C, A selected, this loop gives A, C and the next one adds X.
  // The contains() checks keep an INN from being sent twice.
  for (const Org& org : orgs())
    if (isSelected(org.inn) && !ids.contains(org.inn)) ids.append(org.inn);
  for (const QString& inn : selectedIds.toList())
    if (!ids.contains(inn)) ids.append(inn);
  if (ids.isEmpty()) co_return;
  auto request = [useCases = _wsOrgsUseCases](QStringList inns) -> QCoro::Task<BatchResult> {
    // One organisation goes through the plain delete, whose failure leaves as an exception; two or
    // more go through the batch call, which can also answer with error texts for some of them.
    if (inns.size() == 1) {
      auto single = useCases->deleteWsOrg(inns.first());
      co_await std::move(single);
      co_return BatchResult{1, {}};
    }
    auto batch = useCases->deleteWsOrgBatch(std::move(inns));
    const DeleteWsOrgBatchResult answer = co_await std::move(batch);
    // The service says why an organisation stayed: its texts come first, then the count of those it
    // deleted, as after a clean batch.
    if (!answer.errors.isEmpty()) list_messages::showErrorText(answer.errors.join(QStringLiteral(", ")));
    // The second field stays empty because the error texts were shown just above.
    co_return BatchResult{answer.count, {}};
  };
  auto run =
      runBatchOn(ids, request, QStringLiteral("admin_org_deleted"), QStringLiteral("root.delete_org.failed"));
  co_await std::move(run);
}

QCoro::Task<std::optional<Org>> WsOrgListController::fetchOrgData(QString inn) {
  return fetchOrgByInn(inn.trimmed());
}

// Does not repaint by itself: it sets rowSyncRequested, and readRowBack() adds the table update
// where one is needed. Callers can't tell a fresh row from the fallback, since a failure yields
// the row already loaded, or nothing when there is none.
QCoro::Task<std::optional<Org>> WsOrgListController::fetchOrgByInn(QString inn) {
  std::optional<Org> result;
  try {
    auto request = _wsOrgsUseCases->getWsOrg(inn);
    const WsOrg answer = co_await guard(std::move(request));
    const Org org = answer.toOrg();
    replaceItems(inn, org);
    rowSyncRequested = true;
    result = org;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    result = findItem(inn);
  }
  co_return result;
}

// --- sub-records -----------------------------------------------------------------------------------

QCoro::Task<PaginatedBankAccounts> WsOrgListController::listBankAccounts(QString inn,
                                                                         std::optional<qint64> limit,
                                                                         std::optional<qint64> page,
                                                                         std::optional<QString> search) {
  auto request = _wsOrgsUseCases->listWsBankAccounts(std::move(inn), limit, page, std::move(search));
  const PaginatedWsBankAccounts answer = co_await std::move(request);
  PaginatedBankAccounts result{{}, answer.page, answer.total, answer.totalPages};
  for (const WsOrgBankAccount& item : answer.items) result.items.append(item.toOrgBankAccount());
  co_return result;
}

// The INN is copied into both arguments and not moved, because C++ does not fix which argument is
// evaluated first and a move could leave the other one empty. deleteBankAccount(), createBranch()
// and deleteBranch() follow the same rule.
QCoro::Task<QString> WsOrgListController::createBankAccount(OrgBankAccount a, QString inn) {
  return thenReadRowBack(inn, _wsOrgsUseCases->createWsBankAccount(
                                  a.bankName.value_or(QString()), a.bik.value_or(QString()),
                                  a.correspondentAccount.value_or(QString()), inn, a.kpp.value_or(QString()),
                                  a.settlementAccount.value_or(QString())));
}

// No read-back follows here, unlike after creating or deleting an account, so the INN can be moved
// into the request.
QCoro::Task<QString> WsOrgListController::updateBankAccount(OrgBankAccount a, QString inn) {
  return _wsOrgsUseCases->updateWsBankAccount(
      a.bankName.value_or(QString()), a.bik.value_or(QString()), a.correspondentAccount.value_or(QString()),
      std::move(inn), a.kpp.value_or(QString()), a.settlementAccount.value_or(QString()));
}

QCoro::Task<QString> WsOrgListController::deleteBankAccount(QString inn, QString settlementAccount) {
  return thenReadRowBack(inn, _wsOrgsUseCases->deleteWsBankAccount(inn, std::move(settlementAccount)));
}

QCoro::Task<PaginatedBranches> WsOrgListController::listBranches(QString inn, std::optional<qint64> limit,
                                                                 std::optional<qint64> page,
                                                                 std::optional<QString> search) {
  auto request = _wsOrgsUseCases->listWsBranches(std::move(inn), limit, page, std::move(search));
  const PaginatedWsBranches answer = co_await std::move(request);
  PaginatedBranches result{{}, answer.page, answer.total, answer.totalPages};
  for (const WsOrgBranch& item : answer.items) result.items.append(item.toOrgBranch());
  co_return result;
}

QCoro::Task<QString> WsOrgListController::createBranch(OrgBranch branch, QString inn) {
  return thenReadRowBack(inn, _wsOrgsUseCases->createWsBranch(branch.addressFull.value_or(QString()), inn,
                                                              branch.kpp.value_or(QString())));
}

QCoro::Task<QString> WsOrgListController::updateBranch(OrgBranch branch, QString inn) {
  return _wsOrgsUseCases->updateWsBranch(branch.addressFull.value_or(QString()), std::move(inn),
                                         branch.kpp.value_or(QString()));
}

QCoro::Task<QString> WsOrgListController::deleteBranch(QString inn, QString kpp) {
  return thenReadRowBack(inn, _wsOrgsUseCases->deleteWsBranch(inn, std::move(kpp)));
}

// An organisation that is not among the loaded rows has nothing to replace, so no request is made
// for it.
QCoro::Task<> WsOrgListController::readRowBack(QString inn) {
  if (!findItem(inn)) co_return;
  auto read = fetchOrgByInn(inn);
  co_await std::move(read);
  update({updateIds().table});
}

QCoro::Task<QStringList> WsOrgListController::getEmails(QString inn) {
  return _wsOrgsUseCases->getWsEmails(std::move(inn));
}

QCoro::Task<QStringList> WsOrgListController::getPhones(QString inn) {
  return _wsOrgsUseCases->getWsPhones(std::move(inn));
}

QCoro::Task<> WsOrgListController::sendContactChange(QString inn, Change change) {
  const bool emails = change.field == Change::Field::emails;
  // The lambda is called on the spot and contains no co_await, so it is a plain function that has
  // returned its task before the captured references can go out of scope.
  QCoro::Task<QString> request = [&]() -> QCoro::Task<QString> {
    switch (change.kind) {
      case Change::Kind::add:
        // The argument order differs between the calls: adding or deleting an e-mail takes the
        // value first, while the phone calls and both replacements take the INN first. All are
        // strings, so a mix-up would compile.
        return emails ? _wsOrgsUseCases->createWsEmail(change.value, inn)
                      : _wsOrgsUseCases->createWsPhone(inn, change.value);
      case Change::Kind::replace:
        return emails ? _wsOrgsUseCases->updateWsEmail(inn, change.value, change.oldValue)
                      : _wsOrgsUseCases->updateWsPhone(inn, change.value, change.oldValue);
      // Leaves the switch for the delete calls below, which also gives the lambda a return on
      // every path.
      case Change::Kind::remove:
        break;
    }
    return emails ? _wsOrgsUseCases->deleteWsEmail(change.value, inn)
                  : _wsOrgsUseCases->deleteWsPhone(inn, change.value);
  }();
  co_await guard(std::move(request));
}

QCoro::Task<> WsOrgListController::afterContactChange(QString inn, Change) {
  // The service's current organisation replaces the loaded row: its lists are not patched here.
  auto readBack = fetchOrgByInn(std::move(inn));
  co_await std::move(readBack);
}
