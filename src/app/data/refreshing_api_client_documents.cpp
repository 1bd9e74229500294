// RefreshingApiClient: DocumentsService. Documents belong to a workspace: while one is held its token is
// sent, else the user's.
#include "data/refreshing_api_client_documents.h"
#include "data/models/document_models.h"
#include "data/refreshing_api_client_modes.h"

// The caller's token is left unnamed because it is dropped: active() picks one itself. A user
// access token must exist even while a workspace token is held, or the call fails before sending.
QCoro::Task<QList<Document>> RefreshingDocumentsApi::listDocumentsByEntity(QString, QString entityId,
                                                                           QString entityType) {
  return active(&Api::listDocumentsByEntity, std::move(entityId), std::move(entityType));
}

QCoro::Task<DocumentModel> RefreshingDocumentsApi::getDocument(QString, QString id) {
  return active(&Api::getDocument, std::move(id));
}

QCoro::Task<DocumentContentDto> RefreshingDocumentsApi::downloadDocument(QString, QString id) {
  return active(&Api::downloadDocument, std::move(id));
}

// The stored arguments outlive the first try, because a refused token means the whole upload is
// sent again. QByteArray shares its buffer, so the copy made for each try is cheap.
QCoro::Task<DocumentModel> RefreshingDocumentsApi::uploadDocument(QString, QByteArray bytes,
                                                                  std::optional<QString> entityId,
                                                                  std::optional<QString> entityType,
                                                                  QString filename,
                                                                  std::optional<QString> note) {
  return active(&Api::uploadDocument, std::move(bytes), std::move(entityId), std::move(entityType),
                std::move(filename), std::move(note));
}

QCoro::Task<DocumentModel> RefreshingDocumentsApi::updateDocumentFilename(QString, QString filename,
                                                                          QString id) {
  return active(&Api::updateDocumentFilename, std::move(filename), std::move(id));
}

// The document's id comes last, after the entity pair. All three are QString, so a wrong order
// would still compile.
QCoro::Task<> RefreshingDocumentsApi::unlinkDocument(QString, QString entityId, QString entityType,
                                                     QString id) {
  return active(&Api::unlinkDocument, std::move(entityId), std::move(entityType), std::move(id));
}

// Sent a second time only if the first failure was a refused token or a lost workspace context.
QCoro::Task<QString> RefreshingDocumentsApi::deleteDocument(QString, QString id) {
  return active(&Api::deleteDocument, std::move(id));
}
