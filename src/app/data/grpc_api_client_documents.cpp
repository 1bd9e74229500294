// GrpcApiClient: DocumentsService. The upload and the download carry file contents and get the 180 s
// deadline of file transfers.
#include "data/grpc_api_client_documents.h"
#include "api/pb/documents.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/document_models.h"

using namespace grpc_api_detail;

namespace {

// Converter shared by the get, upload and rename calls, whose replies are all a DocumentResponse.
// It hands over the whole reply, whereas the download passes only the nested document to
// fromProto.
DocumentModel documentOf(const zenmor::DocumentResponse& reply) {
  return DocumentModel::fromProtoResponse(reply);
}

}  // namespace

// Lists the documents linked to one entity. The parameters are taken by value, so the coroutine
// frame owns them while the call is suspended and the caller's strings may go away. The id comes
// before the type here; both are QString, so a swapped pair would still compile.
QCoro::Task<QList<Document>> GrpcDocumentsApi::listDocumentsByEntity(QString token, QString entityId,
                                                                     QString entityType) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::ListDocumentsByEntityRequest request;
  request.set_entity_type(utf8(entityType));
  request.set_entity_id(utf8(entityId));
  auto convert = [](const zenmor::ListDocumentsResponse& reply) {
    return entityListOf<DocumentModel>(reply.documents());
  };
  auto call = _grpc().call(QStringLiteral("DocumentsService.ListByEntity"), std::move(request),
                           &zenmor::DocumentsServiceClient::listByEntity, options, convert);
  co_return co_await std::move(call);
}

QCoro::Task<DocumentModel> GrpcDocumentsApi::getDocument(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("DocumentsService.Get"),
                                  idRequest<zenmor::GetDocumentRequest>(id),
                                  &zenmor::DocumentsServiceClient::get, options, documentOf);
}

// Fetches the metadata and the contents in a single reply, so the caller needs no separate
// getDocument call.
QCoro::Task<DocumentContentDto> GrpcDocumentsApi::downloadDocument(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearerFile(token);
  auto convert = [](const zenmor::DocumentContentResponse& reply) {
    // fromStdString copies by length, so zero bytes inside the file survive. A reply without data
    // gives an empty QByteArray here, not an exception.
    return DocumentContentDto{DocumentModel::fromProto(reply.document()),
                              QByteArray::fromStdString(reply.data())};
  };
  auto call =
      _grpc().call(QStringLiteral("DocumentsService.Download"), idRequest<zenmor::GetDocumentRequest>(id),
                   &zenmor::DocumentsServiceClient::download, options, convert);
  co_return co_await std::move(call);
}

// Sends the whole file in one request and returns the document the server answers with. The link
// to an entity and the note are both optional.
QCoro::Task<DocumentModel> GrpcDocumentsApi::uploadDocument(QString token, QByteArray bytes,
                                                            std::optional<QString> entityId,
                                                            std::optional<QString> entityType,
                                                            QString filename, std::optional<QString> note) {
  const GrpcCallOptions options = _grpc().bearerFile(token);
  zenmor::UploadDocumentRequest request;
  request.set_filename(utf8(filename));
  // The explicit length matters: file contents may hold zero bytes, and a bare pointer would be
  // read as text ending at the first one. The four bytes 50 4B 00 01 are stored as four, not two.
  request.set_data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // An upload without an entity sends empty type and id, so on the wire an absent value and an
  // empty one look the same. The note differs: its setter is skipped when there is no note.
  request.set_entity_type(utf8(entityType.value_or(QString())));
  request.set_entity_id(utf8(entityId.value_or(QString())));
  if (note) request.set_note(utf8(*note));
  co_return co_await _grpc().call(QStringLiteral("DocumentsService.Upload"), std::move(request),
                                  &zenmor::DocumentsServiceClient::upload, options, documentOf);
}

// The new name comes before the id in the parameter list. Both are QString, so the compiler won't
// catch swapped arguments.
QCoro::Task<DocumentModel> GrpcDocumentsApi::updateDocumentFilename(QString token, QString filename,
                                                                    QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::UpdateDocumentFilenameRequest request;
  request.set_id(utf8(id));
  request.set_filename(utf8(filename));
  co_return co_await _grpc().call(QStringLiteral("DocumentsService.UpdateFilename"), std::move(request),
                                  &zenmor::DocumentsServiceClient::updateFilename, options, documentOf);
}

// The link is named by three values together: the document's id plus the entity's type and id.
// Drop() discards the reply, so the caller learns of success only by the task finishing without an
// exception.
QCoro::Task<> GrpcDocumentsApi::unlinkDocument(QString token, QString entityId, QString entityType,
                                               QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  zenmor::DocumentLinkRequest request;
  request.set_id(utf8(id));
  request.set_entity_type(utf8(entityType));
  request.set_entity_id(utf8(entityId));
  co_await _grpc().call(QStringLiteral("DocumentsService.Unlink"), std::move(request),
                        &zenmor::DocumentsServiceClient::unlink, options, Drop());
}

// Unlike the unlink, this returns a text to the caller, taken from the reply by messageOf. The
// stub method is delete_ because delete is a C++ keyword.
QCoro::Task<QString> GrpcDocumentsApi::deleteDocument(QString token, QString id) {
  const GrpcCallOptions options = _grpc().bearer(token);
  co_return co_await _grpc().call(QStringLiteral("DocumentsService.Delete"),
                                  idRequest<zenmor::DeleteDocumentRequest>(id),
                                  &zenmor::DocumentsServiceClient::delete_, options, GrpcApiCalls::messageOf);
}
