/*
 * Lets a caller work with documents through DocumentsApiClient while the token is handled
 * underneath. The token parameter is there to match that interface: the definitions drop it and
 * hand the other arguments to active(). That reads the held tokens, runs the delegate's operation
 * and, if the token is refused, renews it and repeats the operation once. The arguments after the
 * token must keep the interface's order.
 */
#pragma once

#include "data/api_client_documents.h"
#include "data/refreshing_api_client_area.h"

// RefreshingApiClient's DocumentsService operations: the workspace token while one is held, else the
// user's.
class RefreshingDocumentsApi : public virtual DocumentsApiClient, protected RefreshingArea {
 protected:
  // The interface whose operations these wrap.
  using Api = DocumentsApiClient;

 public:
  QCoro::Task<QList<Document>> listDocumentsByEntity(QString token, QString entityId,
                                                     QString entityType) override;
  QCoro::Task<DocumentModel> getDocument(QString token, QString id) override;
  QCoro::Task<DocumentContentDto> downloadDocument(QString token, QString id) override;
  QCoro::Task<DocumentModel> uploadDocument(QString token, QByteArray bytes, std::optional<QString> entityId,
                                            std::optional<QString> entityType, QString filename,
                                            std::optional<QString> note) override;
  QCoro::Task<DocumentModel> updateDocumentFilename(QString token, QString filename, QString id) override;
  QCoro::Task<> unlinkDocument(QString token, QString entityId, QString entityType, QString id) override;
  QCoro::Task<QString> deleteDocument(QString token, QString id) override;
};
