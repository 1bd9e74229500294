/*
 * Declares the issues repository: listing, reading, commenting on, resolving, withdrawing and
 * deleting issues, and fetching their files. Callers await each task for its result or its
 * failure. Methods that return an empty task report failure by exception alone, while the batch
 * methods return a result object.
 */
#pragma once

#include <memory>

#include "domain/repositories/issues_repository.h"

// The member is a shared_ptr, so the full client type is needed just in the source file.
class IssuesApiClient;

// Support issues through the authorised client, which sends the user's token.
class IssuesRepositoryImpl : public IssuesRepository {
 public:
  explicit IssuesRepositoryImpl(std::shared_ptr<IssuesApiClient> client);

  QCoro::Task<PaginatedIssues> listAll(qint64 limit, qint64 page, std::optional<QString> status) override;
  QCoro::Task<PaginatedIssues> listMine(qint64 limit, qint64 page, std::optional<QString> status) override;
  QCoro::Task<UserIssue> getIssue(QString id) override;
  QCoro::Task<UserIssue> create(QByteArray logBytes, QString description, QString logFilename,
                                QList<IssueAttachment> attachments, QString summary,
                                std::optional<QString> workspaceId) override;
  // Attachments are taken by value, so the list remains valid in the coroutine while the request
  // is under way.
  QCoro::Task<UserIssue> addComment(QString body, QList<IssueAttachment> attachments, QString id) override;
  QCoro::Task<CreateIssueCommentsBatchResult> addCommentsBatch(QString body,
                                                               QList<IssueAttachment> attachments,
                                                               QStringList ids) override;
  QCoro::Task<IssueCommentPoll> pollComments(QString after, QString id) override;
  // The comment id comes before the issue id; both are strings, so the compiler would accept them
  // exchanged.
  QCoro::Task<> deleteComment(QString commentId, QString issueId) override;
  QCoro::Task<> resolve(QList<IssueAttachment> attachments, QString id, std::optional<QString> note) override;
  QCoro::Task<ResolveIssuesBatchResult> resolveBatch(QList<IssueAttachment> attachments, QStringList ids,
                                                     std::optional<QString> note) override;
  // Reverses resolve and leaves the issue in place, unlike deleteIssue.
  QCoro::Task<> unresolve(QString id) override;
  QCoro::Task<DeleteIssuesBatchResult> unresolveBatch(QStringList ids) override;
  QCoro::Task<> withdraw(QString id, std::optional<QString> reason) override;
  QCoro::Task<> deleteIssue(QString id) override;
  QCoro::Task<DeleteIssuesBatchResult> deleteBatch(QStringList ids) override;
  QCoro::Task<IssueLogFile> downloadFile(QString fileId, QString issueId) override;
  // Takes the issue's id alone, whereas downloadFile also needs a file id.
  QCoro::Task<IssueLogFile> downloadLog(QString id) override;

 private:
  std::shared_ptr<IssuesApiClient> _client;
};
