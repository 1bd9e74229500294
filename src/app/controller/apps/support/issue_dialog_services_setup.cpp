/*
 * Fills the function slots of the shared IssueDialogServices object, so that the issue dialogs
 * reach the service and the session without depending on them directly. Each slot looks up its use
 * cases or session object when it is called, not when it is installed. A registration or sign-in
 * that changes later is therefore picked up without installing again.
 */
#include "controller/apps/support/issue_dialog_services_setup.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/check_use_cases.h"
#include "domain/usecases/issues_use_cases.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/issues/issue_dialog_services.h"
#include "utils/acl_role_bits.h"

namespace {

std::shared_ptr<IssuesUseCases> issues() {
  return getIt().get<IssuesUseCases>();
}

// Reduces the health answer to its version text; a failed check reaches whoever awaits the task.
QCoro::Task<QString> healthVersion() {
  auto asking = getIt().get<CheckUseCases>()->health();
  const HealthStatus health = co_await std::move(asking);
  co_return health.version;
}

// The issue card's calls and the viewer's rights.
void installIssueCardServices(IssueDialogServices& services) {
  // Only asks whether the use cases are registered and doesn't fetch them, so it can be called
  // before the other slots are usable.
  services.issuesAvailable = [] { return getIt().isRegistered<IssuesUseCases>(); };
  services.getIssue = [](QString id) { return issues()->getIssue(std::move(id)); };
  services.addComment = [](QString body, QList<IssueAttachment> attachments, QString id) {
    return issues()->addComment(std::move(body), std::move(attachments), std::move(id));
  };
  services.pollComments = [](QString after, QString id) {
    return issues()->pollComments(std::move(after), std::move(id));
  };
  services.resolve = [](QList<IssueAttachment> attachments, QString id, std::optional<QString> note) {
    return issues()->resolve(std::move(attachments), std::move(id), std::move(note));
  };
  services.withdraw = [](QString id, std::optional<QString> reason) {
    return issues()->withdraw(std::move(id), std::move(reason));
  };
  services.unresolve = [](QString id) { return issues()->unresolve(std::move(id)); };
  services.deleteIssue = [](QString id) { return issues()->deleteIssue(std::move(id)); };
  // Both ids are plain strings, with the comment's first and the issue's second; a swap would
  // compile.
  services.deleteComment = [](QString commentId, QString issueId) {
    return issues()->deleteComment(std::move(commentId), std::move(issueId));
  };
  // The rights are read afresh on each call, so a viewer shouldn't be kept across a change of
  // user.
  services.viewer = [] {
    const AuthService& auth = AuthService::instance();
    IssueViewer viewer;
    viewer.userId = auth.userId();
    viewer.privileged = auth.hasPermissionsAnySync(AclRoleBits::privileged());
    viewer.root = auth.hasPermissionSync(AclRoleBits::root());
    return viewer;
  };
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
  // Log name, description and summary are all strings, so only their position tells them apart;
  // keep the order equal to that of the use case.
  services.create = [](QByteArray logBytes, QString description, QString logFilename,
                       QList<IssueAttachment> attachments, QString summary,
                       std::optional<QString> workspaceId) {
    return getIt().get<IssuesUseCases>()->create(std::move(logBytes), std::move(description),
                                                 std::move(logFilename), std::move(attachments),
                                                 std::move(summary), std::move(workspaceId));
  };
  services.serviceVersion = [] { return healthVersion(); };
  // Without a connected workspace the answer is an empty string, whatever id the session may still
  // hold.
  services.connectedWorkspaceId = [] {
    const WorkspaceSessionService& workspace = WorkspaceSessionService::instance();
    return workspace.isConnected() ? workspace.workspaceId() : QString();
  };
  installIssueCardServices(services);
}
