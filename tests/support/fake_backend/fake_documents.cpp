/*
 * Keeps uploaded documents and their entity links in memory and answers the documents service's
 * calls from them. Tests and other areas reach the same vector: the public methods take the
 * state's lock themselves, while the ones ending in Locked expect it to be held already. Whatever
 * stores a document goes through _add, which moves the area's clock, gives the id and makes the
 * first link. Replies are built from the stored record by write, and documentReply adds the links
 * to it.
 */
#include "fake_backend/fake_documents.h"

#include <QCryptographicHash>

#include <algorithm>

#include "api/pb/common.pb.h"
#include "api/pb/documents.pb.h"
#include "fake_backend/fake_call.h"
#include "fake_backend/fake_helpers.h"
#include "fake_backend/fake_service_state.h"

namespace test {
namespace {

const std::string documentsPrefix = "/zenmor.DocumentsService/";

// Goes by the text after the last dot, so "act.2.pdf" is application/pdf, while a name without a
// dot falls through to application/octet-stream.
std::string contentTypeOf(const std::string& filename) {
  const auto dot = filename.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : filename.substr(dot + 1);
  if (extension == "pdf") return "application/pdf";
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "txt") return "text/plain";
  if (extension == "xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  return "application/octet-stream";
}

}  // namespace

// Fills the message from the record and leaves the links out, so a caller that needs them adds
// them itself, as documentReply does.
void FakeDocuments::write(const Document& document, zenmor::DocumentMessage* out) {
  out->set_id(document.id);
  out->set_workspace_id(document.workspaceId);
  out->set_filename(document.filename);
  out->set_content_type(document.contentType);
  out->set_size(static_cast<int64_t>(document.data.size()));
  // Size and hash are worked out from the stored bytes on each call, so they can't drift from what
  // Download returns.
  out->set_sha256(
      QCryptographicHash::hash(QByteArray::fromStdString(document.data), QCryptographicHash::Sha256)
          .toHex()
          .toStdString());
  // A document without a note leaves the field unset.
  if (!document.note.empty()) out->set_note(document.note);
  out->set_uploaded_by(document.uploadedBy);
  out->mutable_created_at()->set_seconds(document.createdAt);
}

namespace {

FakeReply documentReply(const FakeDocuments::Document& document) {
  zenmor::DocumentResponse response;
  FakeDocuments::write(document, response.mutable_document());
  for (const FakeDocuments::Link& link : document.links) {
    zenmor::DocumentLinkMessage* out = response.add_links();
    out->set_entity_type(link.entityType);
    out->set_entity_id(link.entityId);
    out->set_created_by(link.createdBy);
    out->mutable_created_at()->set_seconds(link.createdAt);
  }
  return FakeReply::message(response);
}

FakeReply documentNotFound() {
  return fakeNotFound("Document not found", "Документ не найден");
}

}  // namespace

// Needs the state's lock. The reference it returns leads into _documents and holds only until that
// vector next changes, so callers take the id or build their reply at once.
FakeDocuments::Document& FakeDocuments::_add(Document document, const std::string& entityType,
                                             const std::string& entityId, int64_t at) {
  // The clock moves before it is read below. With no time given, the first document is dated
  // 1767225660, 60 seconds after the starting value, and the next one 60 seconds later.
  fakeClockAt(_clock, at, 60);
  document.id = FakeModel::newId();
  document.contentType = contentTypeOf(document.filename);
  document.createdAt = _clock;
  // Both halves of the entity are needed for a link; with only a type or only an id the document
  // is stored unlinked. The link takes the uploader and time of the document itself.
  if (!entityType.empty() && !entityId.empty())
    document.links.push_back({entityType, entityId, document.uploadedBy, _clock});
  _documents.push_back(std::move(document));
  return _documents.back();
}

std::string FakeDocuments::addDocument(const std::string& filename, const std::string& data,
                                       const std::string& entityType, const std::string& entityId,
                                       const std::string& workspaceId, const std::string& uploadedBy,
                                       int64_t createdAt) {
  return state.locked([&](FakeModel&) {
    Document document;
    document.filename = filename;
    document.data = data;
    document.workspaceId = workspaceId;
    document.uploadedBy = uploadedBy;
    // The id is copied out while the lock is still held.
    return _add(std::move(document), entityType, entityId, createdAt).id;
  });
}

void FakeDocuments::linkDocument(const std::string& id, const std::string& entityType,
                                 const std::string& entityId) {
  // The link is dated by the clock as it stands, without moving it, and credited to the document's
  // uploader. An id that isn't stored changes nothing.
  state.locked([&](FakeModel&) {
    for (Document& document : _documents)
      if (document.id == id) document.links.push_back({entityType, entityId, document.uploadedBy, _clock});
  });
}

std::vector<FakeDocuments::Document> FakeDocuments::linked(const std::string& entityType,
                                                           const std::string& entityId) {
  return state.locked([&](FakeModel&) {
    std::vector<Document> copies;
    // Copies are made under the lock, so the caller may keep them after the store has changed.
    for (const Document* document : linkedLocked(entityType, entityId)) copies.push_back(*document);
    return copies;
  });
}

std::vector<const FakeDocuments::Document*> FakeDocuments::linkedLocked(const std::string& entityType,
                                                                        const std::string& entityId) const {
  // The pointers lead into _documents: use them before the lock is released and before a document
  // is added or deleted.
  std::vector<const Document*> linked;
  for (const Document& document : _documents) {
    if (std::any_of(document.links.begin(), document.links.end(), [&](const Link& link) {
          return link.entityType == entityType && link.entityId == entityId;
        }))
      linked.push_back(&document);
  }
  return linked;
}

void FakeDocuments::linkLocked(const std::vector<std::string>& ids, const std::string& entityType,
                               const std::string& entityId, const std::string& createdBy) {
  // Walking the documents rather than the ids makes an id named twice count once and passes over
  // ids that aren't stored.
  for (Document& document : _documents) {
    if (std::find(ids.begin(), ids.end(), document.id) == ids.end()) continue;
    // An existing link to the same entity is kept with its first author and time, so repeating the
    // operation doesn't alter it.
    const bool linked = std::any_of(document.links.begin(), document.links.end(), [&](const Link& link) {
      return link.entityType == entityType && link.entityId == entityId;
    });
    if (!linked) document.links.push_back({entityType, entityId, createdBy, _clock});
  }
}

std::optional<FakeDocuments::Document> FakeDocuments::document(const std::string& id) {
  // The return type is spelled out because the two returns, a document and nullopt, differ in
  // type.
  return state.locked([&](FakeModel&) -> std::optional<Document> {
    for (const Document& document : _documents)
      if (document.id == id) return document;
    return std::nullopt;
  });
}

std::optional<FakeReply> FakeDocuments::answer(const FakeCall& call, const FakeCaller* caller) {
  // A search from position 0 only tests whether the path starts with the prefix. Calls without a
  // caller and calls to other services get no answer here.
  if (!caller || call.path.rfind(documentsPrefix, 0) != 0) return std::nullopt;
  const std::string method = call.path.substr(documentsPrefix.size());
  return state.locked([&](FakeModel&) -> std::optional<FakeReply> {
    // Yields an iterator into _documents, or end() for an unknown id, which each user below checks
    // before reading through it.
    const auto find = [&](const std::string& id) {
      return std::find_if(_documents.begin(), _documents.end(),
                          [&](const Document& document) { return document.id == id; });
    };

    if (method == "Upload") {
      const auto& request = call.requestAs<zenmor::UploadDocumentRequest>();
      Document document;
      document.filename = request.filename();
      document.data = request.data();
      document.note = request.note();
      // Workspace and uploader come from the caller, not from the request.
      document.workspaceId = caller->workspaceId;
      document.uploadedBy = caller->userId;
      return documentReply(_add(std::move(document), request.entity_type(), request.entity_id()));
    }
    if (method == "ListByEntity") {
      const auto& request = call.requestAs<zenmor::ListDocumentsByEntityRequest>();
      zenmor::ListDocumentsResponse response;
      for (const Document* document : linkedLocked(request.entity_type(), request.entity_id()))
        write(*document, response.add_documents());
      return FakeReply::message(response);
    }
    // Both methods take the same request type and share the lookup; Get answers with the links,
    // Download with the bytes.
    if (method == "Get" || method == "Download") {
      const auto it = find(call.requestAs<zenmor::GetDocumentRequest>().id());
      if (it == _documents.end()) return documentNotFound();
      if (method == "Get") return documentReply(*it);
      zenmor::DocumentContentResponse response;
      write(*it, response.mutable_document());
      response.set_data(it->data);
      return FakeReply::message(response);
    }
    if (method == "UpdateFilename") {
      const auto& request = call.requestAs<zenmor::UpdateDocumentFilenameRequest>();
      const auto it = find(request.id());
      if (it == _documents.end()) return documentNotFound();
      // Only the name changes: the content type stays as it was derived at upload.
      it->filename = request.filename();
      return documentReply(*it);
    }
    if (method == "Unlink") {
      const auto& request = call.requestAs<zenmor::DocumentLinkRequest>();
      const auto it = find(request.id());
      if (it == _documents.end()) return documentNotFound();
      // Removes just the links to this entity; the document and its other links stay. A link that
      // isn't there is no error, and the answer is the same.
      std::erase_if(it->links, [&](const Link& link) {
        return link.entityType == request.entity_type() && link.entityId == request.entity_id();
      });
      return fakeMessageReply("Document unlinked");
    }
    if (method == "Delete") {
      const auto it = find(call.requestAs<zenmor::DeleteDocumentRequest>().id());
      if (it == _documents.end()) return documentNotFound();
      // The links are stored inside the document, so they go with it, and linkedLocked stops
      // finding it for any entity.
      _documents.erase(it);
      return fakeMessageReply("Document deleted");
    }
    return std::nullopt;
  });
}

}  // namespace test
