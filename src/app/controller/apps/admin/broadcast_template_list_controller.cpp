/*
 * Loads broadcast templates page by page, applies the search to the loaded rows and saves or
 * deletes templates through the use cases. A change is refused while a flag is set; otherwise its
 * request, message and first-page reload form one work lambda that whileBusy runs. If the guarded
 * request throws, the message and the reload after it are skipped.
 */
#include "controller/apps/admin/broadcast_template_list_controller.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/utils/broadcast_labels.h"

namespace {
// Has to be the same for all pages of the list: page 2 starts at row 21 only if page 1 was asked
// for with 20.
constexpr qint64 kTemplatesPageSize = 20;
}  // namespace

BroadcastTemplateListController::BroadcastTemplateListController(QObject* parent)
    : LoadedListController(tableUpdateId, toolbarUpdateId, parent) {
  setupLocator();
  _useCases = getIt().get<NotificationsUseCases>();
}

BroadcastTemplateListController::~BroadcastTemplateListController() = default;

void BroadcastTemplateListController::onInit() {
  launch(loadFirst());
}

bool BroadcastTemplateListController::passes(const BroadcastTemplate& item) const {
  return broadcastMatchesQuery(
      searchQuery, item.title, item.body, item.name,
      broadcastAudienceExtra(broadcastTargetLabel(item.target), item.platforms, item.version));
}

QCoro::Task<BroadcastTemplateListController::Page> BroadcastTemplateListController::requestPage(
    qint64 pageNumber) {
  auto request = _useCases->listBroadcastTemplates(kTemplatesPageSize, pageNumber);
  const PaginatedBroadcastTemplates answer = co_await std::move(request);
  co_return Page{answer.items, answer.page, answer.total, answer.totalPages};
}

// Neither checks nor sets a flag, so a template can be read while the list is loading.
QCoro::Task<BroadcastTemplate> BroadcastTemplateListController::loadTemplate(QString id) {
  auto request = _useCases->getBroadcastTemplate(id);
  co_return co_await guard(std::move(request));
}

QCoro::Task<bool> BroadcastTemplateListController::createTemplate(BroadcastTemplateInput input) {
  if (anyFlagSet()) co_return false;
  auto work = [this, input]() -> QCoro::Task<> {
    auto create = _useCases->createBroadcastTemplate(input);
    co_await guard(std::move(create));
    showSuccess(QStringLiteral("admin_broadcast_template_created"));
    clearSelection();
    auto reload = loadFirst();
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_return co_await std::move(run);
}

QCoro::Task<bool> BroadcastTemplateListController::updateTemplate(QString id, BroadcastTemplateInput input) {
  if (anyFlagSet()) co_return false;
  auto work = [this, id, input]() -> QCoro::Task<> {
    auto change = _useCases->updateBroadcastTemplate(id, input);
    co_await guard(std::move(change));
    showSuccess(QStringLiteral("admin_broadcast_template_updated"));
    // The selection stays, unlike after creating or deleting: the id does not change, so a ticked
    // row still names the same template.
    auto reload = loadFirst(true);
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_return co_await std::move(run);
}

QCoro::Task<> BroadcastTemplateListController::deleteSelected() {
  // Copied before the run, so later ticks do not change what is deleted.
  const QStringList ids = selectedIds();
  if (ids.isEmpty() || anyFlagSet()) co_return;
  auto work = [this, ids]() -> QCoro::Task<> {
    auto remove = _useCases->deleteBroadcastTemplatesBatch(ids);
    const BroadcastBatchDeletedResult result = co_await guard(std::move(remove));
    // With errors, some of the templates may still have been deleted, so the selection is cleared
    // and the list reloaded either way.
    if (!result.errors.isEmpty()) {
      showErrorTexts(result.errors);
    } else {
      showSuccess(QStringLiteral("admin_broadcast_template_deleted"));
    }
    clearSelection();
    auto reload = loadFirst(true);
    co_await std::move(reload);
  };
  auto run = whileBusy(work);
  co_await std::move(run);
}
