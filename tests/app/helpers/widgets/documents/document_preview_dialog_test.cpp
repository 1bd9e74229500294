#include "helpers/widgets/documents/document_preview_dialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/zenmor_log_format.h"
#include "helpers/widgets/documents/archive_password_dialog.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "support/archive_fixtures.h"
#include "support/dialog_host.h"
#include "support/hostile_pictures.h"
#include "support/markdown_test_support.h"
#include "support/pdf_fixtures.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "widgets/zenmor_text_field.h"

namespace {

QByteArray pngBytes(QSize size = QSize(40, 20)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

QByteArray pdfBytes() {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Hello"));
  }
  return out;
}

DocumentBytesLoader bytesOf(QByteArray bytes) {
  return [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
}

// The colour and weight of one character of a text view, from the formats of its laid-out paragraphs.
struct Paint {
  QColor color;
  std::optional<int> weight;
  bool isSeparator = false;  // the end of a line or paragraph, which has no colour of its own
  bool operator==(const Paint& other) const { return color == other.color && weight == other.weight; }
};

// Every character of the view's document, each paragraph laid out as the view lays it out on screen.
std::vector<Paint> shownPaint(QPlainTextEdit* view) {
  std::vector<Paint> paint;
  for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
    view->document()->documentLayout()->blockBoundingRect(b);
    const size_t first = paint.size();
    paint.resize(first + size_t(b.length()));
    paint.back().isSeparator = true;
    const QString text = b.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == QChar::LineSeparator) paint[first + size_t(i)].isSeparator = true;
    }
    for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
      for (int i = r.start; i < r.start + r.length; ++i) {
        Paint& p = paint[first + size_t(i)];
        p.color = r.format.foreground().color();
        if (r.format.hasProperty(QTextFormat::FontWeight)) p.weight = r.format.fontWeight();
      }
    }
  }
  paint.pop_back();  // the document's end
  return paint;
}

class DocumentPreviewDialogTest : public test::DialogHostTest {
 public:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::english())));
  }

  // Opens the preview and waits until its load has ended.
  DocumentPreviewView* open(const QString& name, QByteArray bytes, const QString& contentType = {}) {
    const QList<DocumentPreviewView*> before = window.findChildren<DocumentPreviewView*>();
    tasks.push_back(showDocumentBytesPreviewDialog(&window, name, bytesOf(std::move(bytes)), contentType));
    return newestView(before);
  }

  // The view shown and loaded that is not among `before` (a picture decodes off the interface
  // thread, so an earlier view may be ready before the newest).
  DocumentPreviewView* newestView(const QList<DocumentPreviewView*>& before = {}) {
    DocumentPreviewView* found = nullptr;
    test::waitUntil([&] {
      const auto views = window.findChildren<DocumentPreviewView*>();
      for (auto* v : views) {
        if (v->isVisible() && !v->loading() && !before.contains(v)) found = v;
      }
      return found != nullptr;
    });
    return found;
  }

  // The text of the named MyText inside a widget, or "" when there is none.
  static QString textOf(QWidget* in, const char* name) {
    auto* text = in->findChild<MyText*>(QString::fromLatin1(name));
    return text ? text->text() : QString();
  }

  ArchivePreviewList* settledList(QWidget* in) {
    ArchivePreviewList* list = nullptr;
    test::waitUntil([&] {
      list = in->findChild<ArchivePreviewList*>();
      return list && !list->loading();
    });
    return list;
  }

  std::vector<QCoro::Task<>> tasks;
};

TEST_F(DocumentPreviewDialogTest, EmptyUnsupportedAndFailedLoadsShowTheirTexts) {
  test::ShownMessages messages;
  DocumentPreviewView* empty = open(QStringLiteral("Report.pdf"), {});
  EXPECT_EQ(textOf(empty, "documentPreviewEmpty"), tr_("ws_document_preview_empty"));
  EXPECT_EQ(empty->findChild<PdfPreviewView*>(), nullptr);

  DocumentPreviewView* unsupported = open(QStringLiteral("setup.exe"), "MZ");
  EXPECT_EQ(textOf(unsupported, "documentPreviewUnsupported"), tr_("ws_document_preview_unsupported"));

  DocumentBytesLoader failing = []() -> QCoro::Task<QByteArray> {
    throw std::runtime_error("offline");
    co_return QByteArray();
  };
  tasks.push_back(showDocumentBytesPreviewDialog(&window, QStringLiteral("a.txt"), failing));
  DocumentPreviewView* failed = newestView();
  EXPECT_EQ(textOf(failed, "documentPreviewError"), tr_("ws_document_preview_failed"));
  EXPECT_EQ(messages.texts().size(), 1) << "the failure is also a snackbar";
}

TEST_F(DocumentPreviewDialogTest, APdfOpensInThePdfViewAndGarbageIsReported) {
  test::ShownMessages messages;
  DocumentPreviewView* real = open(QStringLiteral("Report.PDF"), pdfBytes());
  auto* view = real->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return view->pageState(0) == PdfPreviewView::PageState::drawn; }));
  EXPECT_EQ(view->pageCount(), 1);
  EXPECT_TRUE(messages.texts().isEmpty());

  DocumentPreviewView* broken = open(QStringLiteral("broken.pdf"), "this is no pdf");
  EXPECT_TRUE(test::waitUntil([&] { return messages.texts().contains(tr_("ws_document_preview_failed")); }));
  EXPECT_TRUE(broken->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf"))->isUnreadable());
}

