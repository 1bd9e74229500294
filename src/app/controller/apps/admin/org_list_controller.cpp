/*
 * Serves the organisation registry list from OrgsUseCases: it answers the paged list's requests
 * for pages and keys and carries out create, refresh, edit, delete and contact changes. Create,
 * single refresh and delete hand a request and their message keys to the inherited runners, while
 * bulk refresh and contact changes mark rows busy and handle failures here. An edit, contact
 * change or sub-record change replaces the loaded row and sets rowSyncRequested; bulk refresh sets
 * reloadRequested instead. ControllerClosed is rethrown ahead of the catch-all handlers, so a
 * closing controller is not reported as a failed request.
 */
#include "controller/apps/admin/org_list_controller.h"

#include "data/app_error_codes.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/orgs_use_cases.h"

namespace {
const PagedListIds kOrgListIds{QStringLiteral("org_list_table"), QStringLiteral("org_list_toolbar"),
                               QStringLiteral("org_list_dialogs")};
const QString kUpdateFailed = QStringLiteral("root.update_org.failed");
}  // namespace

// PagedListController is built first, as the first declared base. OrgRegistryRecords then stores
// this as its owner and holds the _orgsUseCases that the methods below use.
OrgListController::OrgListController(QObject* parent)
    : PagedListController(kOrgListIds, QStringLiteral("root.orgs_list.failed"), parent),
      OrgRegistryRecords(this, getIt().get<OrgsUseCases>()) {}

OrgListController::~OrgListController() = default;

QCoro::Task<OrgListController::Page> OrgListController::requestPage(qint64 page,
                                                                    std::optional<QString> search) {
  auto request = _orgsUseCases->listOrgs(page, std::move(search));
  const PaginatedOrgs answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

// The keys are INNs, to match keyOf. No search text is passed on.
QCoro::Task<QList<QString>> OrgListController::requestAllKeys() {
  return _orgsUseCases->listINNs();
}

QCoro::Task<bool> OrgListController::createOrg(Org org) {
  const QString inn = org.inn.trimmed();
  if (inn.isEmpty()) {
    list_messages::showErrorText(tr_(QStringLiteral("admin_org_inn_required")));
    co_return false;
  }
  // addOrg is virtual and relies on this trimmed value: " 123 " is sent as "123".
  org.inn = inn;
  auto add = addOrg(org);
  const bool done = co_await std::move(add);
  co_return done;
}

// No row exists yet, so kCreateMark is the busy key, which isCreateOrgSubmitting looks for. The
// lambda holds copies because org is gone once this function returns its task.
QCoro::Task<bool> OrgListController::addOrg(Org org) {
  return runThenReload(
      kCreateMark, [useCases = _orgsUseCases, inn = org.inn] { return useCases->fetchCreate(inn); },
      QStringLiteral("admin_org_created"), QStringLiteral("root.create_org.failed"));
}

QCoro::Task<QList<Org>> OrgListController::searchOrgsForAdd(QString query) {
  return org_registry::searchActive(*this, _orgsUseCases, std::move(query));
}

QCoro::Task<bool> OrgListController::refreshOrg(Org org) {
  return runThenReload(
      org.inn, [useCases = _orgsUseCases, inn = org.inn] { return useCases->fetchUpdate(inn); },
      QStringLiteral("admin_org_updated"), kUpdateFailed);
}

QCoro::Task<> OrgListController::refreshSelectedOrgs() {
  // A copy, so that the second batch sends the same INNs even if the reload in between changes the
  // selection.
  const QStringList ids = selectedIds.toList();
  if (ids.isEmpty()) co_return;
  const auto busy = markBusy(ids);
  try {
    auto first = _orgsUseCases->fetchUpdateBatch(ids);
    FetchUpdateBatchResult result = co_await guard(std::move(first));
    // The batch is repeated only when nothing was updated and every error is about authorisation.
    // Two such errors with updated 0 lead to a retry; the same errors with updated 1 do not. The
    // isEmpty test is needed because all_of is true for an empty list. The second result is taken
    // as it comes, so there is no loop.
    const bool onlyExpiredCredentials =
        !result.errors.isEmpty() && result.updated == 0 &&
        std::all_of(result.errors.begin(), result.errors.end(),
                    [](const QString& text) { return AppErrorCodes::looksLikeRefreshableAuthText(text); });
    if (onlyExpiredCredentials) {
      // A plain request renews the expired access token on the way; then the batch once more.
      auto reload = loadOrgs();
      co_await std::move(reload);
      auto again = _orgsUseCases->fetchUpdateBatch(ids);
      result = co_await guard(std::move(again));
    }
    // Reached once the service has answered, even with errors in the answer; an exception skips
    // this and the reload request. With errors present, their texts are shown and the updated
    // count is not.
    selectedIds.clear();
    allFilteredSelected = false;
    if (!result.errors.isEmpty()) {
      list_messages::showErrorText(result.errors.join(QStringLiteral("\n")));
    } else {
      list_messages::showCount(QStringLiteral("admin_org_updated"), result.updated);
    }
    reloadRequested = true;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), kUpdateFailed);
  }
}

QCoro::Task<bool> OrgListController::updateOrg(Org org) {
  const std::optional<Org> updated = org_registry::checkedForUpdate(org);
  if (!updated) co_return false;
  // The untrimmed INN is the key of the loaded row, while next carries the trimmed one; searching
  // by the new value could miss the row.
  const QString inn = org.inn;
  // A coroutine lambda reads its captures from the closure object, so work has to live until run
  // has been awaited below.
  auto work = [this, inn, next = *updated]() -> QCoro::Task<> {
    auto request = _orgsUseCases->updateOrg(next);
    co_await guard(std::move(request));
    replaceItems(inn, next);
    rowSyncRequested = true;
    list_messages::showInfo(QStringLiteral("admin_org_updated"));
  };
  auto run = runMarked(inn, kUpdateFailed, work);
  const bool done = co_await std::move(run);
  co_return done;
}

