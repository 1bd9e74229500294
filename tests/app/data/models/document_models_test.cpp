/*
 * Checks documents in two forms: the JSON written by the model and the entity it turns into. Two
 * builders fill a message and a response with links, and a table runs the full, link-free and
 * empty variants through both comparisons under each time zone the suite is given. A separate test
 * covers the raw bytes of a document's content.
 */
#include "data/models/document_models.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/documents.pb.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

// Since these types have no operator==, the tests compare entities through rendered JSON. Adding
// the operator stops this file from compiling.
static_assert(!std::equality_comparable<Document>, "entities have no value equality");
static_assert(!std::equality_comparable<DocumentLink>, "entities have no value equality");

zenmor::DocumentMessage fullDocument() {
  zenmor::DocumentMessage message;
  message.set_id("doc-1");
  message.set_workspace_id("ws-1");
  message.set_filename("накладная.pdf");
  message.set_content_type("application/pdf");
  // Passing through a double would give 9007199254740992, one less, and fail both comparisons.
  message.set_size(9007199254740993);  // beyond the integers a double holds exactly
  message.set_sha256("ab12");
  message.set_note("");  // present, even though empty
  message.set_uploaded_by("user-1");
  test::setTime(message.mutable_created_at());
  return message;
}

// The second link sets only its type. Its model JSON then has empty texts for entity_id and
// created_by, but no created_at key.
zenmor::DocumentResponse fullResponse() {
  zenmor::DocumentResponse response;
  *response.mutable_document() = fullDocument();
  auto* link = response.add_links();
  link->set_entity_type("stock_journal");
  link->set_entity_id("entry-1");
  link->set_created_by("user-2");
  test::setTime(link->mutable_created_at());
  response.add_links()->set_entity_type("supply_plan");  // a link with nothing else set
  return response;
}

using DocumentModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(DocumentModelsTest);

TEST_P(DocumentModelsTest, RoundTripFromMessageToModelJsonAndEntity) {
  struct Case {
    const char* name;
    std::function<DocumentModel()> read;
    // The model JSON has snake_case keys and leaves out an unset note or creation time. The
    // rendered entity has camelCase keys and shows both as null; its links show only the type and
    // id.
    const char* modelJson;
    const char* entityJson;
  } cases[] = {
      {"response with every field and two links",
       [] { return DocumentModel::fromProtoResponse(fullResponse()); },
       R"({"id":"doc-1","workspace_id":"ws-1","filename":"накладная.pdf","content_type":"application/pdf",
           "size":9007199254740993,"sha256":"ab12","note":"","uploaded_by":"user-1","created_at":"{T}",
           "links":[{"entity_type":"stock_journal","entity_id":"entry-1","created_by":"user-2","created_at":"{T}"},
                    {"entity_type":"supply_plan","entity_id":"","created_by":""}]})",
       R"({"id":"doc-1","workspaceId":"ws-1","filename":"накладная.pdf","contentType":"application/pdf",
           "size":9007199254740993,"sha256":"ab12","note":"","uploadedBy":"user-1","createdAt":"{T}",
           "links":[{"entityType":"stock_journal","entityId":"entry-1"},{"entityType":"supply_plan","entityId":""}]})"},
      {"message alone: no links", [] { return DocumentModel::fromProto(fullDocument()); },
       R"({"id":"doc-1","workspace_id":"ws-1","filename":"накладная.pdf","content_type":"application/pdf",
           "size":9007199254740993,"sha256":"ab12","note":"","uploaded_by":"user-1","created_at":"{T}",
           "links":[]})",
       R"({"id":"doc-1","workspaceId":"ws-1","filename":"накладная.pdf","contentType":"application/pdf",
           "size":9007199254740993,"sha256":"ab12","note":"","uploadedBy":"user-1","createdAt":"{T}","links":[]})"},
      {"empty response", [] { return DocumentModel::fromProtoResponse(zenmor::DocumentResponse()); },
       R"({"id":"","workspace_id":"","filename":"","content_type":"","size":0,"sha256":"","uploaded_by":"",
           "links":[]})",
       R"({"id":"","workspaceId":"","filename":"","contentType":"","size":0,"sha256":"","note":null,
           "uploadedBy":"","createdAt":null,"links":[]})"},
  };
  // The expected local time depends on the zone the test runs in; it is handed to expectJson along
  // with each text holding the {T} marks.
  const std::string local = pick<std::string>(test::kLocalUtc, test::kLocalKiritimati);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentModel model = c.read();
    // The literals contain line breaks and indentation that dump() does not produce, so they
    // cannot be compared without going through expectJson.
    EXPECT_EQ(model.toJson().dump(), test::expectJson(c.modelJson, local));
    EXPECT_EQ(test::render(model.toDomain()).dump(), test::expectJson(c.entityJson, local));
  }
}

TEST(DocumentContentTest, KeepsOnlyTheBytes) {
  // The length is given because the data has a zero byte inside: four characters, the zero and an
  // x make 6. Without it QByteArray would stop at the zero and hold 4.
  const DocumentContentDto dto{.document = DocumentModel::fromProto(fullDocument()),
                               .data = QByteArray("%PDF\0x", 6)};
  EXPECT_EQ(dto.toDomain().data, QByteArray("%PDF\0x", 6));
}

}  // namespace
