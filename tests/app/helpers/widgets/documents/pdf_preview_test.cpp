// The PDF preview as the document preview opens it: pages drawn by the renderer process, pages past its
// bounds shown as not drawn while the window answers, and a renderer that fails, crashes or answers
// garbage costing a page, never the program.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/pdf_render_process.h"
#include "helpers/widgets/documents/document_preview_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "renderer/pdf_render_protocol.h"
#include "support/dialog_host.h"
#include "support/pdf_fixtures.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace pdf_preview_test {

struct Cost {
  qint64 cpuMs = 0;
  qint64 wallMs = 0;
};

// The interface thread's CPU time and the wall-clock time of a step.
Cost costOf(const std::function<void()>& step) {
  QElapsedTimer wall;
  wall.start();
  const qint64 cpu = test::threadCpuMs();
  step();
  return {test::threadCpuMs() - cpu, wall.elapsed()};
}

// Runs the event loop until `done`, waking for events only (a tick every 50 ms for the check), so that
// the wait costs the interface thread nothing of its own.
bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  QTimer tick;
  tick.start(50);
  const QDeadlineTimer deadline(limit);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

// The bound of one step of the window: a second, scaled as the timing bounds are under the sanitizers.
constexpr qint64 kStepBoundMs = test::kHostileBoundMs / 5;

// A shell command that writes `bytes`, as printf's octal escapes.
QString printed(const QByteArray& bytes) {
  QString format;
  for (const char c : bytes) format += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
  return QStringLiteral("printf '%1'").arg(format);
}

QByteArray openedFrame(quint32 count, QList<std::pair<float, float>> sizes) {
  QByteArray payload(1, pdf_render::kOpened);
  pdf_render::appendNumber(payload, count);
  pdf_render::appendNumber(payload, quint32(sizes.size()));
  for (const auto& [w, h] : sizes) {
    pdf_render::appendSize(payload, w);
    pdf_render::appendSize(payload, h);
  }
  return pdf_render::framed(payload);
}

class PdfPreviewTest : public test::DialogHostTest {
 public:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::english())));
  }
  void TearDown() override {
    PdfRenderProcess::setProgramForTests({});
    if (QWidget* dialog = test::shownDialog(&window)) dialog->close();
    test::processEventsFor(std::chrono::milliseconds(20));
  }

  // Opens the preview of the bytes and answers its PDF view once the renderer has opened the document
  // or could not.
  PdfPreviewView* open(QByteArray bytes, const QString& name = QStringLiteral("document.pdf")) {
    auto loader = [bytes = std::move(bytes)]() -> QCoro::Task<QByteArray> { co_return bytes; };
    tasks.push_back(showDocumentBytesPreviewDialog(&window, name, loader));
    PdfPreviewView* view = nullptr;
    settle([&] {
      QWidget* dialog = test::shownDialog(&window);
      view = dialog ? dialog->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf")) : nullptr;
      return view && (view->isOpened() || view->isUnreadable());
    });
    return view;
  }

  std::vector<QCoro::Task<>> tasks;
};

// A page whose drawing has no end in sight (2 million path operators, 88 KB; forms drawing each other
// ten times a level six deep, 3 KB: minutes, and gigabytes) held the window: the PDF library's lock
// kept a resize waiting 201 s and the close 239 s. The renderer is killed past its bound: the preview
// opens, is resized while the page draws and after, and closes, each within a second of the window's
// thread and of the clock, and says the page could not be drawn.
TEST_F(PdfPreviewTest, APageThatDrawsWithoutEndIsStoppedAndSaysSoWhileTheWindowAnswers) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"2 million path operators", test::manyPathOperatorsPdf()},
               {"forms nested six deep", test::nestedFormsPdf()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfPreviewView* view = nullptr;
    const Cost opening = costOf([&] {
      view = open(c.bytes);
      if (view) view->window()->grab();
    });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isOpened());
    QPointer<QWidget> dialog = view->window();
    const Cost resizing = costOf([&] {
      dialog->resize(dialog->size() - QSize(80, 60));
      dialog->grab();
    });
    QElapsedTimer stopped;
    stopped.start();
    ASSERT_TRUE(settle([&] { return view->pageState(0) != PdfPreviewView::PageState::waiting; }));
    const qint64 stoppedMs = stopped.elapsed();
    EXPECT_EQ(view->pageState(0), PdfPreviewView::PageState::notDrawn);
    EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_not_drawn"));
    const Cost resizingAfter = costOf([&] {
      dialog->resize(dialog->size() + QSize(80, 60));
      dialog->grab();
    });
    const Cost closing = costOf([&] {
      dialog->close();
      settle([&] { return dialog.isNull(); });
    });
    std::cout << "  " << c.name << " (" << c.bytes.size() << " bytes): open " << opening.cpuMs << " ms cpu / "
              << opening.wallMs << " ms wall, resize " << resizing.cpuMs << " / " << resizing.wallMs
              << ", not drawn after " << stoppedMs << " ms, resize " << resizingAfter.cpuMs << " / "
              << resizingAfter.wallMs << ", close " << closing.cpuMs << " / " << closing.wallMs << std::endl;
    for (const Cost& step : {opening, resizing, resizingAfter, closing}) {
      EXPECT_LT(step.cpuMs, kStepBoundMs);
      EXPECT_LT(step.wallMs, kStepBoundMs);
    }
    EXPECT_LT(stoppedMs, PdfRenderProcess::kRequestBound.count() + kStepBoundMs);
    EXPECT_TRUE(dialog.isNull());
  }
}

