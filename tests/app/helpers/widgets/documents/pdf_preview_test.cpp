// The PDF preview as the document preview opens it: pages drawn by the renderer process, pages past its
// bounds shown as not drawn while the window answers, and a renderer that fails, crashes or answers
// garbage costing a page, never the program.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/documents/pdf_render_process.h"
#include "helpers/widgets/documents/pdf_renderer_channel.h"
#include "renderer/pdf_render_protocol.h"
#include "support/pdf_fixtures.h"
#include "support/pdf_preview_fixture.h"
#include "support/shown_messages.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace pdf_preview_test {

using test::costOf;
using test::openedAnswer;
using test::PdfPreviewTest;
using test::printedToRenderer;
using test::settle;
using Cost = test::StepCost;

// The bound of one step of the window: a second, scaled as the timing bounds are under the sanitizers.
constexpr qint64 kStepBoundMs = test::kHostileBoundMs / 5;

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

// A page on its way was a plain white sheet for up to the renderer's bound: it says that it is being
// drawn, in the language shown, until it is drawn or said not to be.
TEST_F(PdfPreviewTest, APageOnItsWaySaysItIsBeingDrawn) {
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    PdfPreviewView* view = open(test::manyPathOperatorsPdf());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isOpened());
    ASSERT_EQ(view->pageState(0), PdfPreviewView::PageState::waiting);
    EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_drawing"));
    // The words stand in the middle of the sheet in sight.
    const QImage shot = view->viewport()->grab().toImage();
    const QRect middle(shot.width() / 2 - 120, shot.height() / 2 - 20, 240, 40);
    int ink = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
      for (int x = middle.left(); x <= middle.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 180) ++ink;
    EXPECT_GT(ink, 50) << "the sheet is blank where the words should be";
    QPointer<QWidget> dialog = view->window();
    dialog->close();
    settle([&] { return dialog.isNull(); });
  }
  ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::english())));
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
  const QByteArray onePage = openedAnswer(1, 595, 842);
  const QString opensThen = printedToRenderer(onePage) + QStringLiteral("; sleep 0.5; ");
  const struct {
    const char* name;
    QString program;
    QString script;
    bool documentFails;  // else the page
  } cases[] = {
      {"no renderer", QStringLiteral("/nonexistent/zenmor-renderer"), {}, true},
      {"ends at once", QStringLiteral("/bin/sh"), QStringLiteral("exit 3"), true},
      {"garbage at once", QStringLiteral("/bin/sh"),
       printedToRenderer("not an answer at all") + QStringLiteral("; exec sleep 30"), true},
      {"a page count with no size", QStringLiteral("/bin/sh"),
       printedToRenderer(pdf_render::message(pdf_render::kOpened, {5})) + QStringLiteral("; exec sleep 30"),
       true},
      {"a page of no size", QStringLiteral("/bin/sh"),
       printedToRenderer(openedAnswer(1, std::numeric_limits<float>::quiet_NaN(), 842)) +
           QStringLiteral("; exec sleep 30"),
       true},
      {"garbage for a page", QStringLiteral("/bin/sh"),
       opensThen + printedToRenderer("\xff\xff\xff\xffjunk") + QStringLiteral("; exec sleep 30"), false},
      {"a crash while drawing", QStringLiteral("/bin/sh"),
       opensThen + QStringLiteral("ulimit -c 0; kill -SEGV $$"), false},
      {"a page of another size", QStringLiteral("/bin/sh"),
       opensThen + printedToRenderer(pdf_render::message(pdf_render::kRender, {0, 1, 1})) +
           QStringLiteral("; exec sleep 30"),
       false},
      {"a page nobody asked for", QStringLiteral("/bin/sh"),
       opensThen + printedToRenderer(pdf_render::message(pdf_render::kRender, {7, 595, 842})) +
           QStringLiteral("; exec sleep 30"),
       false},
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

// The renderer started by hand and spoken to as the program speaks to it: its socket at the agreed
// descriptor, the document and the pixels in memory files handed over with the first message, at once
// (as to a renderer started for a preview) or once the renderer has confined itself (as to the one
// started ahead, which has drawn its own page while it waited).
class RendererByHand {
 public:
  enum class Sent { atOnce, onceConfined };

  RendererByHand(const QByteArray& document, int memoryMiB, Sent sent = Sent::atOnce) {
    int ends[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    _socket = ends[0];
    const int documentFile = ::memfd_create("document", MFD_CLOEXEC);
    EXPECT_EQ(::write(documentFile, document.constData(), size_t(document.size())), document.size());
    _pixelsFile = ::memfd_create("pixels", MFD_CLOEXEC);
    EXPECT_EQ(::ftruncate(_pixelsFile, pdf_render::kPixelBytes), 0);
    const int child = ends[1];
    _process.setChildProcessModifier([child] { ::dup2(child, pdf_render::kSocketFile); });
    _process.start(PdfRendererChannel::rendererPath(), {QString::number(memoryMiB)});
    ::close(child);
    if (sent == Sent::onceConfined) {
      EXPECT_TRUE(settle([this] { return confined(); }));
    }

    EXPECT_EQ(
        pdf_render::sendDocument(_socket, quint32(document.size()), documentFile, _pixelsFile, MSG_NOSIGNAL),
        pdf_render::kDocumentMessageBytes);
    ::close(documentFile);
  }
  ~RendererByHand() {
    _process.kill();
    _process.waitForFinished();
    ::close(_socket);
    ::close(_pixelsFile);
  }

  void send(const QByteArray& message) {
    EXPECT_EQ(::send(_socket, message.constData(), size_t(message.size()), MSG_NOSIGNAL), message.size());
  }
  // The next answer within `limit`; empty at the renderer's end or past the limit.
  QByteArray answer(std::chrono::milliseconds limit) {
    pollfd readable{_socket, POLLIN, 0};
    if (::poll(&readable, 1, int(limit.count())) != 1) return {};
    QByteArray message(pdf_render::kMaxMessageBytes, Qt::Uninitialized);
    const ssize_t got = ::recv(_socket, message.data(), size_t(message.size()), 0);
    message.truncate(std::max<ssize_t>(got, 0));
    return message;
  }
  // The pixels drawn: rows of `width` 32-bit pixels.
  QImage pixels(int width, int height) const {
    QImage image(width, height, QImage::Format_RGB32);
    EXPECT_EQ(::pread(_pixelsFile, image.bits(), size_t(image.sizeInBytes()), 0), image.sizeInBytes());
    return image;
  }
  QProcess& process() { return _process; }

 private:
  // Whether the renderer's system-call filter is laid, which it does once its own page is drawn.
  bool confined() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(_process.processId()));
    return status.open(QIODevice::ReadOnly) && status.readAll().contains("\nSeccomp:\t2");
  }

  QProcess _process;
  int _socket = -1;
  int _pixelsFile = -1;
};

