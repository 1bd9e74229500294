#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "domain/entities/document.h"

// The documents attached to stock operations, journal entries, supply plans and substitutions.
class DocumentsRepository {
 public:
  virtual ~DocumentsRepository() = default;

  // Every document of the entity, in the service's order, without links.
  virtual QCoro::Task<QList<Document>> listByEntity(QString entityId, QString entityType) = 0;
  // The document with its links.
  virtual QCoro::Task<Document> getDocument(QString id) = 0;
  virtual QCoro::Task<DocumentContent> download(QString id) = 0;
  // At most kDocumentUploadLimit bytes; a larger file fails with HTTP 413 "common.payload_too_large"
  // before anything is sent.
  virtual QCoro::Task<Document> upload(QByteArray bytes, std::optional<QString> entityId,
                                       std::optional<QString> entityType, QString filename,
                                       std::optional<QString> note) = 0;
  virtual QCoro::Task<Document> updateFilename(QString filename, QString id) = 0;
  // Removes the document's link to the entity; the document stays.
  virtual QCoro::Task<> unlink(QString entityId, QString entityType, QString id) = 0;
  // The service's message text.
  virtual QCoro::Task<QString> deleteDocument(QString id) = 0;
};

// The largest document an upload sends: 25 MiB.
inline constexpr qint64 kDocumentUploadLimit = 26'214'400;
