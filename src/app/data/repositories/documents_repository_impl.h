/*
 * Declares the documents repository, whose operations are awaited as QCoro tasks. Entity links are
 * named by an entity id together with an entity type.
 */
#pragma once

#include <memory>

#include "domain/repositories/documents_repository.h"

class DocumentsApiClient;

// Documents through the authorised client, which sends the workspace token while one is held, else the
// user's.
class DocumentsRepositoryImpl : public DocumentsRepository {
 public:
  explicit DocumentsRepositoryImpl(std::shared_ptr<DocumentsApiClient> client);

  QCoro::Task<QList<Document>> listByEntity(QString entityId, QString entityType) override;
  QCoro::Task<Document> getDocument(QString id) override;
  QCoro::Task<DocumentContent> download(QString id) override;
  // The whole file is held in memory. Fails with an ApiException of status 413 when it exceeds the
  // upload limit, without calling the client.
  QCoro::Task<Document> upload(QByteArray bytes, std::optional<QString> entityId,
                               std::optional<QString> entityType, QString filename,
                               std::optional<QString> note) override;
  QCoro::Task<Document> updateFilename(QString filename, QString id) override;
  QCoro::Task<> unlink(QString entityId, QString entityType, QString id) override;
  QCoro::Task<QString> deleteDocument(QString id) override;

 private:
  std::shared_ptr<DocumentsApiClient> _client;
};
