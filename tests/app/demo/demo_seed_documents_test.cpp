// The demo's journal and its documents agree: an entry whose documents cell counts N opens a documents
// dialog that lists N, since the dialog asks the documents service for what is linked to the entry.

#include <gtest/gtest.h>

#include <algorithm>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"

namespace {

TEST(DemoSeedDocumentsTest, EveryDocumentAJournalEntryCountsIsLinkedToThatEntry) {
  test::FakeBackend backend;
  const test::DemoSeed seed = test::seedDemo(backend);
  auto& stocks = backend.state().area<test::FakeWsStocks>();
  auto& documents = backend.state().area<test::FakeDocuments>();
  int counted = 0;
  for (const auto& entry : stocks.store(seed.workspaceId).journal) {
    for (const auto& listed : entry.documents) {
      ++counted;
      SCOPED_TRACE(entry.id + " " + listed.id);
      const auto document = documents.document(listed.id);
      ASSERT_TRUE(document.has_value()) << "the documents service does not know it";
      EXPECT_EQ(document->workspaceId, seed.workspaceId);
      EXPECT_EQ(document->filename, listed.filename);
      EXPECT_TRUE(std::any_of(document->links.begin(), document->links.end(), [&](const auto& link) {
        return link.entityType == "stock_journal" && link.entityId == entry.id;
      })) << "not linked to the entry";
    }
  }
  EXPECT_GT(counted, 0) << "the demo shows an entry with a document";
}

}  // namespace
