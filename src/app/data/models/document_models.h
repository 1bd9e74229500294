#pragma once

// Transport models of the documents service: a document with its links, and a downloaded document.

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "domain/entities/document.h"
#include "domain/entities/micro_date_time.h"

namespace google::protobuf {
template <typename Element>
class RepeatedPtrField;
}  // namespace google::protobuf

namespace zenmor {
class DocumentMessage;
class DocumentLinkMessage;
class DocumentResponse;
}  // namespace zenmor

struct DocumentLinkModel {
  QString entityType;
  QString entityId;
  QString createdBy;
  std::optional<MicroDateTime> createdAt;

  static DocumentLinkModel fromProto(const zenmor::DocumentLinkMessage& message);
  nlohmann::ordered_json toJson() const;
  DocumentLink toDomain() const;
};

struct DocumentModel {
  QString id;
  QString workspaceId;
  QString filename;
  QString contentType;
  qint64 size = 0;
  QString sha256;
  std::optional<QString> note;
  QString uploadedBy;
  std::optional<MicroDateTime> createdAt;
  QList<DocumentLinkModel> links;

  // A document without links: how documents nested in other records are read.
  static DocumentModel fromProto(const zenmor::DocumentMessage& message);
  static DocumentModel fromProto(
      const zenmor::DocumentMessage& message,
      const google::protobuf::RepeatedPtrField<zenmor::DocumentLinkMessage>& links);
  // The reply of a single-document call: the document with the reply's links.
  static DocumentModel fromProtoResponse(const zenmor::DocumentResponse& response);
  nlohmann::ordered_json toJson() const;
  Document toDomain() const;
};

// A downloaded document; the API client builds it from the reply's document and bytes.
struct DocumentContentDto {
  DocumentModel document;
  QByteArray data;

  DocumentContent toDomain() const;
};