// Dark pixels among every fourth row and column: the text of a page, not a blank sheet.
int inkOn(const QImage& page) {
  int ink = 0;
  for (int y = 0; y < page.height(); y += 4)
    for (int x = 0; x < page.width(); x += 4) ink += qGray(page.pixel(x, y)) < 128;
  return ink;
}

// The renderer bounds its own memory, which an address-space limit cannot do under the sanitizers: past
// its bound (300 MiB here) a picture whose canvas dwarfs its page ends it at once, whatever the time
// bound, while a scanned invoice draws within the same bound, asked for before the document is open, at
// the width given and the height its shape makes it.
TEST_F(PdfPreviewTest, TheRendererEndsItselfPastItsMemoryBound) {
  const struct {
    const char* name;
    QByteArray bytes;
    bool drawn;
  } cases[] = {{"a scanned invoice", test::scannedInvoicePdf(), true},
               {"a canvas of 46,000 pixels square", test::hugeCanvasPdf(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RendererByHand renderer(c.bytes, 300);
    renderer.send(pdf_render::message(pdf_render::kRender, {0, 842, 0}));
    QElapsedTimer wall;
    wall.start();
    EXPECT_EQ(renderer.answer(std::chrono::seconds(30)), openedAnswer(1, 595, 842));
    const QByteArray drawn = renderer.answer(std::chrono::seconds(30));
    if (c.drawn) {
      // 842 x 842 / 595 = 1191.5
      EXPECT_EQ(drawn, pdf_render::message(pdf_render::kRender, {0, 842, 1192}));
      EXPECT_GT(inkOn(renderer.pixels(842, 1192)), 20);
      continue;
    }
    EXPECT_TRUE(drawn.isEmpty()) << "the page was answered";
    ASSERT_TRUE(renderer.process().state() == QProcess::NotRunning ||
                renderer.process().waitForFinished(30'000));
    std::cout << "  " << c.name << ": ended after " << wall.elapsed() << " ms" << std::endl;
    EXPECT_EQ(renderer.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(renderer.process().exitCode(), pdf_render::kExitOverMemory);
  }
}

// The renderer started ahead draws a page of text of its own while it waits, and keeps the memory the
// drawing took for the document's pages, which then come sooner: a document's first page is drawn by
// it as by a renderer given its document at once, pixel for pixel.
TEST_F(PdfPreviewTest, TheRendererStartedAheadDrawsAFirstPageAsOneGivenItsDocumentAtOnce) {
  const struct {
    const char* name;
    QByteArray bytes;
    quint32 pages;
  } cases[] = {
      {"a manual", test::textManualPdf(300), 300},
      {"a scanned invoice", test::scannedInvoicePdf(), 1},
      {"an invoice in Arial, not embedded",
       test::unembeddedTextPdf(test::UnembeddedFont::arialCp1251,
                               {QStringLiteral("Счёт-фактура N 2994 от 25 декабря 2026 г.")}),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage drawn[2];
    for (const auto sent : {RendererByHand::Sent::atOnce, RendererByHand::Sent::onceConfined}) {
      RendererByHand renderer(c.bytes, PdfRendererChannel::kMemoryMiB, sent);
      renderer.send(pdf_render::message(pdf_render::kRender, {0, 862, 0}));
      EXPECT_EQ(renderer.answer(std::chrono::seconds(30)), openedAnswer(c.pages, 595, 842));
      // 862 x 842 / 595 = 1219.8
      ASSERT_EQ(renderer.answer(std::chrono::seconds(30)),
                pdf_render::message(pdf_render::kRender, {0, 862, 1220}));
      drawn[int(sent)] = renderer.pixels(862, 1220);
    }
    EXPECT_GT(inkOn(drawn[0]), 20);
    EXPECT_TRUE(drawn[0] == drawn[1]) << "the pages differ";
  }
}

// The renderer gets the memory the window reads its pages from, and the document: a renderer broken
// by the document can neither shrink nor grow the pixels' memory under the program's reading (a
// shrunk file would end the program with SIGBUS), nor change the document that a renderer started
// again reads.
TEST_F(PdfPreviewTest, TheMemoryTheRendererIsGivenKeepsItsSizeAndTheDocumentItsBytes) {
  PdfPreviewView* view = open(test::scannedInvoicePdf());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(settle([&] { return view->pageState(0) == PdfPreviewView::PageState::drawn; }));
  // The program's own descriptors of the two files, opened again for writing as the renderer has them.
  QHash<QString, int> files;
  const QString folder = QStringLiteral("/proc/self/fd/");
  for (const QString& descriptor :
       QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QByteArray link = (folder + descriptor).toLocal8Bit();
    char target[256] = {};
    if (::readlink(link.constData(), target, sizeof target - 1) <= 0) continue;
    for (const char* name : {"zenmor-pdf-pixels", "zenmor-pdf-document"})
      if (std::strstr(target, name) && !files.contains(QLatin1String(name)))
        files.insert(QLatin1String(name), ::open(link.constData(), O_RDWR | O_CLOEXEC));
  }
  ASSERT_EQ(files.size(), 2);
  const int pixels = files.value(QStringLiteral("zenmor-pdf-pixels"));
  const int document = files.value(QStringLiteral("zenmor-pdf-document"));
  ASSERT_GE(pixels, 0);
  EXPECT_NE(::ftruncate(pixels, 4096), 0) << "shrunk";
  EXPECT_NE(::ftruncate(pixels, 2 * pdf_render::kPixelBytes), 0) << "grown";
  EXPECT_EQ(::lseek(pixels, 0, SEEK_END), pdf_render::kPixelBytes);
  ASSERT_GE(document, 0);
  const qint64 length = ::lseek(document, 0, SEEK_END);
  EXPECT_LT(::pwrite(document, "%PDF", 4, 0), 0) << "written";
  EXPECT_NE(::ftruncate(document, 1), 0) << "cut";
  EXPECT_EQ(::lseek(document, 0, SEEK_END), length);
  for (const int file : std::as_const(files))
    if (file >= 0) ::close(file);
}

// Ordinary documents draw as they come into sight: a scanned invoice at once, a manual of 300 pages
// at its first page and, with the keys a reader uses, at its last and back. The first page is asked
// for while the document opens and comes within the bound of a step of the window, drawn once, at the
// size the layout gives it (drawn at another, it would be drawn again and come twice as late).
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
    const qint64 firstPageMs = firstPage.elapsed();
    const QSize firstDrawn = view->pageImage(0).size();
    std::cout << "  " << c.name << " (" << c.bytes.size() << " bytes): first page drawn after " << firstPageMs
              << " ms" << std::endl;
    EXPECT_LT(firstPageMs, kStepBoundMs);
    EXPECT_EQ(view->pageCount(), c.pages);
    EXPECT_TRUE(view->isContinuous());
    test::processEventsFor(std::chrono::milliseconds(200));
    const QImage page = view->pageImage(0);
    const int width = int(std::lround((view->viewport()->width() - 24) * view->devicePixelRatioF()));
    EXPECT_EQ(page.width(), width);
    EXPECT_EQ(page.height(), int(std::lround(width * 842.0 / 595.0)));
    EXPECT_EQ(firstDrawn, page.size()) << "drawn first at another size";
    EXPECT_GT(inkOn(page), 20);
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
