/*
 * Lets callers list, read, download, upload, rename, unlink and delete documents through one
 * shared repository. Each method returns the repository's task as it is, so results and failures
 * reach whoever awaits it without handling here.
 */
#pragma once

#include <memory>

#include "domain/repositories/documents_repository.h"

// Forwards to the documents repository unchanged.
class DocumentsUseCases {
 public:
  explicit DocumentsUseCases(std::shared_ptr<DocumentsRepository> repository)
      : _repository(std::move(repository)) {}

  QCoro::Task<QList<Document>> listByEntity(QString entityId, QString entityType) {
    return _repository->listByEntity(std::move(entityId), std::move(entityType));
  }
  QCoro::Task<Document> getDocument(QString id) { return _repository->getDocument(std::move(id)); }
  QCoro::Task<DocumentContent> download(QString id) { return _repository->download(std::move(id)); }
  // The entity id and entity type are separate optionals, and giving one without the other is not
  // rejected here. The whole content is passed as one in-memory byte array.
  QCoro::Task<Document> upload(QByteArray bytes, std::optional<QString> entityId,
                               std::optional<QString> entityType, QString filename,
                               std::optional<QString> note) {
    return _repository->upload(std::move(bytes), std::move(entityId), std::move(entityType),
                               std::move(filename), std::move(note));
  }
  QCoro::Task<Document> updateFilename(QString filename, QString id) {
    return _repository->updateFilename(std::move(filename), std::move(id));
  }
  // Takes entity id, entity type and document id, all plain strings, so their order matters.
  QCoro::Task<> unlink(QString entityId, QString entityType, QString id) {
    return _repository->unlink(std::move(entityId), std::move(entityType), std::move(id));
  }
  QCoro::Task<QString> deleteDocument(QString id) { return _repository->deleteDocument(std::move(id)); }

 private:
  std::shared_ptr<DocumentsRepository> _repository;
};
