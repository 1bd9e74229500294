// GrpcApiClient: IssuesService. Creation and both downloads always carry file contents and get the 180 s
// deadline of file transfers; comments and resolutions get it only when they carry attachments.
#include "data/grpc_api_client_issues.h"
#include "api/pb/issues.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/issues_models.h"
#include "domain/entities/issue.h"

using namespace grpc_api_detail;

namespace {

// The attachments as the request's files, in order.
template <typename Files>
void addFiles(const QList<IssueAttachment>& attachments, Files* files) {
  // Add() appends an empty element to the repeated field and returns a pointer to it, which the
  // assignment then fills. With no attachments the field stays empty.
  for (const IssueAttachment& attachment : attachments)
    *files->Add() = GrpcApiCalls::toIssueFileUpload(attachment);
}

// The file-transfer deadline when the call carries attachments, else the normal one.
GrpcCallOptions optionsFor(const GrpcApiCalls& grpc, const QString& token,
                           const QList<IssueAttachment>& attachments) {
  // The number of attachments decides, not their size: none gives bearer(), while a single
  // attachment, even one of zero bytes, gives bearerFile().
  return attachments.isEmpty() ? grpc.bearer(token) : grpc.bearerFile(token);
}

// Builds the request for both list calls. They use separate message types with the same three
// setters, hence a template rather than a plain function.
template <typename Request>
Request listRequest(qint64 limit, qint64 page, const std::optional<QString>& status) {
  Request request;
  // Page and limit arrive as 64-bit values but are sent as 32-bit ones, so callers must stay
  // within the qint32 range. The cast keeps only the low 32 bits: 4294967297 would go out as 1.
  request.set_page(static_cast<qint32>(page));
  request.set_limit(static_cast<qint32>(limit));
  // No status and an empty status produce the same request.
  request.set_status(utf8(status.value_or(QString())));
  return request;
}

// The list model reads the whole reply, not just its repeated field, so it is passed on undivided.
IssuesListDto issueListOf(const zenmor::IssuesListResponse& reply) {
  return IssuesListDto::fromProto(reply);
}

// Unwraps the nested issue for the get, create and comment calls. When the reply has no issue set,
// protobuf returns a default message, so fromProto never has to deal with a null.
IssueModel issueOf(const zenmor::IssueResponse& reply) {
  return IssueModel::fromProto(reply.issue());
}

// A download's answer: empty bytes are a failure with the client key; a blank name or type gets the
// default.
template <typename Reply>
IssueLogFileDto downloadedFile(const Reply& reply, const QString& failureKey, const QString& defaultName,
                               const QString& defaultType) {
  // Checked before anything is built, so no caller receives a file result with empty contents. The
  // key comes from the caller, which lets the two downloads report different failures through the
  // same code.
  if (reply.data().empty()) {
    ApiException failure(0, QString());
    failure.clientKey = failureKey;
    throw failure;
  }
  // Trimming comes before the emptiness test, so a name of blanks only also falls back to the
  // default. A name with blanks around it, such as " app.log ", comes out as "app.log".
  const QString filename = QString::fromStdString(reply.filename()).trimmed();
  const QString contentType = QString::fromStdString(reply.content_type()).trimmed();
  return IssueLogFileDto{filename.isEmpty() ? defaultName : filename, QByteArray::fromStdString(reply.data()),
                         contentType.isEmpty() ? defaultType : contentType};
}

}  // namespace

// Limit precedes page in the signature and in listRequest. Both are qint64, so keep that order
// when passing them on.
QCoro::Task<IssuesListDto> GrpcIssuesApi::listIssues(QString token, qint64 limit, qint64 page,
                                                     std::optional<QString> status) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("IssuesService.ListIssues"),
                                  listRequest<zenmor::ListIssuesRequest>(limit, page, status),
                                  &zenmor::IssuesServiceClient::listIssues, options, issueListOf);
}

