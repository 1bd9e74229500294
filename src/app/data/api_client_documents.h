#pragma once

// DocumentsService: uploaded documents and their links to the entities of a workspace (stock
// operations, journal entries, supply plans, substitutions). Every operation runs with the workspace
// token while one is held, else with the user's.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct Document;
struct DocumentContentDto;
struct DocumentModel;

class DocumentsApiClient {
 public:
  virtual ~DocumentsApiClient() = default;
  // Every document of the entity, without links.
  virtual QCoro::Task<QList<Document>> listDocumentsByEntity(QString token, QString entityId,
                                                             QString entityType) = 0;
  // The document with its links.
  virtual QCoro::Task<DocumentModel> getDocument(QString token, QString id) = 0;
  virtual QCoro::Task<DocumentContentDto> downloadDocument(QString token, QString id) = 0;
  // The entity is sent as empty texts when none is given; the note only when given.
  virtual QCoro::Task<DocumentModel> uploadDocument(QString token, QByteArray bytes,
                                                    std::optional<QString> entityId,
                                                    std::optional<QString> entityType, QString filename,
                                                    std::optional<QString> note) = 0;
  virtual QCoro::Task<DocumentModel> updateDocumentFilename(QString token, QString filename, QString id) = 0;
  virtual QCoro::Task<> unlinkDocument(QString token, QString entityId, QString entityType, QString id) = 0;
  virtual QCoro::Task<QString> deleteDocument(QString token, QString id) = 0;
};
