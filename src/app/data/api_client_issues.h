#pragma once

// IssuesService: support issues with their attachments, log archives and comment threads. Every
// operation runs with the user's token. Attachments travel in the order given; calls that carry file
// contents (creation, comments and resolutions with attachments, both downloads) get the 180 s deadline
// of file transfers.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct CreateIssueCommentsBatchResult;
struct DeleteIssuesBatchResult;
struct IssueAttachment;
struct IssueCommentPollDto;
struct IssueLogFileDto;
struct IssueModel;
struct IssuesListDto;
struct ResolveIssuesBatchResult;

class IssuesApiClient {
 public:
  virtual ~IssuesApiClient() = default;
  // Every issue (administrators); no status lists them all.
  virtual QCoro::Task<IssuesListDto> listIssues(QString token, qint64 limit, qint64 page,
                                                std::optional<QString> status) = 0;
  // The caller's own issues.
  virtual QCoro::Task<IssuesListDto> listMyIssues(QString token, qint64 limit, qint64 page,
                                                  std::optional<QString> status) = 0;
  virtual QCoro::Task<IssueModel> getIssue(QString token, QString id) = 0;
  // The log archive goes as the request's own file, the attachments as its files.
  virtual QCoro::Task<IssueModel> createIssue(QString token, QByteArray logBytes, QString description,
                                              QString logFilename, QList<IssueAttachment> attachments,
                                              QString summary, std::optional<QString> workspaceId) = 0;
  virtual QCoro::Task<IssueModel> createIssueComment(QString token, QString body,
                                                     QList<IssueAttachment> attachments, QString id) = 0;
  // The batches yield the number of issues handled and one error text per issue that failed.
  virtual QCoro::Task<CreateIssueCommentsBatchResult> createIssueCommentsBatch(
      QString token, QString body, QList<IssueAttachment> attachments, QStringList ids) = 0;
  // The comments after `after` (the newest comment held, or the issue's id for an empty thread).
  virtual QCoro::Task<IssueCommentPollDto> pollIssueComments(QString token, QString after, QString id) = 0;
  virtual QCoro::Task<> deleteIssueComment(QString token, QString commentId, QString issueId) = 0;
  virtual QCoro::Task<> resolveIssue(QString token, QList<IssueAttachment> attachments, QString id,
                                     std::optional<QString> note) = 0;
  virtual QCoro::Task<ResolveIssuesBatchResult> resolveIssuesBatch(QString token,
                                                                   QList<IssueAttachment> attachments,
                                                                   QStringList ids,
                                                                   std::optional<QString> note) = 0;
  // Reopens a resolved issue.
  virtual QCoro::Task<> deleteIssueResolution(QString token, QString id) = 0;
  virtual QCoro::Task<DeleteIssuesBatchResult> deleteIssueResolutionsBatch(QString token,
                                                                           QStringList ids) = 0;
  virtual QCoro::Task<> withdrawIssue(QString token, QString id, std::optional<QString> reason) = 0;
  virtual QCoro::Task<> deleteIssue(QString token, QString id) = 0;
  virtual QCoro::Task<DeleteIssuesBatchResult> deleteIssuesBatch(QString token, QStringList ids) = 0;
  // A file of the issue or of one of its comments; an answer without bytes fails with
  // "issues.file_download.failed".
  virtual QCoro::Task<IssueLogFileDto> downloadIssueFile(QString token, QString fileId, QString issueId) = 0;
  // The issue's log archive; an answer without bytes fails with "issues.download.failed".
  virtual QCoro::Task<IssueLogFileDto> downloadIssueLog(QString token, QString id) = 0;
};
