#pragma once

// Transport models of the support-issues service. These models have no JSON form. An issue's thread (its
// comments, the files of the issue and of each comment) is a list no count names: it is read straight
// into its entities where the answer is decoded (entityListOf), and the issue's and the poll's toDomain
// hand it on whole.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "data/models/page_dtos.h"
#include "domain/entities/issue.h"
#include "domain/entities/micro_date_time.h"

namespace zenmor {
class Issue;
class IssueFile;
class IssueComment;
class IssuesListResponse;
class PollIssueCommentsResponse;
}  // namespace zenmor

struct IssueFileModel {
  QString id;
  QString filename;
  QString contentType;
  qint64 size = 0;
  std::optional<MicroDateTime> createdAt;

  static IssueFileModel fromProto(const zenmor::IssueFile& message);
  IssueFile toDomain() const;
};

struct IssueCommentModel {
  QString id;
  QString authorUserId;
  QString authorEmail;
  QString authorKind;
  QString body;
  std::optional<MicroDateTime> createdAt;
  QList<IssueFileModel> files;

  static IssueCommentModel fromProto(const zenmor::IssueComment& message);
  IssueComment toDomain() const;
};

struct IssueModel {
  QString id;
  QString reporterId;
  QString reporterEmail;
  QString workspaceId;
  QString summary;
  QString description;
  QString status;
  QString logFilename;
  QString logContentType;
  qint64 logSize = 0;
  QString resolvedBy;
  QString resolvedEmail;
  std::optional<MicroDateTime> resolvedAt;
  QString resolutionNote;
  std::optional<MicroDateTime> createdAt;
  QList<IssueFile> files;
  QList<IssueComment> comments;

  static IssueModel fromProto(const zenmor::Issue& message);
  UserIssue toDomain() const;
};

// Items are the reply's "issues".
struct IssuesListDto : ListResponseDto<IssueModel> {
  static IssuesListDto fromProto(const zenmor::IssuesListResponse& reply);
  PaginatedIssues toDomain() const;
};

struct IssueCommentPollDto {
  QString status;
  bool peerOpen = false;
  QList<IssueComment> comments;

  static IssueCommentPollDto fromProto(const zenmor::PollIssueCommentsResponse& reply);
  IssueCommentPoll toDomain() const;
};

// A downloaded issue file or log archive; the API client builds it from the download's answer.
struct IssueLogFileDto {
  QString filename;
  QByteArray data;
  QString contentType;

  IssueLogFile toDomain() const;
};
