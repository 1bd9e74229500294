#include "controller/apps/support/issue_dialog_services_setup.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/check_use_cases.h"
#include "domain/usecases/issues_use_cases.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/issue_dialog_services.h"

namespace {

QCoro::Task<QString> healthVersion() {
  auto asking = getIt().get<CheckUseCases>()->health();
  const HealthStatus health = co_await std::move(asking);
  co_return health.version;
}

}  // namespace

void installIssueDialogServices() {
  IssueDialogServices& services = IssueDialogServices::instance();
  services.downloadLog = [](QString issueId) {
    return getIt().get<IssuesUseCases>()->downloadLog(std::move(issueId));
  };
  services.downloadFile = [](QString fileId, QString issueId) {
    return getIt().get<IssuesUseCases>()->downloadFile(std::move(fileId), std::move(issueId));
  };
  services.create = [](QByteArray logBytes, QString description, QString logFilename,
                       QList<IssueAttachment> attachments, QString summary,
                       std::optional<QString> workspaceId) {
    return getIt().get<IssuesUseCases>()->create(std::move(logBytes), std::move(description),
                                                 std::move(logFilename), std::move(attachments),
                                                 std::move(summary), std::move(workspaceId));
  };
  services.serviceVersion = [] { return healthVersion(); };
  services.connectedWorkspaceId = [] {
    const WorkspaceSessionService& workspace = WorkspaceSessionService::instance();
    return workspace.isConnected() ? workspace.workspaceId() : QString();
  };
}