// Same filters and result type as listIssues, but with its own request message and stub method.
// Nothing in the request says whose issues are meant; apart from the filters, the call carries
// only the token's options.
QCoro::Task<IssuesListDto> GrpcIssuesApi::listMyIssues(QString token, qint64 limit, qint64 page,
                                                       std::optional<QString> status) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("IssuesService.ListMyIssues"),
                                  listRequest<zenmor::ListMyIssuesRequest>(limit, page, status),
                                  &zenmor::IssuesServiceClient::listMyIssues, options, issueListOf);
}

QCoro::Task<IssueModel> GrpcIssuesApi::getIssue(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("IssuesService.GetIssue"),
                                  idRequest<zenmor::GetIssueRequest>(id),
                                  &zenmor::IssuesServiceClient::getIssue, options, issueOf);
}

// Creates an issue with its log and any attachments in one request, and returns the issue from the
// reply.
QCoro::Task<IssueModel> GrpcIssuesApi::createIssue(QString token, QByteArray logBytes, QString description,
                                                   QString logFilename, QList<IssueAttachment> attachments,
                                                   QString summary, std::optional<QString> workspaceId) {
  // Uses the file options without looking at the attachments, because the log contents travel in
  // this request even when the list is empty.
  const GrpcCallOptions options = _grpc().bearerFile(token);
  zenmor::CreateIssueRequest request;
  request.set_workspace_id(utf8(workspaceId.value_or(QString())));
  request.set_summary(utf8(summary));
  request.set_description(utf8(description));
  request.set_filename(utf8(logFilename));
  // The log goes in the request's own filename and data fields, apart from the attachments in
  // files. Passing the size keeps zero bytes, which a packed log may well contain.
  request.set_data(logBytes.constData(), static_cast<std::size_t>(logBytes.size()));
  addFiles(attachments, request.mutable_files());
  co_return co_await _grpc().call(QStringLiteral("IssuesService.CreateIssue"), std::move(request),
                                  &zenmor::IssuesServiceClient::createIssue, options, issueOf);
}

// Returns the issue, not the new comment: the reply is an IssueResponse, converted by issueOf as
// in getIssue.
QCoro::Task<IssueModel> GrpcIssuesApi::createIssueComment(QString token, QString body,
                                                          QList<IssueAttachment> attachments, QString id) {
  const GrpcCallOptions options = optionsFor(_grpc(), token, attachments);
  zenmor::CreateIssueCommentRequest request;
  request.set_id(utf8(id));
  request.set_body(utf8(body));
  addFiles(attachments, request.mutable_files());
  co_return co_await _grpc().call(QStringLiteral("IssuesService.CreateIssueComment"), std::move(request),
                                  &zenmor::IssuesServiceClient::createIssueComment, options, issueOf);
}

// Sends one body and one set of attachments for all the ids, so the files are uploaded once rather
// than once per issue.
QCoro::Task<CreateIssueCommentsBatchResult> GrpcIssuesApi::createIssueCommentsBatch(
    QString token, QString body, QList<IssueAttachment> attachments, QStringList ids) {
  const GrpcCallOptions options = optionsFor(_grpc(), token, attachments);
  zenmor::CreateIssueCommentsBatchRequest request;
  addTexts(ids, request.mutable_ids());
  request.set_body(utf8(body));
  addFiles(attachments, request.mutable_files());
  auto convert = [](const zenmor::CreateIssueCommentsBatchResponse& reply) {
    // The field with the handled issues has a different name in each kind of batch reply
    // (commented, resolved, deleted). It is therefore picked here, and the whole reply goes along
    // for checkedBatchOf to read the rest.
    return checkedBatchOf<CreateIssueCommentsBatchResult>(reply.commented(), reply);
  };
  auto call = _grpc().call(QStringLiteral("IssuesService.CreateIssueCommentsBatch"), std::move(request),
                           &zenmor::IssuesServiceClient::createIssueCommentsBatch, options, convert);
  co_return co_await std::move(call);
}

