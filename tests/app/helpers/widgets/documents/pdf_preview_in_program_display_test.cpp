// The demo's invoice, set in Arial, which the PDF names and does not embed, previewed in the program
// itself as its user opens it: the journal, the entry's documents, the invoice's preview, drawn in
// Cyrillic by the renderer the program starts. In Russian and in English; the shots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

#include "fake_backend/fake_documents.h"
#include "fake_backend/fake_service_state.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"

namespace {

class PdfPreviewInProgramDisplayTest : public test::ProgramOnFakeTest,
                                       public ::testing::WithParamInterface<const char*> {
 protected:
  PdfPreviewInProgramDisplayTest()
      : ProgramOnFakeTest({.locale = QString::fromLatin1(GetParam()), .demo = true}) {}
};

TEST_P(PdfPreviewInProgramDisplayTest, TheDemoInvoiceInAFontItDoesNotEmbedIsDrawnInCyrillic) {
  QWidget* journal = openDemoWorkspaceRoute(QStringLiteral("/app/ws/journal"));
  ASSERT_NE(journal, nullptr);
  // The entry the invoice is linked to, and the invoice.
  QString entry;
  QString invoice;
  auto& documents = backend.state().area<test::FakeDocuments>();
  for (const auto& each : backend.state().area<test::FakeWsStocks>().store(seed.workspaceId).journal)
    for (const auto& document : documents.linked("stock_journal", each.id))
      if (document.filename == "счёт-фактура.pdf") {
        entry = QString::fromStdString(each.id);
        invoice = QString::fromStdString(document.id);
      }
  ASSERT_FALSE(entry.isEmpty()) << "the demo has no invoice";
  GenericTable* table = nullptr;
  int row = -1;
  ASSERT_TRUE(test::waitUntil([&] {
    for (GenericTable* each : journal->findChildren<GenericTable*>())
      if ((row = test::tableRowOf(each, entry)) >= 0) table = each;
    return table != nullptr;
  }));
  test::clickTableCell(table, row, QStringLiteral("documents"));
  QWidget* documentRow = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    QWidget* documents = test::shownDialog(window);
    if (!documents) return false;
    for (QWidget* each : documents->findChildren<QWidget*>(QStringLiteral("documentRow")))
      if (each->property("documentId") == invoice) documentRow = each;
    return documentRow != nullptr;
  }));
  test::click(documentRow->findChild<QWidget*>(QStringLiteral("documentPreview")));
  PdfPreviewView* view = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        QWidget* preview = test::shownDialog(window, QStringLiteral("documentPreviewDialog"));
        view = preview ? preview->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf")) : nullptr;
        return view && view->pageState(0) != PdfPreviewView::PageState::waiting;
      },
      std::chrono::seconds(30)));
  EXPECT_EQ(view->pageState(0), PdfPreviewView::PageState::drawn);
  EXPECT_EQ(view->pageText(0), QString()) << "the page says some of its text is missing";
  // The invoice's lines: far more ink than the numbers alone would leave.
  const QImage page = view->pageImage(0);
  qint64 ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128;
  std::cout << "  the invoice's page: " << ink << " dark pixels" << std::endl;
  EXPECT_GT(ink, 4000);
  test::runUntilIdle(std::chrono::milliseconds(300));
  test::saveWindowShot(window,
                       QStringLiteral("pdf_preview_in_program_%1.png").arg(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, PdfPreviewInProgramDisplayTest, ::testing::Values("ru-RU", "en-US"));

}  // namespace
