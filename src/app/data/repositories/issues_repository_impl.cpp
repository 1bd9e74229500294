/*
 * Carries support issue operations to the issues client, one client call per method. Issues,
 * pages, polls and files arrive as data models and leave as domain objects, while batch results
 * are returned as the client gives them. Several actions return nothing, so their success shows
 * just as the absence of an exception. No issue is kept here: after such an action the caller must
 * fetch the issue again to see its new state.
 */
#include "data/repositories/issues_repository_impl.h"

#include "data/api_client_issues.h"
#include "data/models/issues_models.h"

IssuesRepositoryImpl::IssuesRepositoryImpl(std::shared_ptr<IssuesApiClient> client)
    : _client(std::move(client)) {}

QCoro::Task<PaginatedIssues> IssuesRepositoryImpl::listAll(qint64 limit, qint64 page,
                                                           std::optional<QString> status) {
  const IssuesListDto list = co_await _client->listIssues(QString(), limit, page, status);
  co_return list.toDomain();
}

// Takes the same arguments and gives the same result type as listAll; the difference lies in the
// client method called.
QCoro::Task<PaginatedIssues> IssuesRepositoryImpl::listMine(qint64 limit, qint64 page,
                                                            std::optional<QString> status) {
  const IssuesListDto list = co_await _client->listMyIssues(QString(), limit, page, status);
  co_return list.toDomain();
}

QCoro::Task<UserIssue> IssuesRepositoryImpl::getIssue(QString id) {
  const IssueModel issue = co_await _client->getIssue(QString(), id);
  co_return issue.toDomain();
}

// The log is passed as bytes with its file name, apart from the attachments. None of these is
// checked for size or emptiness here.
QCoro::Task<UserIssue> IssuesRepositoryImpl::create(QByteArray logBytes, QString description,
                                                    QString logFilename, QList<IssueAttachment> attachments,
                                                    QString summary, std::optional<QString> workspaceId) {
  const IssueModel issue = co_await _client->createIssue(QString(), logBytes, description, logFilename,
                                                         attachments, summary, workspaceId);
  co_return issue.toDomain();
}

// Returns a whole issue and not just the new comment, so a caller can replace the copy it holds.
QCoro::Task<UserIssue> IssuesRepositoryImpl::addComment(QString body, QList<IssueAttachment> attachments,
                                                        QString id) {
  const IssueModel issue = co_await _client->createIssueComment(QString(), body, attachments, id);
  co_return issue.toDomain();
}

// One body and one set of attachments serve the whole list of ids. Unlike addComment, this gives a
// batch result and no updated issues.
QCoro::Task<CreateIssueCommentsBatchResult> IssuesRepositoryImpl::addCommentsBatch(
    QString body, QList<IssueAttachment> attachments, QStringList ids) {
  co_return co_await _client->createIssueCommentsBatch(QString(), body, attachments, ids);
}

// Makes a single request and keeps no position between calls, so the caller must supply `after`
// each time.
QCoro::Task<IssueCommentPoll> IssuesRepositoryImpl::pollComments(QString after, QString id) {
  const IssueCommentPollDto poll = co_await _client->pollIssueComments(QString(), after, id);
  co_return poll.toDomain();
}

QCoro::Task<> IssuesRepositoryImpl::deleteComment(QString commentId, QString issueId) {
  co_await _client->deleteIssueComment(QString(), commentId, issueId);
}

// The note is optional, and an absent one is passed on as absent.
QCoro::Task<> IssuesRepositoryImpl::resolve(QList<IssueAttachment> attachments, QString id,
                                            std::optional<QString> note) {
  co_await _client->resolveIssue(QString(), attachments, id, note);
}

QCoro::Task<ResolveIssuesBatchResult> IssuesRepositoryImpl::resolveBatch(QList<IssueAttachment> attachments,
                                                                         QStringList ids,
                                                                         std::optional<QString> note) {
  co_return co_await _client->resolveIssuesBatch(QString(), attachments, ids, note);
}

// Undoes resolve by deleting the resolution; the issue itself is removed by deleteIssue.
QCoro::Task<> IssuesRepositoryImpl::unresolve(QString id) {
  co_await _client->deleteIssueResolution(QString(), id);
}

// Shares its result type with deleteBatch, but the client call here concerns resolutions and not
// issues.
QCoro::Task<DeleteIssuesBatchResult> IssuesRepositoryImpl::unresolveBatch(QStringList ids) {
  co_return co_await _client->deleteIssueResolutionsBatch(QString(), ids);
}

QCoro::Task<> IssuesRepositoryImpl::withdraw(QString id, std::optional<QString> reason) {
  co_await _client->withdrawIssue(QString(), id, reason);
}

QCoro::Task<> IssuesRepositoryImpl::deleteIssue(QString id) {
  co_await _client->deleteIssue(QString(), id);
}

QCoro::Task<DeleteIssuesBatchResult> IssuesRepositoryImpl::deleteBatch(QStringList ids) {
  co_return co_await _client->deleteIssuesBatch(QString(), ids);
}

// Needs both ids, the file's and the issue's. Both are strings, and the file's comes first.
QCoro::Task<IssueLogFile> IssuesRepositoryImpl::downloadFile(QString fileId, QString issueId) {
  const IssueLogFileDto file = co_await _client->downloadIssueFile(QString(), fileId, issueId);
  co_return file.toDomain();
}

QCoro::Task<IssueLogFile> IssuesRepositoryImpl::downloadLog(QString id) {
  const IssueLogFileDto file = co_await _client->downloadIssueLog(QString(), id);
  co_return file.toDomain();
}