// A picture that needs far more work to decode than it has bytes or pixels (a progressive JPEG of
// 3,000 scans, 60 KB; a GIF of 35 bytes whose logical screen of 8000 x 4000 dwarfs its one pixel,
// which the decoder made whole, 122 MiB shown as the preview) is refused before it is decoded and
// reported as a failed preview; the interface thread never decodes a previewed picture.
TEST_F(DocumentPreviewDialogTest, AnImageOfTooMuchWorkIsReportedWithoutTheInterfaceThreadDecodingIt) {
  const struct {
    const char* name;
    QByteArray bytes;
    const char* file;
    const char* type;
  } cases[] = {{"a JPEG of 3,000 scans", test::progressiveJpeg({2000, 2000}, 3000), "scan.jpg", "image/jpeg"},
               {"a GIF's screen around one pixel", test::gifScreenDwarfingItsImage({8000, 4000}), "scan.gif",
                "image/gif"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 started = test::threadCpuMs();
    DocumentPreviewView* preview = open(QString::fromLatin1(c.file), c.bytes, QString::fromLatin1(c.type));
    ASSERT_NE(preview, nullptr);
    const qint64 spent = test::threadCpuMs() - started;
    std::cout << "  a previewed " << c.name << ": " << spent << " ms of the interface thread" << std::endl;
    // The bound of the shapes, 1 s, scaled as the project scales timing bounds under sanitizers.
    EXPECT_LT(spent, test::kHostileBoundMs / 5);
    EXPECT_EQ(preview->findChild<ImagePanZoomView*>(), nullptr);
    EXPECT_EQ(textOf(preview, "documentPreviewError"), tr_("ws_document_preview_failed"));
  }
}

TEST_F(DocumentPreviewDialogTest, ImagesTurnInQuarterTurnsBothWays) {
  DocumentPreviewView* preview = open(QStringLiteral("photo"), pngBytes(), QStringLiteral("image/png"));
  auto* image = preview->findChild<ImagePanZoomView*>();
  ASSERT_NE(image, nullptr);
  test::click(preview->findChild<QToolButton*>(QStringLiteral("documentPreviewRotateCcw")));
  EXPECT_EQ(preview->quarterTurns(), 3);
  EXPECT_EQ(image->quarterTurns(), 3);
  for (int i = 0; i < 4; ++i) preview->rotateClockwise();
  EXPECT_EQ(preview->quarterTurns(), 3);
  preview->rotateClockwise();
  EXPECT_EQ(preview->quarterTurns(), 0);
  image->setZoom(100);
  EXPECT_EQ(image->zoom(), 6.0);
  image->setZoom(0.01);
  EXPECT_EQ(image->zoom(), 0.5);

  DocumentPreviewView* broken = open(QStringLiteral("photo.png"), "not an image");
  EXPECT_EQ(textOf(broken, "documentPreviewError"), tr_("ws_document_preview_failed"));
}

TEST_F(DocumentPreviewDialogTest, TextIsDecodedLeniently_AndSupportLogsAreHighlighted) {
  DocumentPreviewView* plain = open(QStringLiteral("notes.txt"), QByteArray("ok \xFF end"));
  auto* text = plain->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), QString::fromUtf8("ok \xEF\xBF\xBD end"));
  EXPECT_FALSE(text->property("highlighted").toBool());
  EXPECT_TRUE(text->isReadOnly());

  const QByteArray log =
      QByteArray(kZenmorLogMarkerLine) + "2026-01-02 10:00:00 REQ /zenmor.Docs/Get {\"id\": 1}\n";
  DocumentPreviewView* highlighted = open(QStringLiteral("zenmor.log"), log);
  auto* logView = highlighted->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
  ASSERT_NE(logView, nullptr);
  EXPECT_TRUE(logView->property("highlighted").toBool());
  EXPECT_EQ(logView->toPlainText().trimmed(), QString::fromUtf8(log).trimmed());
  QSet<QRgb> colours;
  for (const Paint& paint : shownPaint(logView)) colours.insert(paint.color.rgb());
  EXPECT_GT(colours.size(), 2) << "the runs are painted";
}

TEST_F(DocumentPreviewDialogTest, ALargeLogIsPaintedAsTheHighlighterPaintsIt_ParagraphByParagraphAsShown) {
  // Many screens of entries with JSON bodies, CR LF line ends in places and a lone CR at the end.
  QString log = QString::fromLatin1(kZenmorLogMarkerLine);
  for (int i = 0; i < 300; ++i) {
    log += QStringLiteral(
               "REQ 13.12.2026 09:05:%1\r\ngRPC POST /zenmor.Stocks/List [%2]\n{\n  \"n\": %1,\r\n"
               "  \"s\": \"a}\",\n  \"ok\": true\n}\n\n")
               .arg(i)
               .arg(i % 3 == 0 ? QStringLiteral("UNAUTHENTICATED") : QStringLiteral("OK"));
  }
  log += QStringLiteral("tail\rafter [500]");
  const qsizetype lines = log.count(u'\n') + 1;
  DocumentPreviewView* preview = open(QStringLiteral("support.log"), log.toUtf8());
  auto* view = preview->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->property("highlighted").toBool());
  QTextDocument* document = view->document();
  EXPECT_EQ(view->toPlainText(),
            QString(log).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));

  // The scroll bar spans every line at once; a paragraph gets its colours once it is shown.
  view->grab();
  const QTextBlock middle = document->findBlockByNumber(document->blockCount() / 2);
  QScrollBar* bar = view->verticalScrollBar();
  EXPECT_GT(bar->maximum(), lines - 60);
  bar->setValue(bar->maximum());
  view->grab();
  EXPECT_TRUE(view->cursorForPosition(QPoint(4, view->viewport()->height() - 4))
                  .block()
                  .text()
                  .endsWith(QStringLiteral("after [500]")));
  EXPECT_FALSE(document->lastBlock().layout()->formats().isEmpty());
  EXPECT_TRUE(middle.layout()->formats().isEmpty()) << "a paragraph never shown is not painted yet";

  // Each character shown has the colour and weight the highlighter gives its character of the text
  // (a CR of a CR LF pair is not shown).
  std::vector<Paint> expected;
  const QList<ZenmorLogRun> runs = highlightZenmorLog(log, ZenmorLogPalette::fromContentTheme());
  qsizetype at = 0;
  for (const ZenmorLogRun& run : runs) {
    for (qsizetype i = 0; i < run.text.size(); ++i, ++at) {
      if (log[at] == u'\r' && at + 1 < log.size() && log[at + 1] == u'\n') continue;
      expected.push_back({run.color, run.weight});
    }
  }
  const std::vector<Paint> shown = shownPaint(view);
  ASSERT_EQ(shown.size(), expected.size());
  int wrong = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].isSeparator || shown[i] == expected[i]) continue;
    if (++wrong <= 5) ADD_FAILURE() << "character " << i << " of the document";
  }
  EXPECT_EQ(wrong, 0);
}

