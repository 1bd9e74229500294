/*
 * Carries documents and their links from protocol messages into plain models, and from there into
 * JSON or domain entities. A single-document reply enters through fromProtoResponse, which joins
 * the document with the links that travel beside it. The JSON form covers all model fields, while
 * the link and content entities receive fewer. The functions only convert values and keep no state
 * between calls.
 */
#include "data/models/document_models.h"

#include "api/pb/documents.pb.h"
#include "data/models/model_json.h"
#include "data/models/model_rules.h"

DocumentLinkModel DocumentLinkModel::fromProto(const zenmor::DocumentLinkMessage& message) {
  return DocumentLinkModel{
      .entityType = textOf(message.entity_type()),
      .entityId = textOf(message.entity_id()),
      .createdBy = textOf(message.created_by()),
      .createdAt = tsToDate(message.created_at()),
  };
}

nlohmann::ordered_json DocumentLinkModel::toJson() const {
  return JsonObjectWriter()
      .text("entity_type", entityType)
      .text("entity_id", entityId)
      .text("created_by", createdBy)
      .date("created_at", createdAt)
      .take();
}

// createdBy and createdAt stay behind: they can be read from the model or its JSON, but not from
// the entity.
DocumentLink DocumentLinkModel::toDomain() const {
  return DocumentLink{.entityType = entityType, .entityId = entityId};
}

// An unset note and an empty one stay distinct: has_note false gives absent, and toJson then omits
// the key, while a note sent as "" is written as "".
DocumentModel DocumentModel::fromProto(const zenmor::DocumentMessage& message) {
  return DocumentModel{
      .id = textOf(message.id()),
      .workspaceId = textOf(message.workspace_id()),
      .filename = textOf(message.filename()),
      .contentType = textOf(message.content_type()),
      .size = message.size(),
      .sha256 = textOf(message.sha256()),
      .note = presentText(message.has_note(), message.note()),
      .uploadedBy = textOf(message.uploaded_by()),
      .createdAt = tsToDate(message.created_at()),
      .links = {},
  };
}

DocumentModel DocumentModel::fromProto(
    const zenmor::DocumentMessage& message,
    const google::protobuf::RepeatedPtrField<zenmor::DocumentLinkMessage>& links) {
  DocumentModel model = fromProto(message);
  model.links = listOf<DocumentLinkModel>(links);
  return model;
}

DocumentModel DocumentModel::fromProtoResponse(const zenmor::DocumentResponse& response) {
  return fromProto(response.document(), response.links());
}

// Without links the "links" key is still written, as an empty array; an absent createdAt leaves
// its key out.
nlohmann::ordered_json DocumentModel::toJson() const {
  return JsonObjectWriter()
      .text("id", id)
      .text("workspace_id", workspaceId)
      .text("filename", filename)
      .text("content_type", contentType)
      .integer("size", size)
      .text("sha256", sha256)
      .text("note", note)
      .text("uploaded_by", uploadedBy)
      .date("created_at", createdAt)
      .models("links", links)
      .take();
}

Document DocumentModel::toDomain() const {
  return Document{
      .id = id,
      .workspaceId = workspaceId,
      .filename = filename,
      .contentType = contentType,
      .size = size,
      .sha256 = sha256,
      .note = note,
      .uploadedBy = uploadedBy,
      .createdAt = createdAt,
      .links = toDomainList(links),
  };
}

// Only the bytes go on, so a caller that needs the filename or content type takes them from the
// model in document.
DocumentContent DocumentContentDto::toDomain() const {
  return DocumentContent{.data = data};
}
