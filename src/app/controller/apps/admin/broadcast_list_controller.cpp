/*
 * Turns the chosen statuses into page requests, filters the loaded broadcasts again locally and
 * carries out the administrator's changes. A change is refused while a flag is set; otherwise its
 * request, its message and the reload of the first page form one work lambda that whileBusy runs.
 * A guarded request that throws leaves the lambda at once, so the message and the reload belong to
 * requests that came back. Batch requests can also come back with error texts, which are shown in
 * place of the success message.
 */
#include "controller/apps/admin/broadcast_list_controller.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/utils/broadcast_labels.h"
#include "utils/acl_role_bits.h"

namespace {
const QString kPending = QStringLiteral("pending");
}  // namespace

// passes compares the filter's size with the size of this list, so a status added here also
// changes when the filter counts as complete.
const QStringList& BroadcastListController::statuses() {
  static const QStringList all{kPending, QStringLiteral("sent"), QStringLiteral("canceled")};
  return all;
}

BroadcastListController::BroadcastListController(QObject* parent)
    : LoadedListController(tableUpdateId, toolbarUpdateId, parent), statusFilter({kPending}) {
  setupLocator();
  _useCases = getIt().get<NotificationsUseCases>();
}

BroadcastListController::~BroadcastListController() = default;

void BroadcastListController::onInit() {
  const QStringList& all = statuses();
  // The filter has to be in place before loadFirst: requestPage takes its status from it, and an
  // empty filter makes hasListRequest false.
  statusFilter = LocalStorage::getListFilterSet(filterKey, QSet<QString>(all.begin(), all.end()), {kPending});
  launch(loadFirst());
}

bool BroadcastListController::isRoot() const {
  return AuthService::instance().hasPermissionSync(AclRoleBits::root());
}

// Keeps the same row test as cancelSelected; if the two differed, the action could be offered and
// then return without finding an id.
bool BroadcastListController::canCancelSelected() const {
  if (anyFlagSet()) return false;
  for (const NotificationBroadcast& item : filteredItems())
    if (item.isPending() && isSelected(item.id)) return true;
  return false;
}

bool BroadcastListController::canDeleteSelected() const {
  return isRoot() && !anyFlagSet() && hasSelected();
}

// A request can name one status at most. {pending} gives "pending"; {pending, sent} gives nothing,
// so the service is asked without a status and passes drops the canceled rows afterwards.
std::optional<QString> BroadcastListController::apiStatus() const {
  if (statusFilter.size() != 1) return std::nullopt;
  return *statusFilter.begin();
}

bool BroadcastListController::passes(const NotificationBroadcast& item) const {
  // With two of the three statuses chosen, 2 < 3 and a row of the third is dropped. With all three
  // chosen the test is skipped, so a row whose status is not in statuses() still shows.
  if (statusFilter.size() < statuses().size() && !statusFilter.contains(item.status)) return false;
  const QString base =
      QStringList{item.createdByEmail, broadcastStatusLabel(item.status), broadcastTargetLabel(item.target)}
          .join(QLatin1Char(' '));
  // The empty argument is the place where the template list passes a template's name; the
  // creator's email and the labels are searched through the extra text instead.
  return broadcastMatchesQuery(searchQuery, item.title, item.body, QString(),
                               broadcastAudienceExtra(base, item.platforms, item.version));
}

