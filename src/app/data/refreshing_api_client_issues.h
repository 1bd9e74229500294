/*
 * Gives callers the support-issue operations of IssuesApiClient: listing, creating, commenting,
 * resolving, withdrawing, deleting and downloading. The definitions ignore the token argument and
 * pass the rest to user(), which takes the held user token, refreshes it first if it has expired,
 * and otherwise repeats the operation once if the service refuses it. Without a user token the
 * task fails before anything is sent. A batch is forwarded as one call, not split into single
 * ones.
 */
#pragma once

#include "data/api_client_issues.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's IssuesService operations: every one with the user's token.
class RefreshingIssuesApi : public virtual IssuesApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = IssuesApiClient;

 public:
  QCoro::Task<IssuesListDto> listIssues(QString token, qint64 limit, qint64 page,
                                        std::optional<QString> status) override;
  QCoro::Task<IssuesListDto> listMyIssues(QString token, qint64 limit, qint64 page,
                                          std::optional<QString> status) override;
  QCoro::Task<IssueModel> getIssue(QString token, QString id) override;
  // Only workspaceId may be absent; the log bytes and file name are always passed on, even when
  // empty.
  QCoro::Task<IssueModel> createIssue(QString token, QByteArray logBytes, QString description,
                                      QString logFilename, QList<IssueAttachment> attachments,
                                      QString summary, std::optional<QString> workspaceId) override;
  QCoro::Task<IssueModel> createIssueComment(QString token, QString body, QList<IssueAttachment> attachments,
                                             QString id) override;
  QCoro::Task<CreateIssueCommentsBatchResult> createIssueCommentsBatch(QString token, QString body,
                                                                       QList<IssueAttachment> attachments,
                                                                       QStringList ids) override;
  QCoro::Task<IssueCommentPollDto> pollIssueComments(QString token, QString after, QString id) override;
  // The narrower id comes first, as in downloadIssueFile: the comment or file, then its issue.
  QCoro::Task<> deleteIssueComment(QString token, QString commentId, QString issueId) override;
  QCoro::Task<> resolveIssue(QString token, QList<IssueAttachment> attachments, QString id,
                             std::optional<QString> note) override;
  QCoro::Task<ResolveIssuesBatchResult> resolveIssuesBatch(QString token, QList<IssueAttachment> attachments,
                                                           QStringList ids,
                                                           std::optional<QString> note) override;
  QCoro::Task<> deleteIssueResolution(QString token, QString id) override;
  QCoro::Task<DeleteIssuesBatchResult> deleteIssueResolutionsBatch(QString token, QStringList ids) override;
  QCoro::Task<> withdrawIssue(QString token, QString id, std::optional<QString> reason) override;
  QCoro::Task<> deleteIssue(QString token, QString id) override;
  QCoro::Task<DeleteIssuesBatchResult> deleteIssuesBatch(QString token, QStringList ids) override;
  QCoro::Task<IssueLogFileDto> downloadIssueFile(QString token, QString fileId, QString issueId) override;
  QCoro::Task<IssueLogFileDto> downloadIssueLog(QString token, QString id) override;
};