// Asks for the comments of one issue that follow the given position. The value of after is
// forwarded untouched, with no check or default here.
QCoro::Task<IssueCommentPollDto> GrpcIssuesApi::pollIssueComments(QString token, QString after, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::PollIssueCommentsRequest request;
  request.set_id(utf8(id));
  request.set_after(utf8(after));
  auto convert = [](const zenmor::PollIssueCommentsResponse& reply) {
    return IssueCommentPollDto::fromProto(reply);
  };
  // The poll names no count: its answer keeps the newest comments a poll brings, the last it lists.
  const asked_rows::Bounds newest{.top = kIssuePollNewComments, .newest = true};
  // The extra last argument limits the rows of the answer. The other calls in this file leave it
  // out.
  auto call = _grpc().call(QStringLiteral("IssuesService.PollIssueComments"), std::move(request),
                           &zenmor::IssuesServiceClient::pollIssueComments, options, convert, newest);
  co_return co_await std::move(call);
}

// The comment's id comes before the issue's id in the signature, while the request's plain id
// field takes the issue's. Swapping the two would compile, as both are QString.
QCoro::Task<> GrpcIssuesApi::deleteIssueComment(QString token, QString commentId, QString issueId) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DeleteIssueCommentRequest request;
  request.set_id(utf8(issueId));
  request.set_comment_id(utf8(commentId));
  co_await _grpc().call(QStringLiteral("IssuesService.DeleteIssueComment"), std::move(request),
                        &zenmor::IssuesServiceClient::deleteIssueComment, options, Drop());
}

// The note is optional and is sent as empty text when absent. The reply is dropped, so a caller
// that needs the issue's new state has to fetch it again.
QCoro::Task<> GrpcIssuesApi::resolveIssue(QString token, QList<IssueAttachment> attachments, QString id,
                                          std::optional<QString> note) {
  const GrpcCallOptions options = optionsFor(_grpc(), token, attachments);
  zenmor::ResolveIssueRequest request;
  request.set_id(utf8(id));
  request.set_note(utf8(note.value_or(QString())));
  addFiles(attachments, request.mutable_files());
  co_await _grpc().call(QStringLiteral("IssuesService.ResolveIssue"), std::move(request),
                        &zenmor::IssuesServiceClient::resolveIssue, options, Drop());
}

// Applies the same note and attachments to all the ids in one request. The options depend only on
// the attachments, so a long list of ids without files still gets the normal deadline.
QCoro::Task<ResolveIssuesBatchResult> GrpcIssuesApi::resolveIssuesBatch(QString token,
                                                                        QList<IssueAttachment> attachments,
                                                                        QStringList ids,
                                                                        std::optional<QString> note) {
  const GrpcCallOptions options = optionsFor(_grpc(), token, attachments);
  zenmor::ResolveIssuesBatchRequest request;
  addTexts(ids, request.mutable_ids());
  request.set_note(utf8(note.value_or(QString())));
  addFiles(attachments, request.mutable_files());
  auto convert = [](const zenmor::ResolveIssuesBatchResponse& reply) {
    return checkedBatchOf<ResolveIssuesBatchResult>(reply.resolved(), reply);
  };
  auto call = _grpc().call(QStringLiteral("IssuesService.ResolveIssuesBatch"), std::move(request),
                           &zenmor::IssuesServiceClient::resolveIssuesBatch, options, convert);
  co_return co_await std::move(call);
}

// The request is a GetIssueRequest, a message also used by getIssue, deleteIssue and
// downloadIssueLog. The stub method alone selects the operation: with deleteIssue's method here
// the code would still compile, and it would delete the issue instead of its resolution.
QCoro::Task<> GrpcIssuesApi::deleteIssueResolution(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("IssuesService.DeleteIssueResolution"),
                        idRequest<zenmor::GetIssueRequest>(id),
                        &zenmor::IssuesServiceClient::deleteIssueResolution, options, Drop());
}

// Shares its result type with deleteIssuesBatch, although what is deleted here is the resolutions
// and not the issues. The reply messages differ, so each has its own converter.
QCoro::Task<DeleteIssuesBatchResult> GrpcIssuesApi::deleteIssueResolutionsBatch(QString token,
                                                                                QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::DeleteIssueResolutionsBatchResponse& reply) {
    return checkedBatchOf<DeleteIssuesBatchResult>(reply.deleted(), reply);
  };
  auto call = _grpc().call(QStringLiteral("IssuesService.DeleteIssueResolutionsBatch"),
                           idsRequest<zenmor::DeleteIssueResolutionsBatchRequest>(ids),
                           &zenmor::IssuesServiceClient::deleteIssueResolutionsBatch, options, convert);
  co_return co_await std::move(call);
}

