// The demo's journal and its documents agree: the journal counts an entry's documents as those the
// documents service links to it, which the entry's documents dialog lists; and its waybill is a PDF the
// preview shows as a page.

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
    for (const auto& listed : documents.linked("stock_journal", entry.id)) {
      ++counted;
      SCOPED_TRACE(entry.id + " " + listed.id);
      EXPECT_EQ(listed.workspaceId, seed.workspaceId) << "a document of another workspace";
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
    for (const auto& listed : documents.linked("stock_journal", entry.id)) {
      if (listed.filename != "накладная.pdf") continue;
      ++waybills;
      const auto document = documents.document(listed.id);
      ASSERT_TRUE(document.has_value());
      EXPECT_EQ(document->contentType, "application/pdf");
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