// Line shapes that a wrapping text view lays out in time that grows with the square of a line: one
// line of a megabyte without a break opportunity took 53 s. Each opens, scrolls to its end and copies
// back whole, as it stands, within a bound on the UI thread's work.
TEST_F(DocumentPreviewDialogTest, LongLinesOfEveryShapeOpenScrollAndCopyWithinABound) {
  constexpr int kMegabyte = 1024 * 1024;
  QByteArray hex;
  for (int i = 0; hex.size() < kMegabyte; ++i) hex += QByteArray::number(i * 2654435761u % 65536, 16);
  QByteArray emoji;
  while (emoji.size() < kMegabyte) emoji += "\xF0\x9F\x98\x80";  // a surrogate pair each
  const QByteArray log = QByteArray(kZenmorLogMarkerLine) + "REQ 2026-01-02 10:00:00\n" +
                         "gRPC POST /zenmor.Docs/Upload [OK]\n{\"data\": \"" + hex + "\", \"tail\": [" +
                         QByteArray(200'000, '[') + "]}\nMSG 2026-01-02 10:00:01\nend [done]\n";
  struct Case {
    const char* name;
    const char* file;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"one hex line of a megabyte", "dump.txt", hex},
      {"a support log with a JSON line of a megabyte", "support.log", log},
      {"surrogate pairs on one line", "emoji.txt", emoji},
      {"words on one line", "words.txt", QByteArray("word ").repeated(kMegabyte / 5)},
      {"lone CRs only", "cr.txt", QByteArray(kMegabyte, '\r')},
      {"paragraph separators only", "ps.txt", QByteArray("\xE2\x80\xA9").repeated(kMegabyte / 3)},
      {"short lines around a long one", "mixed.csv",
       QByteArray("a;b\r\n").repeated(1000) + hex + "\r\n" + QByteArray("c;d\n").repeated(1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 started = test::threadCpuMs();
    DocumentPreviewView* preview = open(QString::fromLatin1(c.file), c.bytes);
    auto* view = preview->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
    ASSERT_NE(view, nullptr);
    view->grab();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    view->grab();
    bar->setValue(bar->maximum());
    view->grab();
    const qint64 ms = test::threadCpuMs() - started;
    EXPECT_LT(ms, test::kHostileBoundMs);
    std::cout << "  " << c.name << ": " << c.bytes.size() << " bytes, " << ms << " ms" << std::endl;

    const QString text = QString::fromUtf8(c.bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    view->selectAll();
    view->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == text) << "the copy is the text, without cuts";
    EXPECT_GT(view->document()->lastBlock().layout()->lineCount(), 0) << "the end was shown";
    if (QWidget* dialog = test::shownDialog(&window)) dialog->close();
    test::processEventsFor(std::chrono::milliseconds(50));
  }
}

// A megabyte of one letter and then 9,999 combining marks on its last one, three times: the view cut
// the marks into paragraphs of their own, each a cluster of thousands the shaper took whole (1.2 to
// 1.7 s to open, up to 1.2 s a page turn, optimised). The marks past a label's bound are shown as a
// label shows them, and the text goes on; opening, going to each run of marks and turning the pages
// around it stay within a second of the interface thread (scaled as timing bounds are under the
// sanitizers), and the copy holds every mark.
TEST_F(DocumentPreviewDialogTest, ALetterWithThousandsOfMarksOpensAndTurnsItsPagesWithinTheBound) {
  constexpr int kRuns = 3;
  QString text;
  for (int r = 0; r < kRuns; ++r) text += QString(1'000'000, u'a') + QString(9'999, QChar(0x0301));
  const qint64 bound = test::kHostileBoundMs / 5;
  qint64 started = test::threadCpuMs();
  DocumentPreviewView* preview = open(QStringLiteral("marks.txt"), text.toUtf8());
  auto* view = preview->findChild<OutsideTextView*>(QStringLiteral("documentPreviewText"));
  ASSERT_NE(view, nullptr);
  view->grab();
  const qint64 openMs = test::threadCpuMs() - started;

  qint64 worstTurn = 0;
  QTextCursor run(view->document());
  for (int r = 0; r < kRuns; ++r) {
    run = view->document()->find(QString(QChar(0x0301)), run);
    ASSERT_FALSE(run.isNull()) << "run " << r;
    const QTextCursor at(view->document()->findBlock(run.position()));
    const auto turn = [&](const std::function<void()>& step) {
      const qint64 from = test::threadCpuMs();
      step();
      view->grab();
      worstTurn = std::max(worstTurn, test::threadCpuMs() - from);
    };
    turn([&] {
      view->setTextCursor(at);
      view->ensureCursorVisible();
    });
    for (int page = 0; page < 3; ++page) turn([&] { QTest::keyClick(view, Qt::Key_PageDown); });
    for (int page = 0; page < 4; ++page) turn([&] { QTest::keyClick(view, Qt::Key_PageUp); });
    run.setPosition(run.position() + 1);
    run = view->document()->find(QStringLiteral("a"), run);
  }
  std::cout << "  opened in " << openMs << " ms, the slowest page turn " << worstTurn
            << " ms of the interface thread" << std::endl;
  EXPECT_LT(openMs, bound);
  EXPECT_LT(worstTurn, bound);

  // Each run shows as much as a label does, and the copy is the text.
  const QString shownRun = QString(kMaxShownMarkRun, QChar(0x0301)) + kShownCutMark + u'a';
  EXPECT_EQ(view->document()->toRawText().count(shownRun), kRuns - 1);
  EXPECT_FALSE(view->document()->toRawText().contains(QString(kMaxShownMarkRun + 1, QChar(0x0301))));
  view->selectAll();
  view->copy();
  EXPECT_TRUE(QGuiApplication::clipboard()->text() == text) << "the copy holds every mark";
}

// Text with marks of ordinary shapes, on lines long enough to be cut into paragraphs: Vietnamese with
// its tones as marks of their own, Hebrew with its points, a "zalgo" of thirty marks a letter, emoji with
// skin tones and joined families. Each is shown as it stands, and a paragraph ends only where one
// character as the user sees it ends (the view cut at 4,096 code units, between a letter and its marks
// or inside a family); a selection of all of it copies the text.
TEST_F(DocumentPreviewDialogTest, MarksOfOrdinaryTextAreShownWholeAndNoParagraphSplitsACharacter) {
  const QString zalgoLetter = u'z' + QString(kMaxShownMarkRun, QChar(0x0336));
  const struct {
    const char* name;
    QString word;
  } cases[] = {
      {"Vietnamese, decomposed",
       QStringLiteral("Tiếng Việt có dấu ").normalized(QString::NormalizationForm_D)},
      {"Vietnamese without spaces",
       QStringLiteral("TiếngViệtcódấu").normalized(QString::NormalizationForm_D)},
      {"Hebrew with points", QStringLiteral("בְּרֵאשִׁית")},
      {"a zalgo of thirty marks a letter", zalgoLetter},
      {"emoji with skin tones", QStringLiteral("👍🏽👋🏿")},
      {"joined families", QStringLiteral("👩‍👩‍👧‍👦")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString text;
    while (text.size() < 3 * OutsideTextView::kMaxParagraphChars) text += c.word;
    DocumentPreviewView* preview = open(QStringLiteral("marks.txt"), text.toUtf8());
    auto* view = preview->findChild<OutsideTextView*>(QStringLiteral("documentPreviewText"));
    ASSERT_NE(view, nullptr);
    view->grab();
    QTextDocument* document = view->document();
    ASSERT_GT(document->blockCount(), 2) << "the line is cut into paragraphs";
    EXPECT_EQ(document->toPlainText().remove(u'\n'), text) << "shown as it stands";

    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    int splits = 0;
    for (QTextBlock block = document->firstBlock().next(); block.isValid(); block = block.next()) {
      characters.setPosition(view->textOffset(block.position()));
      if (!characters.isAtBoundary()) ++splits;
    }
    EXPECT_EQ(splits, 0) << "paragraphs that begin inside a character";

    view->selectAll();
    view->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == text);
    if (QWidget* dialog = test::shownDialog(&window)) dialog->close();
    test::processEventsFor(std::chrono::milliseconds(50));
  }
}

// The preview takes the keys as soon as it opens, as a viewer does: Page Down and Page Up turn a page,
// Home and Ctrl+Home go to the start, End and Ctrl+End to the end, of a text (its view had no focus,
// and the keys went nowhere) and of an archive's list (the first and last entries).
TEST_F(DocumentPreviewDialogTest, ThePageAndEndKeysMoveThroughATextAndAnArchiveAtOnce) {
  QByteArray lines;
  for (int i = 1; i <= 5000; ++i) lines += "line " + QByteArray::number(i) + "\n";
  const struct {
    const char* name;
    const char* file;
    QByteArray bytes;
  } documents[] = {{"a text", "lines.txt", lines},
                   {"an archive", "many.tar.gz", test::manyEmptyFilesArchive(500)}};
  enum class Expect { start, end, onward, back };
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Expect expect;
  } presses[] = {
      {Qt::Key_PageDown, Qt::NoModifier, Expect::onward}, {Qt::Key_PageDown, Qt::NoModifier, Expect::onward},
      {Qt::Key_PageUp, Qt::NoModifier, Expect::back},     {Qt::Key_End, Qt::ControlModifier, Expect::end},
      {Qt::Key_Home, Qt::ControlModifier, Expect::start}, {Qt::Key_End, Qt::NoModifier, Expect::end},
      {Qt::Key_PageUp, Qt::NoModifier, Expect::back},     {Qt::Key_Home, Qt::NoModifier, Expect::start},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.name);
    DocumentPreviewView* preview = open(QString::fromLatin1(d.file), d.bytes);
    ASSERT_NE(preview, nullptr);
    if (ArchivePreviewList* list = preview->findChild<ArchivePreviewList*>()) {
      ASSERT_TRUE(test::waitUntil([list] { return !list->loading(); }));
    }
    auto* area = preview->findChild<QAbstractScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    // Where the view stands: its scroll bar, and for a list its current row; and whether its end is in
    // sight (the last row or the text's last line).
    auto* list = qobject_cast<QListView*>(area);
    auto* text = qobject_cast<QPlainTextEdit*>(area);
    const auto place = [&] { return list ? qint64(list->currentIndex().row()) : qint64(bar->value()); };
    const auto endShown = [&] {
      if (list)
        return list->currentIndex().row() == list->model()->rowCount() - 1 && bar->value() == bar->maximum();
      const QTextBlock bottom = text->cursorForPosition(QPoint(4, text->viewport()->height() - 4)).block();
      return bottom.blockNumber() >= text->document()->blockCount() - 2;
    };
    QWidget* dialog = preview->window();
    // The view takes the keys once it is there; a busy machine may show the dialog, and make it the
    // active window, a while after the view was made. The keys are pressed once the view has them.
    const auto hasTheKeys = [&] {
      const QWidget* focus = dialog->focusWidget();
      return focus && (focus == area || area->isAncestorOf(focus));
    };
    ASSERT_TRUE(QTest::qWaitFor(hasTheKeys, 10000))
        << "the keys go to "
        << (dialog->focusWidget() ? dialog->focusWidget()->metaObject()->className() : "nothing");
    for (const auto& p : presses) {
      SCOPED_TRACE(QKeySequence(p.key | p.modifiers).toString().toStdString());
      const qint64 before = place();
      // As the user presses it: to whatever has the keys in the preview's window.
      QWidget* target = dialog->focusWidget();
      ASSERT_NE(target, nullptr) << "nothing takes the keys";
      QTest::keyClick(target, p.key, p.modifiers);
      QCoreApplication::processEvents();
      const qint64 after = place();
      switch (p.expect) {
        case Expect::start:
          EXPECT_EQ(bar->value(), 0);
          EXPECT_EQ(after, 0);
          break;
        case Expect::end:
          EXPECT_TRUE(endShown());
          EXPECT_GT(after, before);
          break;
        case Expect::onward:
          EXPECT_GT(after, before);
          break;
        case Expect::back:
          EXPECT_LT(after, before);
          break;
      }
    }
    if (QWidget* shown = test::shownDialog(&window)) shown->close();
    test::processEventsFor(std::chrono::milliseconds(50));
  }
}

// Blank lines with CR LF ends: the pairs were replaced with QString::replace, which moves the rest of the
// text once for each batch of pairs it finds (25 MB took 16.4 s, the same lines with LF ends 1.7 s). A
// text with CR LF ends opens in about the time of the same text with LF ends.
TEST_F(DocumentPreviewDialogTest, CrLfLineEndsOpenInTheTimeOfLfOnes) {
  constexpr int kLines = 2'000'000;
  qint64 ms[2] = {};
  const QByteArray ends[2] = {QByteArray("\n"), QByteArray("\r\n")};
  for (int i = 0; i < 2; ++i) {
    const QByteArray bytes = ends[i].repeated(kLines);
    const qint64 started = test::threadCpuMs();
    DocumentPreviewView* preview = open(QStringLiteral("blank.csv"), bytes);
    auto* view = preview->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
    ASSERT_NE(view, nullptr);
    view->grab();
    ms[i] = test::threadCpuMs() - started;
    auto* text = qobject_cast<OutsideTextView*>(view);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->shownText(), QString(kLines, u'\n'));
    if (QWidget* dialog = test::shownDialog(&window)) dialog->close();
    test::processEventsFor(std::chrono::milliseconds(50));
  }
  std::cout << "  LF " << ms[0] << " ms, CR LF " << ms[1] << " ms" << std::endl;
  EXPECT_LT(ms[1], 2 * ms[0] + 500) << "CR LF " << ms[1] << " ms, LF " << ms[0] << " ms";
}

// Files at the preview's limits, each of an ordinary shape: texts and markdown of 25 MB (the upload
// limit) and markdown of 256 KB. The text was decoded and cut into paragraphs on the interface thread
// (markdown of 25 MB twice over: 3.8 s with the sanitizers, a 25 MB text about a second optimised), and
// markdown beyond the renderer's budget (a list of 65,000 items) was laid out whole as its source. Each is
// on screen within a second of the interface thread (scaled as the project scales timing bounds under the
// sanitizers).
TEST_F(DocumentPreviewDialogTest, FilesAtTheLimitsReachTheScreenWithinASecondOfTheInterfaceThread) {
  constexpr qsizetype kUploadLimit = 25 * 1024 * 1024;
  constexpr qsizetype kMarkdownLimit = 256 * 1024;
  const auto linesUpTo = [](qsizetype bytes, const std::function<QByteArray(int)>& line) {
    QByteArray out;
    out.reserve(bytes + 256);
    for (int i = 0; out.size() < bytes; ++i) out += line(i);
    out.truncate(bytes);
    return out;
  };
  struct Case {
    const char* name;
    const char* file;
    std::function<QByteArray()> bytes;
    const char* shownAs;  // the object name of the view that shows it
  };
  const Case cases[] = {
      {"a CSV with CR LF ends", "stock.csv",
       [&] {
         return linesUpTo(kUploadLimit, [](int i) {
           return QByteArray::number(i) + ";BLT-" + QByteArray::number(i % 9000) + ";Bolt M8x40;" +
                  QByteArray::number(i * 7 % 10000) + ";pcs\r\n";
         });
       },
       "documentPreviewText"},
      {"a support log", "support.log",
       [&] {
         return QByteArray(kZenmorLogMarkerLine) + linesUpTo(kUploadLimit - 32, [](int i) {
                  return "REQ 2026-03-05 10:00:" + QByteArray::number(i % 60) +
                         "\n/zenmor.stock.StockService/ListStockItems [OK]\n{\n  \"page\": " +
                         QByteArray::number(i) + ",\n  \"query\": \"Bolt M8\"\n}\n\n";
                });
       },
       "documentPreviewText"},
      {"markdown at the upload limit", "minutes.md",
       [&] {
         return linesUpTo(kUploadLimit, [](int i) {
           return "## Meeting " + QByteArray::number(i) +
                  "\n\nThe stock of warehouse 4 was counted on Monday by the evening shift.\n\n";
         });
       },
       "documentPreviewText"},
      {"markdown paragraphs", "notes.md",
       [&] {
         return linesUpTo(kMarkdownLimit, [](int i) {
           return "The stock of warehouse " + QByteArray::number(i) +
                  " was counted on Monday by the evening shift, and every difference was written down "
                  "for the **monthly report**.\n\n";
         });
       },
       "documentPreviewMarkdown"},
      {"markdown of 65,000 list items", "items.md", [] { return QByteArray("- a\n").repeated(65'000); },
       "documentPreviewMarkdown"},
      {"markdown of Hebrew and Latin", "mixed.md",
       [&] {
         return linesUpTo(kMarkdownLimit, [](int i) {
           return "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D stock " + QByteArray::number(i) +
                  " \xD7\x91\xD7\x9E\xD7\x97\xD7\xA1\xD7\x9F on Monday, \xD7\xA0\xD7\xA1\xD7\xA4\xD7\xA8 "
                  "against the plan.\n\n";
         });
       },
       "documentPreviewMarkdown"},
      {"markdown headings", "headings.md",
       [&] {
         return linesUpTo(kMarkdownLimit, [](int i) {
           return QByteArray(i % 6 + 1, '#') + " Section " + QByteArray::number(i) + "\n\n";
         });
       },
       "documentPreviewMarkdown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = c.bytes();
    const QList<DocumentPreviewView*> before = window.findChildren<DocumentPreviewView*>();
    const qint64 started = test::threadCpuMs();
    tasks.push_back(showDocumentBytesPreviewDialog(&window, QString::fromLatin1(c.file), bytesOf(bytes)));
    // Waits in the event loop without polling it: polling would count as the interface thread's work.
    DocumentPreviewView* preview = nullptr;
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!deadline.hasExpired()) {
      for (auto* view : window.findChildren<DocumentPreviewView*>())
        if (!before.contains(view)) preview = view;
      if (preview && !preview->loading()) break;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ASSERT_TRUE(preview && !preview->loading());
    auto* shown = preview->findChild<QWidget*>(QString::fromLatin1(c.shownAs));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    preview->window()->grab();
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  " << c.name << ": " << bytes.size() << " bytes, " << ms << " ms" << std::endl;
    EXPECT_LT(ms, test::kHostileBoundMs / 5);
    if (QWidget* dialog = test::shownDialog(&window)) dialog->close();
    test::processEventsFor(std::chrono::milliseconds(50));
  }
}

// A PDF of 100,000 empty pages: shown whole, its pages were laid out one by one (14 s), and again at
// every resize. It opens a page at a time with a row to turn them; a short one still scrolls whole.
TEST_F(DocumentPreviewDialogTest, APdfOfManyPagesShowsAPageAtATimeAndTurnsThem) {
  const qint64 started = test::threadCpuMs();
  DocumentPreviewView* preview = open(QStringLiteral("pages.pdf"), test::emptyPagesPdf(100'000));
  auto* view = preview->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return view->isOpened(); }));
  preview->window()->grab();
  preview->window()->resize(preview->window()->size() + QSize(40, 30));
  preview->window()->grab();
  const qint64 ms = test::threadCpuMs() - started;
  EXPECT_LT(ms, test::kHostileBoundMs);
  std::cout << "  100,000 pages: " << ms << " ms" << std::endl;

  EXPECT_EQ(view->pageCount(), 100'000);
  EXPECT_FALSE(view->isContinuous());
  auto* page = preview->findChild<MyText*>(QStringLiteral("documentPreviewPdfPage"));
  auto* previous = preview->findChild<QToolButton*>(QStringLiteral("documentPreviewPdfPrevious"));
  auto* next = preview->findChild<QToolButton*>(QStringLiteral("documentPreviewPdfNext"));
  ASSERT_TRUE(page && previous && next);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 100000"));
  EXPECT_FALSE(previous->isEnabled());
  test::click(next);
  test::click(next);
  EXPECT_EQ(page->text(), QStringLiteral("Page 3 of 100000"));
  EXPECT_EQ(view->currentPage(), 2);
  test::click(previous);
  EXPECT_EQ(page->text(), QStringLiteral("Page 2 of 100000"));
  EXPECT_TRUE(previous->isEnabled());
  // A page past the first thousand is drawn once its size has come.
  view->showPage(99'999);
  EXPECT_EQ(page->text(), QStringLiteral("Page 100000 of 100000"));
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(test::waitUntil([&] { return view->pageState(99'999) == PdfPreviewView::PageState::drawn; }));
  // The keys turn the pages too: Page Up at a page's top goes to the one before, Ctrl+Home to the first.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home);
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(view->currentPage(), 99'998);
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(page->text(), QStringLiteral("Page 1 of 100000"));

  DocumentPreviewView* shortOne = open(QStringLiteral("short.pdf"), test::emptyPagesPdf(3));
  auto* whole = shortOne->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf"));
  ASSERT_TRUE(test::waitUntil([&] { return whole->isOpened(); }));
  EXPECT_EQ(whole->pageCount(), 3);
  EXPECT_TRUE(whole->isContinuous());
  EXPECT_FALSE(shortOne->findChild<QWidget*>(QStringLiteral("documentPreviewPdfPages"))->isVisible());
}

TEST_F(DocumentPreviewDialogTest, MarkdownSwitchesBetweenRenderedAndSource) {
  DocumentPreviewView* blank = open(QStringLiteral("notes"), "   \n  ", QStringLiteral("text/markdown"));
  EXPECT_EQ(textOf(blank, "documentPreviewMarkdownEmpty"), tr_("markdown_editor_empty"));
  test::click(blank->findChild<QWidget*>(QStringLiteral("documentPreviewMarkdownSource")));
  EXPECT_TRUE(blank->showSource());
  auto* source = blank->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isVisible());
  EXPECT_EQ(source->toPlainText(), QStringLiteral("   \n  "));
  test::click(blank->findChild<QWidget*>(QStringLiteral("documentPreviewMarkdownView")));
  EXPECT_FALSE(blank->showSource());
  EXPECT_FALSE(source->isVisible());

  DocumentPreviewView* doc = open(QStringLiteral("readme.md"), "# Title\n\ntext");
  EXPECT_NE(doc->findChild<QWidget*>(QStringLiteral("documentPreviewMarkdown")), nullptr);
}

// An ordinary markdown document of a megabyte (6,000 sections, each with a list and a small table) opens
// drawn as markdown within the bound of the interface thread's work: it is built off that thread, and only
// the parts that come into sight are laid out (built and laid out whole, it took 8.2 s sanitized, 2.3 s
// optimised). Scrolled to its end, the last section is drawn.
TEST_F(DocumentPreviewDialogTest, AMarkdownDocumentOfAMegabyteOpensDrawnWithinTheBoundAndScrollsToItsEnd) {
  const QByteArray bytes = test::ordinaryMarkdownDocument(6000).toUtf8();
  ASSERT_GT(bytes.size(), 1'000'000);
  const qint64 bound = test::kHostileBoundMs / 5;  // a second, scaled as timing bounds are under sanitizers
  qint64 started = test::threadCpuMs();
  DocumentPreviewView* preview = open(QStringLiteral("stocktaking.md"), bytes);
  auto* body = preview->findChild<BroadcastMarkdownBody*>(QStringLiteral("documentPreviewMarkdown"));
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(test::waitUntil([body] { return !body->building(); }, std::chrono::seconds(60)));
  QWidget* dialog = test::shownDialog(&window);
  ASSERT_NE(dialog, nullptr);
  (void)dialog->grab();
  QCoreApplication::processEvents();
  (void)dialog->grab();
  const qint64 openMs = test::threadCpuMs() - started;

  QList<MarkdownSegmentView*> views;
  for (QWidget* segment : body->segmentWidgets()) {
    auto* view = qobject_cast<MarkdownSegmentView*>(segment);
    ASSERT_NE(view, nullptr) << "a part is shown as its source";
    views.append(view);
  }
  ASSERT_GT(views.size(), 1);
  EXPECT_FALSE(views.first()->waitsToBeSeen());
  EXPECT_TRUE(views.first()->document()->toPlainText().contains(QStringLiteral("Section 0")));
  EXPECT_TRUE(views.last()->waitsToBeSeen()) << "a part out of sight is laid out before it is seen";

  // To the end, again as the heights of the parts come into sight replace their estimates.
  auto* area = qobject_cast<QScrollArea*>(body->parentWidget()->parentWidget());
  ASSERT_NE(area, nullptr);
  started = test::threadCpuMs();
  for (int round = 0; round < 5; ++round) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    (void)dialog->grab();
    QCoreApplication::processEvents();
  }
  const qint64 scrollMs = test::threadCpuMs() - started;
  std::cout << "  opened in " << openMs << " ms, scrolled to the end in " << scrollMs
            << " ms of the interface thread" << std::endl;
  EXPECT_LT(openMs, bound);
  EXPECT_LT(scrollMs, bound);
  EXPECT_FALSE(views.last()->waitsToBeSeen());
  EXPECT_TRUE(views.last()->document()->toPlainText().contains(QStringLiteral("Section 5999")));
  const int laidOut = int(std::count_if(views.cbegin(), views.cend(),
                                        [](MarkdownSegmentView* view) { return !view->waitsToBeSeen(); }));
  EXPECT_LT(laidOut, views.size() / 4) << "parts never in sight were laid out";
}

// The entries are rows of an item view: a click, Enter or a double-click on one that can be previewed
// opens its nested preview, titled by the entry's last segment; one that cannot (a program) opens
// nothing. A row that can be previewed shows the preview's eye while it is selected.
TEST_F(DocumentPreviewDialogTest, ArchiveEntriesOpenNestedPreviewsTitledByTheirLastSegment) {
  const QByteArray zip = test::writeArchive(
      "zip", {{QStringLiteral("docs/a/plan.png"), pngBytes()}, {QStringLiteral("setup.exe"), "MZ"}});
  DocumentPreviewView* preview = open(QStringLiteral("bundle.zip"), zip);
  ArchivePreviewList* list = settledList(preview);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries().size(), 2);
  auto* view = list->findChild<QListView*>(QStringLiteral("archivePreviewScroll"));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->model()->rowCount(), 2);
  int plan = -1;
  int exe = -1;
  for (int i = 0; i < list->entries().size(); ++i) {
    if (list->entries()[i].path == QStringLiteral("docs/a/plan.png")) plan = i;
    if (list->entries()[i].path == QStringLiteral("setup.exe")) exe = i;
  }
  ASSERT_TRUE(plan >= 0 && exe >= 0);
  EXPECT_EQ(view->model()->index(plan, 0).data().toString(), QStringLiteral("docs/a/plan.png"));
  const auto rowCentre = [view](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };

  // The eye of the preview action on the selected row that opens, none on the one that does not: the
  // row's right end is drawn over its background.
  const auto eyeDrawn = [&](int row) {
    view->setCurrentIndex(view->model()->index(row, 0));
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    // Inside the row's rounded corners.
    const QImage shot =
        view->viewport()->grab(QRect(rect.right() - 34, rect.top() + 8, 26, rect.height() - 20)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y));
    return colours.size() > 1;
  };
  EXPECT_TRUE(eyeDrawn(plan));
  EXPECT_FALSE(eyeDrawn(exe));

  const auto nestedPreviews = [&] {
    QList<DocumentPreviewView*> nested;
    for (auto* v : window.findChildren<DocumentPreviewView*>())
      if (v != preview) nested.append(v);
    return nested;
  };
  const auto closeNested = [&] {
    AppModalDialog* top = test::shownDialog(&window);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->findChild<DocumentPreviewView*>(), preview);
    top->reject();
    ASSERT_TRUE(test::waitUntil([&] { return nestedPreviews().isEmpty(); }));
  };

  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(exe));
  test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(nestedPreviews().isEmpty()) << "nothing opens";
  view->setCurrentIndex(view->model()->index(exe, 0));
  QTest::keyClick(view, Qt::Key_Return);
  test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(nestedPreviews().isEmpty()) << "nothing opens by Enter either";

  const struct {
    const char* name;
    std::function<void()> act;
  } ways[] = {
      {"a click", [&] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(plan)); }},
      {"Enter",
       [&] {
         view->setCurrentIndex(view->model()->index(plan, 0));
         QTest::keyClick(view, Qt::Key_Enter);
       }},
      {"a double-click",
       [&] {
         // As the window system sends it: press, release, the double-click, release.
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(plan));
         QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowCentre(plan));
         QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rowCentre(plan));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    way.act();
    DocumentPreviewView* nested = nullptr;
    test::waitUntil([&] {
      const QList<DocumentPreviewView*> all = nestedPreviews();
      nested = all.size() == 1 && !all[0]->loading() ? all[0] : nullptr;
      return nested != nullptr;
    });
    test::processEventsFor(std::chrono::milliseconds(50));
    ASSERT_EQ(nestedPreviews().size(), 1) << "one preview for one action";
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->name(), QStringLiteral("plan.png"));
    EXPECT_EQ(nested->kind(), DocumentPreviewKind::image);
    EXPECT_NE(nested->findChild<ImagePanZoomView*>(), nullptr);
    closeNested();
  }

  DocumentPreviewView* broken = open(QStringLiteral("x.tar"), QByteArray(600, 'x'));
  ArchivePreviewList* failed = settledList(broken);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->error(), tr_("ws_document_preview_archive_failed"));
}

