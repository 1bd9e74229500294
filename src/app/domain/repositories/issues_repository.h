#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/issue.h"

// Support issues: the lists, one issue, creation with the log archive and attachments, comments,
// resolution, reopening, withdrawal, deletion and the downloads of attached files and log archives.
class IssuesRepository {
 public:
  virtual ~IssuesRepository() = default;

  // Every issue (administrators); no status lists them all.
  virtual QCoro::Task<PaginatedIssues> listAll(qint64 limit, qint64 page, std::optional<QString> status) = 0;
  // The user's own issues.
  virtual QCoro::Task<PaginatedIssues> listMine(qint64 limit, qint64 page, std::optional<QString> status) = 0;
  virtual QCoro::Task<UserIssue> getIssue(QString id) = 0;
  virtual QCoro::Task<UserIssue> create(QByteArray logBytes, QString description, QString logFilename,
                                        QList<IssueAttachment> attachments, QString summary,
                                        std::optional<QString> workspaceId) = 0;
  // The issue after the comment.
  virtual QCoro::Task<UserIssue> addComment(QString body, QList<IssueAttachment> attachments, QString id) = 0;
  virtual QCoro::Task<CreateIssueCommentsBatchResult> addCommentsBatch(QString body,
                                                                       QList<IssueAttachment> attachments,
                                                                       QStringList ids) = 0;
  // The comments after `after`, the newest comment the caller holds.
  virtual QCoro::Task<IssueCommentPoll> pollComments(QString after, QString id) = 0;
  virtual QCoro::Task<> deleteComment(QString commentId, QString issueId) = 0;
  virtual QCoro::Task<> resolve(QList<IssueAttachment> attachments, QString id,
                                std::optional<QString> note) = 0;
  virtual QCoro::Task<ResolveIssuesBatchResult> resolveBatch(QList<IssueAttachment> attachments,
                                                             QStringList ids,
                                                             std::optional<QString> note) = 0;
  // Reopening: the resolution is removed.
  virtual QCoro::Task<> unresolve(QString id) = 0;
  virtual QCoro::Task<DeleteIssuesBatchResult> unresolveBatch(QStringList ids) = 0;
  virtual QCoro::Task<> withdraw(QString id, std::optional<QString> reason) = 0;
  virtual QCoro::Task<> deleteIssue(QString id) = 0;
  virtual QCoro::Task<DeleteIssuesBatchResult> deleteBatch(QStringList ids) = 0;
  virtual QCoro::Task<IssueLogFile> downloadFile(QString fileId, QString issueId) = 0;
  virtual QCoro::Task<IssueLogFile> downloadLog(QString id) = 0;
};