// The other pages of a document with such a page are drawn by a renderer started again, and the page
// that failed is not asked for again as the reader scrolls over it.
TEST_F(PdfPreviewTest, TheRestOfTheDocumentIsDrawnAndAFailedPageIsNotTriedAgain) {
  PdfPreviewView* view = open(test::slowPageBetweenOrdinaryOnesPdf());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->pageCount(), 3);
  const auto settled = [view](int page) {
    return settle([view, page] { return view->pageState(page) != PdfPreviewView::PageState::waiting; });
  };
  ASSERT_TRUE(settled(0) && settled(1));
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(bar->maximum());
  ASSERT_TRUE(settled(2));
  EXPECT_EQ(view->pageState(0), PdfPreviewView::PageState::drawn);
  EXPECT_EQ(view->pageState(1), PdfPreviewView::PageState::notDrawn);
  EXPECT_EQ(view->pageState(2), PdfPreviewView::PageState::drawn);
  EXPECT_EQ(view->restarts(), 1);
  for (int pass = 0; pass < 3; ++pass) {
    bar->setValue(0);
    test::processEventsFor(std::chrono::milliseconds(60));
    bar->setValue(bar->maximum() / 2);
    test::processEventsFor(std::chrono::milliseconds(60));
  }
  // A new width draws the pages in sight again, the failed one still not.
  view->window()->resize(view->window()->size() - QSize(100, 0));
  const int width = view->viewport()->width();
  ASSERT_TRUE(settle([&] { return view->pageImage(0).width() < width - 20; }));
  EXPECT_EQ(view->restarts(), 1) << "the failed page was asked for again";
  EXPECT_EQ(view->pageState(1), PdfPreviewView::PageState::notDrawn);
}