// Entry names that would pose as others: a right-to-left override made "bidi_\u202Egnp.exe" read as
// "bidi_exe.png", and escape sequences, bells, backspaces, DEL and zero-width characters were passed to
// the list as they stand. Each is shown as a mark of its own ("�"), so that every name reads as what it is;
// the entry opens by its stored name, and its preview is titled with the name as the list shows it.
TEST_F(DocumentPreviewDialogTest, ArchiveEntryNamesShowTheirHiddenCharactersAndOpenByTheirStoredNames) {
  struct Name {
    QString stored;
    QString shown;
  };
  const QChar replacement(0xFFFD);
  const QList<Name> names{
      {u"bidi_\u202Egnp.exe"_qs, u"bidi_"_qs + replacement + u"gnp.exe"_qs},
      {u"embedded_\u202Bfdp.txt"_qs, u"embedded_"_qs + replacement + u"fdp.txt"_qs},
      {u"isolate_\u2067gnp\u2069.exe"_qs,
       u"isolate_"_qs + replacement + u"gnp"_qs + replacement + u".exe"_qs},
      {u"esc_\u001B[8mhidden.txt"_qs, u"esc_"_qs + replacement + u"[8mhidden.txt"_qs},
      {u"bell\u0007.txt"_qs, u"bell"_qs + replacement + u".txt"_qs},
      {u"back\u0008\u0008\u0008exe.txt"_qs, u"back"_qs + QString(3, replacement) + u"exe.txt"_qs},
      {u"del\u007F.txt"_qs, u"del"_qs + replacement + u".txt"_qs},
      {u"zero\u200Bwidth.txt"_qs, u"zero"_qs + replacement + u"width.txt"_qs},
      {u"docs/plain.txt"_qs, u"docs/plain.txt"_qs},
  };
  QList<test::ArchiveFixtureFile> files;
  for (const Name& name : names) files.append({name.stored, "content of " + name.stored.toUtf8()});
  DocumentPreviewView* preview = open(QStringLiteral("names.zip"), test::writeArchive("zip", files));
  ArchivePreviewList* list = settledList(preview);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries().size(), names.size());
  auto* view = list->findChild<QListView*>(QStringLiteral("archivePreviewScroll"));
  ASSERT_NE(view, nullptr);
  const auto rowOf = [&](const QString& stored) {
    for (int i = 0; i < list->entries().size(); ++i)
      if (list->entries()[i].path == stored) return i;
    return -1;
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.shown.toStdString());
    const int row = rowOf(name.stored);
    ASSERT_GE(row, 0) << "the entry keeps its stored path";
    const QModelIndex index = view->model()->index(row, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), name.shown);
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), name.shown);
    EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), name.shown);
  }

  // A text whose name hides an escape sequence opens as the text it is, by its stored name.
  const int esc = rowOf(names[3].stored);
  view->setCurrentIndex(view->model()->index(esc, 0));
  QTest::keyClick(view, Qt::Key_Enter);
  DocumentPreviewView* nested = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* v : window.findChildren<DocumentPreviewView*>())
      if (v != preview && !v->loading()) nested = v;
    return nested != nullptr;
  }));
  EXPECT_EQ(nested->name(), names[3].stored);
  EXPECT_EQ(nested->kind(), DocumentPreviewKind::text);
  auto* text = nested->findChild<QPlainTextEdit*>(QStringLiteral("documentPreviewText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), u"content of "_qs + names[3].stored);
  AppModalDialog* top = test::shownDialog(&window);
  ASSERT_NE(top, nullptr);
  auto* frame = top->findChild<ReportModalTemplate*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->title(),
            tr_(QStringLiteral("ws_document_preview_title"), {{QStringLiteral("name"), names[3].shown}}));
  top->reject();
}

