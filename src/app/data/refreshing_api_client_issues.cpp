// RefreshingApiClient: IssuesService. Support issues belong to the user, not to a workspace: every
// operation runs with the user's token, whatever workspace is held.
#include "data/refreshing_api_client_issues.h"
#include "data/models/issues_models.h"
#include "data/refreshing_api_client_modes.h"

// The limit, page and status pass through unchecked, and an absent status stays nullopt instead of
// becoming an empty string.
QCoro::Task<IssuesListDto> RefreshingIssuesApi::listIssues(QString, qint64 limit, qint64 page,
                                                           std::optional<QString> status) {
  return user(&Api::listIssues, std::move(limit), std::move(page), std::move(status));
}

// Uses the same token and arguments as listIssues. Only the delegate's operation differs, so whose
// issues come back is not decided here.
QCoro::Task<IssuesListDto> RefreshingIssuesApi::listMyIssues(QString, qint64 limit, qint64 page,
                                                             std::optional<QString> status) {
  return user(&Api::listMyIssues, std::move(limit), std::move(page), std::move(status));
}

QCoro::Task<IssueModel> RefreshingIssuesApi::getIssue(QString, QString id) {
  return user(&Api::getIssue, std::move(id));
}

// The repeat after a renewal happens only when the service refused the token; any other failure
// ends the task, so a create is not blindly sent twice. The workspaceId is just an argument of the
// issue and does not switch the call to a workspace token.
QCoro::Task<IssueModel> RefreshingIssuesApi::createIssue(QString, QByteArray logBytes, QString description,
                                                         QString logFilename,
                                                         QList<IssueAttachment> attachments, QString summary,
                                                         std::optional<QString> workspaceId) {
  return user(&Api::createIssue, std::move(logBytes), std::move(description), std::move(logFilename),
              std::move(attachments), std::move(summary), std::move(workspaceId));
}

QCoro::Task<IssueModel> RefreshingIssuesApi::createIssueComment(QString, QString body,
                                                                QList<IssueAttachment> attachments,
                                                                QString id) {
  return user(&Api::createIssueComment, std::move(body), std::move(attachments), std::move(id));
}

// The whole list goes out in one delegate call, so a repeat after a refused token sends all the
// ids again, not a remainder.
QCoro::Task<CreateIssueCommentsBatchResult> RefreshingIssuesApi::createIssueCommentsBatch(
    QString, QString body, QList<IssueAttachment> attachments, QStringList ids) {
  return user(&Api::createIssueCommentsBatch, std::move(body), std::move(attachments), std::move(ids));
}

// Asks once per call; polling again, and with which value of after, is up to the caller.
QCoro::Task<IssueCommentPollDto> RefreshingIssuesApi::pollIssueComments(QString, QString after, QString id) {
  return user(&Api::pollIssueComments, std::move(after), std::move(id));
}

QCoro::Task<> RefreshingIssuesApi::deleteIssueComment(QString, QString commentId, QString issueId) {
  return user(&Api::deleteIssueComment, std::move(commentId), std::move(issueId));
}

// The attachments come before the id, unlike in createIssueComment, where the body comes first.
QCoro::Task<> RefreshingIssuesApi::resolveIssue(QString, QList<IssueAttachment> attachments, QString id,
                                                std::optional<QString> note) {
  return user(&Api::resolveIssue, std::move(attachments), std::move(id), std::move(note));
}

// One note and one attachment list accompany the entire list of ids.
QCoro::Task<ResolveIssuesBatchResult> RefreshingIssuesApi::resolveIssuesBatch(
    QString, QList<IssueAttachment> attachments, QStringList ids, std::optional<QString> note) {
  return user(&Api::resolveIssuesBatch, std::move(attachments), std::move(ids), std::move(note));
}

QCoro::Task<> RefreshingIssuesApi::deleteIssueResolution(QString, QString id) {
  return user(&Api::deleteIssueResolution, std::move(id));
}

// An empty list is not cut short: it still goes through the token check and reaches the delegate.
QCoro::Task<DeleteIssuesBatchResult> RefreshingIssuesApi::deleteIssueResolutionsBatch(QString,
                                                                                      QStringList ids) {
  return user(&Api::deleteIssueResolutionsBatch, std::move(ids));
}

// A missing reason is forwarded as nullopt.
QCoro::Task<> RefreshingIssuesApi::withdrawIssue(QString, QString id, std::optional<QString> reason) {
  return user(&Api::withdrawIssue, std::move(id), std::move(reason));
}

QCoro::Task<> RefreshingIssuesApi::deleteIssue(QString, QString id) {
  return user(&Api::deleteIssue, std::move(id));
}

// Has the same argument and result types as deleteIssueResolutionsBatch, so naming the wrong
// operation here would compile and delete something else.
QCoro::Task<DeleteIssuesBatchResult> RefreshingIssuesApi::deleteIssuesBatch(QString, QStringList ids) {
  return user(&Api::deleteIssuesBatch, std::move(ids));
}

// The file's id goes before the issue's, in the order of the interface; the compiler cannot tell
// the two QStrings apart.
QCoro::Task<IssueLogFileDto> RefreshingIssuesApi::downloadIssueFile(QString, QString fileId,
                                                                    QString issueId) {
  return user(&Api::downloadIssueFile, std::move(fileId), std::move(issueId));
}

// Needs only the issue's id, where downloadIssueFile needs a file id as well.
QCoro::Task<IssueLogFileDto> RefreshingIssuesApi::downloadIssueLog(QString, QString id) {
  return user(&Api::downloadIssueLog, std::move(id));
}
