// A document's renderer as its preview asks it for pages and sizes: what a renderer lost in the middle
// of a request costs.
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/documents/pdf_render_process.h"
#include "helpers/widgets/documents/pdf_renderer_channel.h"
#include "renderer/pdf_render_protocol.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_preview_fixture.h"

namespace pdf_render_process_test {

using test::settle;

class PdfRenderProcessTest : public test::PdfPreviewTest {};

// The sizes of a column's pages (up to 1,000 in one request) are asked of a renderer that is lost
// before it answers them: the renderer started again is asked once more, and only when that one is
// lost too are the pages given up. A lost drawing costs one page; lost sizes cost every page they hold.
TEST_F(PdfRenderProcessTest, SizesLostWithTheRendererAreAskedOnceMoreBeforeTheirPagesAreGivenUp) {
  const struct {
    const char* name;
    bool secondRendererAnswers;
  } cases[] = {{"lost once", true}, {"lost each time", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString started = folder.filePath(QStringLiteral("started"));
    // The first renderer opens the document of three pages, answers that the first could not be drawn
    // and ends while the sizes of the others are asked. The next is the real renderer, or one that
    // opens the document and ends again as they are asked.
    const QString opens = test::printedToRenderer(test::openedAnswer(3, 595, 842)) + QStringLiteral("; ");
    const QString next = c.secondRendererAnswers
                             ? QStringLiteral("exec '%1' 1024").arg(PdfRendererChannel::rendererPath())
                             : opens + QStringLiteral("sleep 0.3; exit 1");
    PdfRenderProcess::setProgramForTests(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("if [ -e '%1' ]; then %2; fi; touch '%1'; ").arg(started, next) + opens +
             test::printedToRenderer(pdf_render::message(pdf_render::kNotRendered, {0})) +
             QStringLiteral("; sleep 0.3; exit 1")});
    PdfPreviewView* view = open(test::textManualPdf(3));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isOpened());
    ASSERT_EQ(view->pageCount(), 3);
    ASSERT_TRUE(settle([&] { return view->pageState(0) == PdfPreviewView::PageState::notDrawn; }));
    const auto settled = [view](int page) {
      return settle([view, page] { return view->pageState(page) != PdfPreviewView::PageState::waiting; });
    };
    ASSERT_TRUE(settled(1));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(settled(2));
    const PdfPreviewView::PageState expected =
        c.secondRendererAnswers ? PdfPreviewView::PageState::drawn : PdfPreviewView::PageState::notDrawn;
    EXPECT_EQ(view->pageState(1), expected);
    EXPECT_EQ(view->pageState(2), expected);
    EXPECT_EQ(view->restarts(), 1);
    view->window()->close();
    test::processEventsFor(std::chrono::milliseconds(20));
  }
}

}  // namespace pdf_render_process_test