// A renderer that cannot start, ends, writes garbage, crashes or answers what was not asked: the
// document or its page is shown as not drawn, and the program goes on.
TEST_F(PdfPreviewTest, ARendererThatFailsOrLiesCostsThePageNotTheProgram) {
  const QByteArray onePage = openedFrame(1, {{595, 842}});
  QByteArray wrongSize(1, pdf_render::kRender);
  for (quint32 n : {0u, 1u, 1u}) pdf_render::appendNumber(wrongSize, n);
  wrongSize += QByteArray(4, '\xff');
  const QString opensThen = printed(onePage) + QStringLiteral("; sleep 0.5; ");
  const struct {
    const char* name;
    QString program;
    QString script;
    bool documentFails;  // else the page
  } cases[] = {
      {"no renderer", QStringLiteral("/nonexistent/zenmor-renderer"), {}, true},
      {"ends at once", QStringLiteral("/bin/sh"), QStringLiteral("exit 3"), true},
      {"garbage at once", QStringLiteral("/bin/sh"),
       QStringLiteral("printf 'not a frame at all'; exec sleep 30"), true},
      {"a page count with no sizes", QStringLiteral("/bin/sh"),
       printed(openedFrame(5, {{595, 842}})) + QStringLiteral("; exec sleep 30"), true},
      {"a page of no size", QStringLiteral("/bin/sh"),
       printed(openedFrame(1, {{std::numeric_limits<float>::quiet_NaN(), 842}})) +
           QStringLiteral("; exec sleep 30"),
       true},
      {"garbage for a page", QStringLiteral("/bin/sh"),
       opensThen + QStringLiteral("printf '\\377\\377\\377\\377junk'; exec sleep 30"), false},
      {"a crash while drawing", QStringLiteral("/bin/sh"), opensThen + QStringLiteral("kill -SEGV $$"),
       false},
      {"a page of another size", QStringLiteral("/bin/sh"),
       opensThen + printed(pdf_render::framed(wrongSize)) + QStringLiteral("; exec sleep 30"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ShownMessages messages;
    PdfRenderProcess::setProgramForTests(c.program,
                                         c.script.isEmpty() ? QStringList{} : QStringList{"-c", c.script});
    PdfPreviewView* view = open(test::emptyPagesPdf(1));
    ASSERT_NE(view, nullptr);
    if (c.documentFails) {
      EXPECT_TRUE(view->isUnreadable());
      EXPECT_TRUE(settle([&] { return messages.texts().contains(tr_("ws_document_preview_failed")); }));
    } else {
      ASSERT_TRUE(view->isOpened());
      EXPECT_TRUE(settle([&] { return view->pageState(0) == PdfPreviewView::PageState::notDrawn; }));
      EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_not_drawn"));
    }
    view->window()->grab();
    QPointer<QWidget> dialog = view->window();
    const Cost closing = costOf([&] {
      dialog->close();
      settle([&] { return dialog.isNull(); });
    });
    std::cout << "  " << c.name << ": closed in " << closing.wallMs << " ms" << std::endl;
    EXPECT_LT(closing.wallMs, kStepBoundMs);
  }
}

// The renderer bounds its own memory, which an address-space limit cannot do under the sanitizers: past
// its bound (300 MiB here) a page of forms nested six deep ends it at once, whatever the time bound,
// while a scanned invoice draws within the same bound.
TEST_F(PdfPreviewTest, TheRendererEndsItselfPastItsMemoryBound) {
  const struct {
    const char* name;
    QByteArray bytes;
    bool drawn;
  } cases[] = {{"a scanned invoice", test::scannedInvoicePdf(), true},
               {"forms nested six deep", test::nestedFormsPdf(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess renderer;
    renderer.start(PdfRenderProcess::rendererPath(), {QStringLiteral("300")});
    ASSERT_TRUE(renderer.waitForStarted());
    renderer.write(pdf_render::framed(pdf_render::kDocument + c.bytes));
    QByteArray request(1, pdf_render::kRender);
    for (const quint32 n : {0u, 842u, 1191u}) pdf_render::appendNumber(request, n);
    renderer.write(pdf_render::framed(request));
    QElapsedTimer wall;
    wall.start();
    QByteArray answers;
    // The opening's answer (21 bytes with its length) and the drawn page's.
    const qsizetype drawnSize = 21 + 4 + 13 + 842 * 1191 * 4;
    while (answers.size() < drawnSize && renderer.state() == QProcess::Running && wall.elapsed() < 30'000) {
      renderer.waitForReadyRead(100);
      answers += renderer.readAllStandardOutput();
    }
    if (c.drawn) {
      EXPECT_EQ(answers.size(), drawnSize);
      renderer.kill();
      renderer.waitForFinished();
      continue;
    }
    ASSERT_TRUE(renderer.state() == QProcess::NotRunning || renderer.waitForFinished(30'000));
    std::cout << "  " << c.name << ": ended after " << wall.elapsed() << " ms" << std::endl;
    EXPECT_EQ(renderer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(renderer.exitCode(), pdf_render::kExitOverMemory);
    EXPECT_EQ(answers.size(), 21) << "the page was answered";
  }
}

// Ordinary documents draw as they come into sight: a scanned invoice at once, a manual of 300 pages
// at its first page and, with the keys a reader uses, at its last and back.
TEST_F(PdfPreviewTest, OrdinaryDocumentsDrawAsTheyComeIntoSightAndScrollByTheKeys) {
  const struct {
    const char* name;
    QByteArray bytes;
    int pages;
  } cases[] = {{"a scanned invoice", test::scannedInvoicePdf(), 1},
               {"a manual", test::textManualPdf(300), 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer firstPage;
    firstPage.start();
    PdfPreviewView* view = open(c.bytes);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(settle([&] { return view->pageState(0) == PdfPreviewView::PageState::drawn; }));
    std::cout << "  " << c.name << " (" << c.bytes.size() << " bytes): first page drawn after "
              << firstPage.elapsed() << " ms" << std::endl;
    EXPECT_EQ(view->pageCount(), c.pages);
    EXPECT_TRUE(view->isContinuous());
    const QImage page = view->pageImage(0);
    EXPECT_EQ(page.width(), int(std::lround((view->viewport()->width() - 24) * view->devicePixelRatioF())));
    // Ink on the paper: the text of the page, not a blank sheet.
    int ink = 0;
    for (int y = 0; y < page.height(); y += 4)
      for (int x = 0; x < page.width(); x += 4) ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
    if (c.pages == 1) continue;

    view->setFocus();
    QScrollBar* bar = view->verticalScrollBar();
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view->currentPage(), c.pages - 1);
    EXPECT_TRUE(settle([&] { return view->pageState(c.pages - 1) == PdfPreviewView::PageState::drawn; }));
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), bar->maximum() - bar->pageStep());
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view->currentPage(), 0);
  }
}

}  // namespace pdf_preview_test
