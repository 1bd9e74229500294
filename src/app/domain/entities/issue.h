#pragma once

// Support issues: the issue with its files and comment thread, and the rules the issue screens share.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "domain/entities/micro_date_time.h"

struct IssueFile {
  QString id;
  QString filename;
  QString contentType;
  qint64 size = 0;  // bytes
  std::optional<MicroDateTime> createdAt;
};

struct IssueComment {
  QString id;
  QString authorEmail;
  QString authorKind;  // "admin" for a comment of the support side
  QString body;
  std::optional<MicroDateTime> createdAt;
  QList<IssueFile> files;
};

struct UserIssue {
  QString id;
  QString reporterId;
  QString reporterEmail;
  QString workspaceId;
  QString summary;
  QString description;
  QString status;  // "open", "in_progress", "resolved" or "withdrawn"
  QString logFilename;
  QString logContentType;
  qint64 logSize = 0;
  QString resolvedBy;
  QString resolvedEmail;
  std::optional<MicroDateTime> resolvedAt;
  QString resolutionNote;
  std::optional<MicroDateTime> createdAt;
  QList<IssueFile> files;        // of the opening and of the resolution, told apart by time
  QList<IssueComment> comments;  // in the service's order, the newest last

  bool isOpen() const { return status == u"open"; }
  bool isInProgress() const { return status == u"in_progress"; }
  bool isResolved() const { return status == u"resolved"; }
  // Open or in progress; a withdrawn issue is neither active nor resolved.
  bool isActive() const { return isOpen() || isInProgress(); }

  // This issue with another comment thread and, when given, another status.
  UserIssue copyWith(const QList<IssueComment>& newComments,
                     const std::optional<QString>& newStatus = std::nullopt) const;

  // The files uploaded with the resolution, in order.
  QList<IssueFile> resolutionFiles() const;
  bool hasResolution() const;
  // The log archive as a pseudo-file, then the files of the opening.
  QList<IssueFile> openingFiles() const;
  QString logArchiveFilename() const;
  // The short number the screens show for an issue.
  QString shortNumber() const;
};

// The most new comments one poll brings into a thread: the newest of them. A poll every few seconds
// brings a comment or two, a card left open through a long absence some hundreds; a service that answers
// with millions adds this many at a time, and the next poll starts after the newest.
inline constexpr qsizetype kIssuePollNewComments = 1000;

// The answer of a comment poll: the issue's current status, whether the other side has the card open,
// and the comments after the one the poll named (the newest kIssuePollNewComments of them, oldest first).
struct IssueCommentPoll {
  QString status;
  bool peerOpen = false;
  QList<IssueComment> comments;
};

// A downloaded issue file or log archive.
struct IssueLogFile {
  QString filename;
  QByteArray data;
};

// A file picked for upload with a new issue, a comment or a resolution.
struct IssueAttachment {
  QString filename;
  QByteArray bytes;
};

struct PaginatedIssues {
  QList<UserIssue> items;
  qint64 total = 0;
  qint64 page = 0;
  qint64 totalPages = 0;
};

struct DeleteIssuesBatchResult {
  qint64 count = 0;
  QStringList errors;
};

struct CreateIssueCommentsBatchResult {
  qint64 count = 0;
  QStringList errors;
};

struct ResolveIssuesBatchResult {
  qint64 count = 0;
  QStringList errors;
};

// The id of the log archive's pseudo-file.
inline constexpr char16_t kIssueLogFileId[] = u"__issue_log__";

// A file belongs to the resolution when it was created no earlier than one second before the issue
// was resolved (both compared as instants); without a resolution time, or without its own creation
// time, it belongs to the opening.
bool isIssueResolutionAttachment(const IssueFile& file, const std::optional<MicroDateTime>& resolvedAt);
bool isIssueLogAttachment(const IssueFile& file);
// The issue's log archive as a file of the issue.
IssueFile issueLogAsFile(const UserIssue& issue);
// "zenmor-logs-YYYYMMDD-<fragment>.zip", the date being the local date of `createdAt`, or today.
QString issueLogArchiveFilename(const std::optional<MicroDateTime>& createdAt, const QString& issueId);
// The id cleaned to Latin letters, digits, ".", "_" and "-", cut before its first inner "-" (the first
// group of a UUID) and to kIssueLogIdFragmentLength characters; "issue" when nothing is left.
inline constexpr qsizetype kIssueLogIdFragmentLength = 64;
QString issueLogIdFragment(const QString& issueId);
