// The PDF preview on a real (virtual) display, in Russian and in English: an ordinary scanned invoice
// drawn, an invoice set in a font it does not embed drawn with the installed one, the same drawn by a
// renderer that can read no font (a kernel without path rules) saying some of its text is missing, and
// a page past the renderer's bounds saying it could not be drawn. Window shots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.
#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <gtest/gtest.h>

#include <chrono>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/documents/pdf_render_process.h"
#include "helpers/widgets/documents/pdf_renderer_channel.h"
#include "support/dialog_host.h"
#include "support/display_test_support.h"
#include "support/pdf_fixtures.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

class PdfPreviewDisplayTest : public test::DialogHostTest {
 public:
  std::vector<QCoro::Task<>> tasks;
};

TEST_F(PdfPreviewDisplayTest, AnOrdinaryPageIsDrawnAndAHostileOneSaysItCouldNotBe) {
  const QByteArray unembedded = test::unembeddedTextPdf(
      test::UnembeddedFont::arialCp1251,
      {QStringLiteral("Счёт-фактура N 2994 от 25 декабря 2026 г."),
       QStringLiteral("Поставщик: ООО «Ромашка»"), QStringLiteral("Invoice No 2994 of 25 December 2026")});
  const struct {
    const char* name;
    QByteArray bytes;
    PdfPreviewView::PageState state;
    bool withoutPathRules = false;
  } documents[] = {{"invoice", test::scannedInvoicePdf(), PdfPreviewView::PageState::drawn},
                   {"unembedded", unembedded, PdfPreviewView::PageState::drawn},
                   {"unembedded_no_fonts", unembedded, PdfPreviewView::PageState::drawn, true},
                   {"hostile", test::nestedFormsPdf(), PdfPreviewView::PageState::notDrawn}};
  for (const Language& language : Language::languages()) {
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    for (const auto& document : documents) {
      SCOPED_TRACE(document.name);
      PdfRenderProcess::setProgramForTests(
          document.withoutPathRules ? PdfRendererChannel::rendererPath() : QString(),
          {QString::number(PdfRendererChannel::kMemoryMiB), QDir::homePath(),
           QStringLiteral("without-path-rules")});
      auto loader = [bytes = document.bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
      tasks.push_back(showDocumentBytesPreviewDialog(&window, QStringLiteral("scan.pdf"), loader));
      PdfPreviewView* view = nullptr;
      ASSERT_TRUE(test::waitUntil(
          [&] {
            QWidget* dialog = test::shownDialog(&window);
            view =
                dialog ? dialog->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf")) : nullptr;
            return view && view->pageState(0) != PdfPreviewView::PageState::waiting;
          },
          std::chrono::seconds(30)));
      EXPECT_EQ(view->pageState(0), document.state);
      if (document.state == PdfPreviewView::PageState::notDrawn) {
        EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_not_drawn"));
      } else {
        EXPECT_EQ(view->pageText(0),
                  document.withoutPathRules ? tr_("ws_document_preview_page_text_missing") : QString());
      }
      test::processEventsFor(std::chrono::milliseconds(300));
      test::saveWindowShot(
          &window,
          QStringLiteral("pdf_preview_%1_%2.png").arg(QString::fromLatin1(document.name), language.code()));
      QPointer<QWidget> dialog = view->window();
      dialog->close();
      EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull(); }, std::chrono::seconds(3)));
    }
  }
  PdfRenderProcess::setProgramForTests({});
}

}  // namespace
