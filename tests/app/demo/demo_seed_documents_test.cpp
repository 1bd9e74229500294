// The demo's journal and its documents agree: an entry whose documents cell counts N opens a documents
// dialog that lists N, since the dialog asks the documents service for what is linked to the entry; and
// its waybill is a PDF the preview shows as a page.

#include <QBuffer>
#include <QDateTime>
#include <QPdfDocument>
#include <QPdfSelection>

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

// The seeded waybill was once 33 bytes of text the preview could not show: it is a one-page PDF that
// names the day and time of its entry, and is dated with it.
TEST(DemoSeedDocumentsTest, TheWaybillIsAOnePagePdfDatedWithItsEntry) {
  test::FakeBackend backend;
  const test::DemoSeed seed = test::seedDemo(backend);
  auto& stocks = backend.state().area<test::FakeWsStocks>();
  auto& documents = backend.state().area<test::FakeDocuments>();
  int waybills = 0;
  for (const auto& entry : stocks.store(seed.workspaceId).journal) {
    for (const auto& listed : entry.documents) {
      if (listed.filename != "накладная.pdf") continue;
      ++waybills;
      const auto document = documents.document(listed.id);
      ASSERT_TRUE(document.has_value());
      EXPECT_EQ(int64_t(document->data.size()), listed.size);
      EXPECT_EQ(document->createdAt, entry.createdAt) << "the documents dialog dates it with its entry";
      QBuffer buffer;
      buffer.setData(QByteArray::fromStdString(document->data));
      buffer.open(QIODevice::ReadOnly);
      QPdfDocument pdf;
      pdf.load(&buffer);
      ASSERT_EQ(pdf.status(), QPdfDocument::Status::Ready) << int(pdf.error());
      EXPECT_EQ(pdf.pageCount(), 1);
      const QString text = pdf.getAllText(0).text();
      const QString date =
          QDateTime::fromSecsSinceEpoch(entry.createdAt).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
      EXPECT_TRUE(text.contains(date)) << text.toStdString() << " without " << date.toStdString();
    }
  }
  EXPECT_EQ(waybills, 1);
}

}  // namespace