QCoro::Task<bool> OrgListController::deleteOrg(Org org) {
  // The request goes through the virtual sendDelete, so a subclass can change where the deletion
  // is sent. The bulk deletion below does not use sendDelete and has to be overridden separately.
  return removeOne(
      org.inn, [this, inn = org.inn] { return sendDelete(inn); }, QStringLiteral("admin_org_deleted"),
      QStringLiteral("root.delete_org.failed"));
}

QCoro::Task<QString> OrgListController::sendDelete(QString inn) {
  return _orgsUseCases->deleteOrg(std::move(inn));
}

QCoro::Task<> OrgListController::deleteSelectedOrgs() {
  auto request = [useCases = _orgsUseCases](QStringList inns) -> QCoro::Task<BatchResult> {
    auto batch = useCases->deleteOrgBatch(std::move(inns));
    const DeleteOrgBatchResult answer = co_await std::move(batch);
    co_return BatchResult{answer.count, answer.errors};
  };
  auto run = runBatch(request, QStringLiteral("admin_org_deleted"), QStringLiteral("root.delete_org.failed"));
  co_await std::move(run);
}

QCoro::Task<std::optional<Org>> OrgListController::fetchOrgData(QString inn) {
  return org_registry::fetchRefreshed(*this, _orgsUseCases, std::move(inn));
}

// The qualified call reaches the plain request of the base; an unqualified one would call this
// override again. inn is copied into both calls, since the order in which arguments are evaluated
// is not fixed and a move could leave the other one empty.
QCoro::Task<QString> OrgListController::createBankAccount(OrgBankAccount bankAccount, QString inn) {
  return thenReadRowBack(inn, OrgRegistryRecords::createBankAccount(std::move(bankAccount), inn));
}

QCoro::Task<QString> OrgListController::deleteBankAccount(QString inn, QString settlementAccount) {
  return thenReadRowBack(inn, OrgRegistryRecords::deleteBankAccount(inn, std::move(settlementAccount)));
}

QCoro::Task<QString> OrgListController::createBranch(OrgBranch branch, QString inn) {
  return thenReadRowBack(inn, OrgRegistryRecords::createBranch(std::move(branch), inn));
}

QCoro::Task<QString> OrgListController::deleteBranch(QString inn, QString kpp) {
  return thenReadRowBack(inn, OrgRegistryRecords::deleteBranch(inn, std::move(kpp)));
}

QCoro::Task<QString> OrgListController::thenReadRowBack(QString inn, QCoro::Task<QString> change) {
  // If the change fails, the exception leaves here and the row is not read. A failed read
  // afterwards is swallowed by readRowBack, so the answer of a successful change still reaches the
  // caller.
  const QString answer = co_await guard(std::move(change));
  auto read = readRowBack(inn);
  co_await std::move(read);
  co_return answer;
}

QCoro::Task<> OrgListController::readRowBack(QString inn) {
  if (!findItem(inn)) co_return;
  try {
    auto request = _orgsUseCases->getOrg(inn);
    const Org org = co_await guard(std::move(request));
    replaceItems(inn, org);
    rowSyncRequested = true;
    // Nothing on this path marks the row busy, so the table update is requested directly.
    update({updateIds().table});
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    // The change went through; the row shows what it showed until the next load.
  }
}

using Change = org_registry::ContactChange;

QCoro::Task<bool> OrgListController::changeContact(QString inn, Change change) {
  const auto busy = markBusy({inn});
  bool sent = false;
  try {
    auto send = sendContactChange(inn, change);
    co_await std::move(send);
    sent = true;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    list_messages::showError(std::current_exception(), kUpdateFailed);
  }
  // Outside the try block, so that a failure while updating the row is not reported as a failed
  // change. The row stays busy through both steps.
  if (sent) {
    auto after = afterContactChange(inn, change);
    co_await std::move(after);
  }
  co_return sent;
}

QCoro::Task<> OrgListController::sendContactChange(QString inn, Change change) {
  return org_registry::sendContactChange(*this, _orgsUseCases, std::move(inn), std::move(change));
}

QCoro::Task<> OrgListController::afterContactChange(QString inn, Change change) {
  QStringList list;
  if (const std::optional<Org> row = findItem(inn)) {
    const auto& field = change.field == Change::Field::emails ? row->emails : row->phones;
    // A missing list counts as empty, so adding "a" to it gives ["a"]. If no row is loaded, the
    // result is dropped by _patchOrgContacts.
    list = field.value_or(QStringList{});
  }
  const QStringList changed = change.appliedTo(list);
  if (change.field == Change::Field::emails) {
    _patchOrgContacts(inn, changed, std::nullopt);
  } else {
    _patchOrgContacts(inn, std::nullopt, changed);
  }
  co_return;
}

void OrgListController::_patchOrgContacts(const QString& inn, std::optional<QStringList> emails,
                                          std::optional<QStringList> phones) {
  const std::optional<Org> row = findItem(inn);
  if (!row) return;
  Org::Changes changes;
  changes.emails = std::move(emails);
  changes.phones = std::move(phones);
  const Org patched = row->copyWith(changes);
  replaceItems(inn, patched);
  rowSyncRequested = true;
}
