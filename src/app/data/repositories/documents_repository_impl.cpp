/*
 * Passes document operations to the documents client and converts single documents and file
 * contents to domain types. Upload is the one method with a check of its own, made on the size
 * before the client is called. Client failures are not caught, so they reach the code that awaits
 * the task.
 */
#include "data/repositories/documents_repository_impl.h"

#include "data/api_client_documents.h"
#include "data/api_exception.h"
#include "data/models/document_models.h"
#include "data/models/model_rules.h"

DocumentsRepositoryImpl::DocumentsRepositoryImpl(std::shared_ptr<DocumentsApiClient> client)
    : _client(std::move(client)) {}

QCoro::Task<QList<Document>> DocumentsRepositoryImpl::listByEntity(QString entityId, QString entityType) {
  co_return co_await _client->listDocumentsByEntity(QString(), entityId, entityType);
}

QCoro::Task<Document> DocumentsRepositoryImpl::getDocument(QString id) {
  const DocumentModel document = co_await _client->getDocument(QString(), id);
  co_return document.toDomain();
}

QCoro::Task<DocumentContent> DocumentsRepositoryImpl::download(QString id) {
  const DocumentContentDto content = co_await _client->downloadDocument(QString(), id);
  co_return content.toDomain();
}

QCoro::Task<Document> DocumentsRepositoryImpl::upload(QByteArray bytes, std::optional<QString> entityId,
                                                      std::optional<QString> entityType, QString filename,
                                                      std::optional<QString> note) {
  // The limit is checked on the bytes in memory, before the token is looked at or anything is sent; the
  // failure is the one the call frame gives a payload the service refuses as too large.
  if (bytes.size() > kDocumentUploadLimit) {
    // A file of exactly the limit passes and one byte more is refused. Since this is a coroutine,
    // the exception is stored in the task and reaches the caller at co_await, not at the call
    // itself.
    ApiException tooLarge(413, QString());
    tooLarge.clientKey = QStringLiteral("common.payload_too_large");
    throw tooLarge;
  }
  const DocumentModel document =
      co_await _client->uploadDocument(QString(), bytes, entityId, entityType, filename, note);
  co_return document.toDomain();
}

QCoro::Task<Document> DocumentsRepositoryImpl::updateFilename(QString filename, QString id) {
  const DocumentModel document = co_await _client->updateDocumentFilename(QString(), filename, id);
  co_return document.toDomain();
}

// There is no result value: finishing without an exception is the sign of success. Deleting the
// document is a separate client call.
QCoro::Task<> DocumentsRepositoryImpl::unlink(QString entityId, QString entityType, QString id) {
  co_await _client->unlinkDocument(QString(), entityId, entityType, id);
}

QCoro::Task<QString> DocumentsRepositoryImpl::deleteDocument(QString id) {
  co_return co_await _client->deleteDocument(QString(), id);
}
