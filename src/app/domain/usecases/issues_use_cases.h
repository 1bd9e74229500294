/*
 * Carries an issue through listing, creation, comments, resolving, withdrawal and deletion, plus
 * the download of its files. The class holds only the shared repository and does not check an
 * issue's state, so it enforces no order between these steps. Single-item calls and their batch
 * forms are separate repository calls; a batch is not a loop over the single form here.
 */
#pragma once

#include <memory>

#include "domain/repositories/issues_repository.h"

// Forwards every call to the issues repository unchanged.
class IssuesUseCases {
 public:
  // The repository must not be null; it is dereferenced without a test.
  explicit IssuesUseCases(std::shared_ptr<IssuesRepository> repository)
      : _repository(std::move(repository)) {}

  // Takes the same arguments as listMine and returns the same type, so picking the wrong one of
  // the two still compiles. A nullopt status is passed on as it is.
  QCoro::Task<PaginatedIssues> listAll(qint64 limit, qint64 page, std::optional<QString> status) {
    return _repository->listAll(limit, page, std::move(status));
  }
  QCoro::Task<PaginatedIssues> listMine(qint64 limit, qint64 page, std::optional<QString> status) {
    return _repository->listMine(limit, page, std::move(status));
  }
  QCoro::Task<UserIssue> getIssue(QString id) { return _repository->getIssue(std::move(id)); }
  // Log content and log file name are separate required arguments, two positions apart, and
  // nothing here checks that they belong together. Further files go in the attachment list.
  QCoro::Task<UserIssue> create(QByteArray logBytes, QString description, QString logFilename,
                                QList<IssueAttachment> attachments, QString summary,
                                std::optional<QString> workspaceId) {
    return _repository->create(std::move(logBytes), std::move(description), std::move(logFilename),
                               std::move(attachments), std::move(summary), std::move(workspaceId));
  }
  QCoro::Task<UserIssue> addComment(QString body, QList<IssueAttachment> attachments, QString id) {
    return _repository->addComment(std::move(body), std::move(attachments), std::move(id));
  }
  // One body and one attachment list serve all the ids; different texts need separate addComment
  // calls.
  QCoro::Task<CreateIssueCommentsBatchResult> addCommentsBatch(QString body,
                                                               QList<IssueAttachment> attachments,
                                                               QStringList ids) {
    return _repository->addCommentsBatch(std::move(body), std::move(attachments), std::move(ids));
  }
  // Makes one request per call and stores no position, so the caller keeps the value for "after"
  // and passes it in each time.
  QCoro::Task<IssueCommentPoll> pollComments(QString after, QString id) {
    return _repository->pollComments(std::move(after), std::move(id));
  }
  // The comment id comes before the issue id; a swap compiles.
  QCoro::Task<> deleteComment(QString commentId, QString issueId) {
    return _repository->deleteComment(std::move(commentId), std::move(issueId));
  }
  QCoro::Task<> resolve(QList<IssueAttachment> attachments, QString id, std::optional<QString> note) {
    return _repository->resolve(std::move(attachments), std::move(id), std::move(note));
  }
  QCoro::Task<ResolveIssuesBatchResult> resolveBatch(QList<IssueAttachment> attachments, QStringList ids,
                                                     std::optional<QString> note) {
    return _repository->resolveBatch(std::move(attachments), std::move(ids), std::move(note));
  }
  QCoro::Task<> unresolve(QString id) { return _repository->unresolve(std::move(id)); }
  // Shares its result type with deleteBatch, so the type alone does not tell which of the two
  // operations ran.
  QCoro::Task<DeleteIssuesBatchResult> unresolveBatch(QStringList ids) {
    return _repository->unresolveBatch(std::move(ids));
  }
  QCoro::Task<> withdraw(QString id, std::optional<QString> reason) {
    return _repository->withdraw(std::move(id), std::move(reason));
  }
  QCoro::Task<> deleteIssue(QString id) { return _repository->deleteIssue(std::move(id)); }
  QCoro::Task<DeleteIssuesBatchResult> deleteBatch(QStringList ids) {
    return _repository->deleteBatch(std::move(ids));
  }
  // Needs the file id and then the issue id, whereas downloadLog needs the issue id alone. Both
  // give an IssueLogFile.
  QCoro::Task<IssueLogFile> downloadFile(QString fileId, QString issueId) {
    return _repository->downloadFile(std::move(fileId), std::move(issueId));
  }
  QCoro::Task<IssueLogFile> downloadLog(QString id) { return _repository->downloadLog(std::move(id)); }

 private:
  std::shared_ptr<IssuesRepository> _repository;
};
