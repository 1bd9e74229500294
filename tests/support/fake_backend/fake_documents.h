#pragma once

#include "fake_backend/fake_area.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zenmor {
class DocumentMessage;
}  // namespace zenmor

namespace test {

// DocumentsService: a store of documents, each with its bytes and its links to entities. Upload keeps
// the bytes (with their SHA-256) and links the document to the request's entity when one is named;
// Download gives the bytes back; Get, Upload and UpdateFilename answer with the links, ListByEntity the
// entity's documents in upload order without them; Unlink removes one link, Delete the document. An
// unknown id is answered NOT_FOUND. A document belongs to the workspace of the caller's token (none for
// a user token). The one store of documents: the areas whose answers carry an entity's documents (a
// journal entry, a supply-plan position, a substitution) answer with what is linked to it here, and the
// documents an operation names are linked here to what it makes.
class FakeDocuments : public FakeArea {
 public:
  using FakeArea::FakeArea;
  std::optional<FakeReply> answer(const FakeCall& call, const FakeCaller* caller) override;

  struct Link {
    std::string entityType;
    std::string entityId;
    std::string createdBy;
    int64_t createdAt = 0;
  };
  struct Document {
    std::string id;
    std::string workspaceId;
    std::string filename;
    std::string contentType;
    std::string data;
    std::string note;
    std::string uploadedBy;
    int64_t createdAt = 0;  // seconds since the epoch
    std::vector<Link> links;
  };

  // A document as Upload keeps it, linked to the entity when one is named; yields its id. `createdAt`
  // (seconds since the epoch) dates a document of seeded history; 0 dates it by the area's clock.
  std::string addDocument(const std::string& filename, const std::string& data,
                          const std::string& entityType = {}, const std::string& entityId = {},
                          const std::string& workspaceId = {}, const std::string& uploadedBy = {},
                          int64_t createdAt = 0);
  // Links a stored document to one more entity, as an upload for that entity would.
  void linkDocument(const std::string& id, const std::string& entityType, const std::string& entityId);
  // The stored document; none when there is no such document.
  std::optional<Document> document(const std::string& id);
  // The documents linked to the entity, in upload order.
  std::vector<Document> linked(const std::string& entityType, const std::string& entityId);

  // Only under the state's lock, for the areas that answer with an entity's documents: the documents
  // linked to the entity, in upload order; links of each of the named documents that is stored to the
  // entity (an id named twice, or a link there already, links once).
  std::vector<const Document*> linkedLocked(const std::string& entityType, const std::string& entityId) const;
  void linkLocked(const std::vector<std::string>& ids, const std::string& entityType,
                  const std::string& entityId, const std::string& createdBy);
  // A document as the service's messages carry it, without its links.
  static void write(const Document& document, zenmor::DocumentMessage* out);

 private:
  Document& _add(Document document, const std::string& entityType, const std::string& entityId,
                 int64_t at = 0);

  std::vector<Document> _documents;  // in upload order, under the state's lock
  int64_t _clock = 1767225600;       // 2026-01-01
};

}  // namespace test
