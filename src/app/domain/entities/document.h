#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/micro_date_time.h"

// The entity a document is attached to.
struct DocumentLink {
  QString entityType;
  QString entityId;
};

// An uploaded document. Its links are known only when the document was fetched by itself; documents
// that travel inside journal entries, supply plans and substitutions carry none.
struct Document {
  QString id;
  QString workspaceId;
  QString filename;
  QString contentType;
  qint64 size = 0;  // bytes
  QString sha256;
  std::optional<QString> note;
  QString uploadedBy;
  std::optional<MicroDateTime> createdAt;
  QList<DocumentLink> links;
};

// A downloaded document's bytes.
struct DocumentContent {
  QByteArray data;
};