// A missing reason is sent as empty text, so the server can't tell it from a reason left blank.
QCoro::Task<> GrpcIssuesApi::withdrawIssue(QString token, QString id, std::optional<QString> reason) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::WithdrawIssueRequest request;
  request.set_id(utf8(id));
  request.set_reason(utf8(reason.value_or(QString())));
  co_await _grpc().call(QStringLiteral("IssuesService.WithdrawIssue"), std::move(request),
                        &zenmor::IssuesServiceClient::withdrawIssue, options, Drop());
}

// Has the same request type and dropped reply as deleteIssueResolution; only the stub method sets
// them apart.
QCoro::Task<> GrpcIssuesApi::deleteIssue(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_await _grpc().call(QStringLiteral("IssuesService.DeleteIssue"), idRequest<zenmor::GetIssueRequest>(id),
                        &zenmor::IssuesServiceClient::deleteIssue, options, Drop());
}

// Unlike the comment and resolve batches, this one carries nothing but ids, so idsRequest builds
// the whole message and the normal bearer options are enough.
QCoro::Task<DeleteIssuesBatchResult> GrpcIssuesApi::deleteIssuesBatch(QString token, QStringList ids) {
  const GrpcCallOptions options = _grpc().bearer(token);
  auto convert = [](const zenmor::DeleteIssuesBatchResponse& reply) {
    return checkedBatchOf<DeleteIssuesBatchResult>(reply.deleted(), reply);
  };
  auto call = _grpc().call(QStringLiteral("IssuesService.DeleteIssuesBatch"),
                           idsRequest<zenmor::DeleteIssuesBatchRequest>(ids),
                           &zenmor::IssuesServiceClient::deleteIssuesBatch, options, convert);
  co_return co_await std::move(call);
}

// A file is addressed by its issue and its own id together. The file's id comes first in the
// signature, so take care with the order of the two QString arguments.
QCoro::Task<IssueLogFileDto> GrpcIssuesApi::downloadIssueFile(QString token, QString fileId,
                                                              QString issueId) {
  const GrpcCallOptions options = _grpc().bearerFile(token);
  zenmor::DownloadIssueFileRequest request;
  request.set_issue_id(utf8(issueId));
  request.set_file_id(utf8(fileId));
  auto convert = [](const zenmor::IssueFileContentResponse& reply) {
    // An attachment can be of any kind, so the fallbacks are neutral: a reply with data but blank
    // name and type becomes "file" with the generic binary type. Empty data throws from inside
    // this converter.
    return downloadedFile(reply, QStringLiteral("issues.file_download.failed"), QStringLiteral("file"),
                          QStringLiteral("application/octet-stream"));
  };
  auto call = _grpc().call(QStringLiteral("IssuesService.DownloadIssueFile"), std::move(request),
                           &zenmor::IssuesServiceClient::downloadIssueFile, options, convert);
  co_return co_await std::move(call);
}

// Needs only the issue's id, since the log belongs to the issue itself and has no file id of its
// own.
QCoro::Task<IssueLogFileDto> GrpcIssuesApi::downloadIssueLog(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearerFile(token);
  auto convert = [](const zenmor::IssueLogContentResponse& reply) {
    // The fallbacks describe a zip archive. A reply with data, the name "  " and no type becomes
    // "logs.zip" with "application/zip"; a reply that names itself "run.zip" keeps that name. The
    // failure key differs from downloadIssueFile's, so the two errors can be told apart.
    return downloadedFile(reply, QStringLiteral("issues.download.failed"), QStringLiteral("logs.zip"),
                          QStringLiteral("application/zip"));
  };
  auto call =
      _grpc().call(QStringLiteral("IssuesService.DownloadIssueLog"), idRequest<zenmor::GetIssueRequest>(id),
                   &zenmor::IssuesServiceClient::downloadIssueLog, options, convert);
  co_return co_await std::move(call);
}