QCoro::Task<BroadcastListController::Page> BroadcastListController::requestPage(qint64 pageNumber) {
  auto request = _useCases->listBroadcasts(pageNumber, apiStatus());
  const PaginatedBroadcasts answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

QCoro::Task<> BroadcastListController::toggleStatus(QString status) {
  if (anyFlagSet()) co_return;
  if (statusFilter.contains(status)) {
    statusFilter.remove(status);
  } else {
    statusFilter.insert(status);
  }
  auto save = LocalStorage::setListFilterSet(filterKey, statusFilter);
  co_await guard(std::move(save));
  // deleteSelected also sends ticked ids that the filters hide, so ticks kept across a filter
  // change could delete rows no longer on screen.
  clearSelection();
  auto reload = loadFirst();
  co_await std::move(reload);
}

QCoro::Task<bool> BroadcastListController::createBroadcast(CreateBroadcastInput input) {
  if (anyFlagSet()) co_return false;
  // A coroutine lambda reads its captures from the lambda object, so that object has to live until
  // the run ends; as a local of this coroutine it does.
  auto work = [this, input]() -> QCoro::Task<> {
    auto create = _useCases->createBroadcast(input);
    co_await guard(std::move(create));
    showSuccess(QStringLiteral("admin_broadcast_created"));
    clearSelection();
    auto reload = loadFirst();
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_return co_await std::move(run);
}

QCoro::Task<> BroadcastListController::cancelSelected() {
  // The ids are gathered before the work starts and copied into it, so the batch keeps to the rows
  // ticked at the call even if the selection changes meanwhile.
  QStringList ids;
  for (const NotificationBroadcast& item : filteredItems())
    if (item.isPending() && isSelected(item.id)) ids.append(item.id);
  if (ids.isEmpty() || anyFlagSet()) co_return;
  auto work = [this, ids]() -> QCoro::Task<> {
    auto cancel = _useCases->cancelBroadcastsBatch(ids);
    const BroadcastBatchCanceledResult result = co_await guard(std::move(cancel));
    // Errors may concern some of the ids while others were cancelled, so the selection is cleared
    // and the list reloaded in both cases.
    if (!result.errors.isEmpty()) {
      showErrorTexts(result.errors);
    } else {
      showSuccess(QStringLiteral("admin_broadcast_canceled"));
    }
    clearSelection();
    auto reload = loadFirst(true);
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_await std::move(run);
}

QCoro::Task<bool> BroadcastListController::cancelBroadcast(QString id) {
  if (anyFlagSet()) co_return false;
  auto work = [this, id]() -> QCoro::Task<> {
    auto cancel = _useCases->cancelBroadcast(id);
    co_await guard(std::move(cancel));
    showSuccess(QStringLiteral("admin_broadcast_canceled"));
    // Takes this one id out of the selection, where the batch version clears it whole.
    unselect(id);
    auto reload = loadFirst(true);
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_return co_await std::move(run);
}

QCoro::Task<> BroadcastListController::deleteSelected() {
  const QStringList ids = selectedIds();
  if (!canDeleteSelected() || ids.isEmpty()) co_return;
  auto work = [this, ids]() -> QCoro::Task<> {
    auto remove = _useCases->deleteBroadcastsBatch(ids);
    const BroadcastBatchDeletedResult result = co_await guard(std::move(remove));
    if (!result.errors.isEmpty()) {
      showErrorTexts(result.errors);
    } else {
      showSuccess(QStringLiteral("admin_broadcast_deleted"));
    }
    clearSelection();
    // The administrator's own inbox may have held one of them.
    auto refresh = NotificationsInboxService::instance().refresh();
    co_await guard(std::move(refresh));
    auto reload = loadFirst(true);
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_await std::move(run);
}

// Matches lower-cased text against two phrases: "User 7 is not a recipient" is harmless, "Timeout"
// is fatal, and so is an empty text. The test depends on the service's wording, so a reworded
// message would count as fatal.
bool BroadcastListController::isPurgeFatalError(const QString& text) {
  const QString folded = text.toLower();
  return !folded.contains(QStringLiteral("is not a recipient")) &&
         !folded.contains(QStringLiteral("has no matching issue inbox"));
}

QCoro::Task<bool> BroadcastListController::purgeRecipients(QString broadcastId, QStringList userIds) {
  if (!isRoot() || anyFlagSet() || userIds.isEmpty()) co_return false;
  // Shared by pointer because work holds its own copies of what it captures; this way the texts it
  // collects can still be read here after the run.
  auto fatal = std::make_shared<QStringList>();
  auto work = [this, broadcastId, userIds, fatal]() -> QCoro::Task<> {
    auto purge = _useCases->purgeBroadcastRecipients(broadcastId, userIds);
    const BroadcastBatchDeletedResult result = co_await guard(std::move(purge));
    for (const QString& text : result.errors)
      if (isPurgeFatalError(text)) fatal->append(text);
    if (!fatal->isEmpty()) {
      showErrorTexts(*fatal);
    } else {
      AppTooltipNotifier::instance().showEvent(QStringLiteral("issues.inbox_purged"));
    }
    auto refresh = NotificationsInboxService::instance().refresh();
    co_await guard(std::move(refresh));
    auto reload = loadFirst(true);
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  const bool done = co_await std::move(run);
  // A run can finish and still leave users unpurged, so both conditions count. With "is not a
  // recipient" as the one error, fatal stays empty and the answer is true; a further "Timeout"
  // makes it false.
  co_return done && fatal->isEmpty();
}

// Asks for page 1 with a size of 100 and for no further page, so with 130 templates the picker
// gets the first page alone. It neither checks nor sets a flag and can run beside a list load.
QCoro::Task<QList<BroadcastTemplate>> BroadcastListController::loadTemplatesForPicker() {
  auto request = _useCases->listBroadcastTemplates(100, 1);
  const PaginatedBroadcastTemplates answer = co_await guard(std::move(request));
  co_return answer.items;
}

QCoro::Task<BroadcastTemplate> BroadcastListController::loadTemplate(QString id) {
  auto request = _useCases->getBroadcastTemplate(id);
  co_return co_await guard(std::move(request));
}