TEST_F(DocumentPreviewDialogTest, AnEncryptedArchiveAsksUntilThePasswordIsRightOrTheUserGivesUp) {
  const QByteArray zip =
      test::writeLibarchiveZip({{QStringLiteral("secret.txt"), "hidden", "zipcrypt"}}, QByteArray("pw"));
  DocumentPreviewView* preview = open(QStringLiteral("locked.zip"), zip);
  auto* list = preview->findChild<ArchivePreviewList*>();
  ASSERT_NE(list, nullptr);

  // A wrong password must keep the dialog: it is watched through a guard, as Enter may close it.
  const QPointer<ArchivePasswordDialog> asking =
      dialog("archivePasswordDialog")->findChild<ArchivePasswordDialog*>();
  ASSERT_TRUE(asking);
  EXPECT_TRUE(list->loading()) << "the progress stays under the dialog";
  auto* input = asking->field()->lineEdit();

  // An empty field never reaches the decoder.
  test::click(dialog("archivePasswordDialog")->findChild<QWidget*>(QStringLiteral("archivePasswordUnlock")));
  EXPECT_EQ(asking->errorText(), tr_("ws_document_preview_archive_password_required"));

  type(input, QStringLiteral("wrong"));
  EXPECT_TRUE(asking->errorText().isEmpty()) << "an edit clears the error";
  pressEnter(input);
  EXPECT_TRUE(test::waitUntil(
      [&] { return asking && asking->errorText() == tr_("ws_document_preview_archive_password_wrong"); }));
  EXPECT_TRUE(isOpen("archivePasswordDialog"));

  test::click(dialog("archivePasswordDialog")->findChild<QWidget*>(QStringLiteral("archivePasswordCancel")));
  EXPECT_TRUE(test::waitUntil([&] { return !list->loading(); }));
  EXPECT_TRUE(list->needsPassword());
  EXPECT_EQ(list->error(), tr_("ws_document_preview_archive_password_required"));
  auto* unlock = list->findChild<QWidget*>(QStringLiteral("archivePreviewUnlock"));
  ASSERT_NE(unlock, nullptr);

  test::click(unlock);
  auto* again = dialog("archivePasswordDialog")->findChild<ArchivePasswordDialog*>();
  ASSERT_NE(again, nullptr);
  type(again->field()->lineEdit(), QStringLiteral("pw "));
  pressEnter(again->field()->lineEdit());
  EXPECT_TRUE(test::waitUntil([&] { return !list->needsPassword() && list->entries().size() == 1; }));
  EXPECT_FALSE(list->error().has_value());
  EXPECT_EQ(list->entries().first().path, QStringLiteral("secret.txt"));
}

}  // namespace
