#include "data/models/issues_models.h"

#include "api/pb/issues.pb.h"
#include "data/models/model_rules.h"

IssueFileModel IssueFileModel::fromProto(const zenmor::IssueFile& message) {
  return IssueFileModel{
      .id = textOf(message.id()),
      .filename = textOf(message.filename()),
      .contentType = textOf(message.content_type()),
      .size = message.size(),
      .createdAt = tsToDate(message.created_at()),
  };
}

IssueFile IssueFileModel::toDomain() const {
  return IssueFile{
      .id = id, .filename = filename, .contentType = contentType, .size = size, .createdAt = createdAt};
}

IssueCommentModel IssueCommentModel::fromProto(const zenmor::IssueComment& message) {
  return IssueCommentModel{
      .id = textOf(message.id()),
      .authorUserId = textOf(message.author_user_id()),
      .authorEmail = shownText(message.author_email(), ShownKind::name),
      .authorKind = textOf(message.author_kind()),
      .body = shownText(message.body(), ShownKind::body),
      .createdAt = tsToDate(message.created_at()),
      .files = listOf<IssueFileModel>(message.files()),
  };
}

// For an issue's or a poll's thread this runs inside entityListOf, while the reply is being
// decoded, so it must not touch anything of the interface thread. The files are still models here
// and are converted along with their comment. authorUserId is not passed on.
IssueComment IssueCommentModel::toDomain() const {
  return IssueComment{
      .id = id,
      .authorEmail = authorEmail,
      .authorKind = authorKind,
      .body = body,
      .createdAt = createdAt,
      .files = toDomainList(files),
  };
}

// The ShownKind picks the bound: a summary of 5,000 plain letters keeps its first 4,000 and gains
// an ellipsis, 4,001 characters in all, while a description of that length stays whole. With a
// zero resolved_at, resolvedAt is absent, but an unset resolved_by gives an empty string, so the
// two must be tested differently.
IssueModel IssueModel::fromProto(const zenmor::Issue& message) {
  return IssueModel{
      .id = textOf(message.id()),
      .reporterId = textOf(message.reporter_id()),
      .reporterEmail = shownText(message.reporter_email(), ShownKind::name),
      .workspaceId = textOf(message.workspace_id()),
      .summary = shownText(message.summary(), ShownKind::title),
      .description = shownText(message.description(), ShownKind::body),
      .status = textOf(message.status()),
      .logFilename = textOf(message.log_filename()),
      .logContentType = textOf(message.log_content_type()),
      .logSize = message.log_size(),
      .resolvedBy = textOf(message.resolved_by()),
      .resolvedEmail = shownText(message.resolved_email(), ShownKind::name),
      .resolvedAt = tsToDate(message.resolved_at()),
      .resolutionNote = shownText(message.resolution_note(), ShownKind::body),
      .createdAt = tsToDate(message.created_at()),
      .files = entityListOf<IssueFileModel>(message.files()),
      .comments = entityListOf<IssueCommentModel>(message.comments()),
  };
}

UserIssue IssueModel::toDomain() const {
  return UserIssue{
      .id = id,
      .reporterId = reporterId,
      .reporterEmail = reporterEmail,
      .workspaceId = workspaceId,
      .summary = summary,
      .description = description,
      .status = status,
      .logFilename = logFilename,
      .logContentType = logContentType,
      .logSize = logSize,
      .resolvedBy = resolvedBy,
      .resolvedEmail = resolvedEmail,
      .resolvedAt = resolvedAt,
      .resolutionNote = resolutionNote,
      .createdAt = createdAt,
      .files = files,
      .comments = comments,
  };
}

IssuesListDto IssuesListDto::fromProto(const zenmor::IssuesListResponse& reply) {
  return readPage<IssuesListDto>(reply, reply.issues());
}

// Each issue model is converted here, in the reply's order. The page's limit stays in the DTO.
PaginatedIssues IssuesListDto::toDomain() const {
  return PaginatedIssues{
      .items = toDomainList(items), .total = total, .page = page, .totalPages = totalPages};
}

// A poll without comments gives an empty list, never an absent one.
IssueCommentPollDto IssueCommentPollDto::fromProto(const zenmor::PollIssueCommentsResponse& reply) {
  return IssueCommentPollDto{
      .status = textOf(reply.status()),
      .peerOpen = reply.peer_open(),
      .comments = entityListOf<IssueCommentModel>(reply.comments()),
  };
}

IssueCommentPoll IssueCommentPollDto::toDomain() const {
  return IssueCommentPoll{.status = status, .peerOpen = peerOpen, .comments = comments};
}

// contentType remains in the DTO and does not reach the entity.
IssueLogFile IssueLogFileDto::toDomain() const {
  return IssueLogFile{.filename = filename, .data = data};
}
