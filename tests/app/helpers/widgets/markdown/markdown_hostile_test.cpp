// Texts built to hurt the renderer: each is drawn (as markdown, or as its plain source beyond the
// caps) in bounded time, without a crash.
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <iostream>

#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "support/markdown_test_support.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

// CPU time used so far by the calling thread, in whole milliseconds: 2 s and 345,678,901 ns give
// 2345. Only the difference of two readings on the same thread means anything; sleep and the work
// of other threads are not in it.
qint64 threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QString repeat(const QString& s, int n) {
  return s.repeated(n);
}

// The header row comes on top of `rows`: table(2, 1) is a header of two cells, the line of dashes
// and one row of two cells, so table(200, 20) holds 4,200 cells.
QString table(int cols, int rows) {
  const QString header = repeat(QString::fromUtf8("|h"), cols) + QString::fromUtf8("|\n") +
                         repeat(QString::fromUtf8("|---"), cols) + QString::fromUtf8("|\n");
  return header + repeat(repeat(QString::fromUtf8("|c"), cols) + QString::fromUtf8("|\n"), rows);
}

// Tables `levels` deep, each of `rows` rows of `columns` cells, every cell spanning `rowspan` rows and
// `colspan` columns and holding the next level; side by side until the text is `kilobytes` long.
QString spanTables(int kilobytes, int levels, int rows, int columns, int rowspan, int colspan) {
  // A std::function because the lambda calls itself, by reference, for the next level. With three
  // levels of 3 x 3 cells, one outer table holds 9 tables and each of those 9 more: 91 tables and
  // 729 innermost cells.
  const std::function<QString(int)> table = [&](int level) {
    QString html = QString::fromUtf8("<table>");
    for (int r = 0; r < rows; ++r) {
      html += QString::fromUtf8("<tr>");
      for (int c = 0; c < columns; ++c) {
        html += QStringLiteral("<td rowspan=\"%1\" colspan=\"%2\">").arg(rowspan).arg(colspan);
        html += level < levels ? table(level + 1) : QString::fromUtf8("cell");
        html += QString::fromUtf8("</td>");
      }
      html += QString::fromUtf8("</tr>");
    }
    return html + QString::fromUtf8("</table>");
  };
  // The length is checked before a whole outer table is added, so the text can end up longer than
  // asked by nearly one such table.
  QString text;
  while (text.size() < kilobytes * 1024) text += table(1) + QString::fromUtf8("\n\n");
  return text;
}

// The outcome expected of a body: `markdown` when all its segments are rendered, `source` when at
// least one is shown as plain text.
enum class Drawn { markdown, source };

struct Hostile {
  const char* name;
  // A function, not a string, so that a text of up to megabytes exists only while its own case
  // runs.
  std::function<QString()> text;
  Drawn drawn;
};

// Draws each text in a scroll area of its own, waits for the build, paints it, and then checks two
// things: the time the interface thread spent, and whether the body fell back to source exactly
// where the case says so.
TEST(MarkdownHostileTest, EveryShapeIsDrawnInBoundedTime) {
  test::resetAppearance();
  const Hostile cases[] = {
      {"unterminated fence", [] { return QString::fromUtf8("```\n- [ ] a\nnever closed"); }, Drawn::markdown},
      {"unterminated span", [] { return QString::fromUtf8("a <span style=\"color:#DC3545\">b **c"); },
       Drawn::markdown},
      {"unterminated link", [] { return QString::fromUtf8("[abc](https://example.com"); }, Drawn::markdown},
      {"unterminated tags", [] { return QString::fromUtf8("<table><tr><td>a <b\n\n<a href=\"x\n\n<!-- b"); },
       Drawn::markdown},
      {"CR line ends", [] { return QString::fromUtf8("- [ ] a\r- [x] b\r> q\r:::center\rc\r:::"); },
       Drawn::markdown},
      {"NUL and lone surrogates",
       [] { return QString::fromUtf8("a\0b") + QChar(0xD800) + QString::fromUtf8("c") + QChar(0xDC00); },
       Drawn::markdown},
      {"bullets 10000 deep", [] { return repeat(QString::fromUtf8("- "), 10000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"numbers 10000 deep", [] { return repeat(QString::fromUtf8("1. "), 10000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"quotes 10000 deep", [] { return repeat(QString::fromUtf8("> "), 10000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"quoted lists 5000 deep",
       [] { return repeat(QString::fromUtf8("> - "), 5000) + QString::fromUtf8("[ ] x"); }, Drawn::markdown},
      {"inline spans 3000 deep",
       [] {
         return repeat(QString::fromUtf8("<span style=\"color:#123456\">"), 3000) + QString::fromUtf8("x");
       },
       Drawn::markdown},
      {"HTML tables 5000 deep",
       [] { return repeat(QString::fromUtf8("<table><tr><td>"), 5000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"HTML tables 10000 deep",
       [] { return repeat(QString::fromUtf8("<table><tr><td>"), 10000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"HTML lists 10000 deep",
       [] { return repeat(QString::fromUtf8("<ul><li>"), 10000) + QString::fromUtf8("x"); }, Drawn::markdown},
      {"HTML quotes, headings and preformatted text 5000 deep",
       [] { return repeat(QString::fromUtf8("<blockquote><h2>a<pre>b\n"), 5000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"HTML items, rules and paragraphs 20000 long",
       [] { return QString::fromUtf8("<ol>") + repeat(QString::fromUtf8("<li>a<hr><p>b"), 20000); },
       Drawn::markdown},
      {"HTML tables three deep in cells spanning rows (35 KB)", [] { return spanTables(35, 3, 3, 3, 20, 1); },
       Drawn::markdown},
      {"HTML tables three deep in cells spanning rows (256 KB)",
       [] { return spanTables(256, 3, 4, 4, 20, 1); }, Drawn::markdown},
      {"HTML tables three deep in cells spanning rows and columns (256 KB)",
       [] { return spanTables(256, 3, 3, 5, 20, 20); }, Drawn::markdown},
      {"an HTML table of one wide row, then rows of one cell",
       [] {
         // Only 5,000 cells are written, but a full grid would be 2,500 columns by 2,501 rows,
         // over six million cells.
         return QString::fromUtf8("<table><tr>") + repeat(QString::fromUtf8("<td>x"), 2500) +
                repeat(QString::fromUtf8("<tr><td>y"), 2500) + QString::fromUtf8("</table>");
       },
       Drawn::markdown},
      {"an HTML table of empty rows under a spanning cell",
       [] {
         // The spanning cell claims 20 columns and the rows after it hold nothing: laid out in
         // full they would come to about 1.2 million empty cells from one written cell.
         return QString::fromUtf8("<table><td rowspan=20 colspan=20>x") +
                repeat(QString::fromUtf8("<tr>"), 60000);
       },
       Drawn::markdown},
      {"table 200 x 20000", [] { return table(200, 20000); }, Drawn::source},
      {"table 200 x 20", [] { return table(200, 20); }, Drawn::markdown},
      {"table 200 x 120 (over the cell budget)", [] { return table(200, 120); }, Drawn::source},
      {"bad colours and sizes",
       [] {
         // Sizes that are huge, negative, not a number or infinite, and colours that are malformed
         // or missing. None of them may stop the text from being rendered.
         return QString::fromUtf8(
             "<span style=\"color:#zzzzzz;font-size:1e308px\">a</span> <span "
             "style=\"font-size:-5px\">b</span> "
             "<span style=\"font-size:NaNpx;color:\">c</span> <span style=\"font-size:infpx\">d</span> "
             "<span style=\"color:#12345678\">e</span> <span style=\";;:;\">f</span>");
       },
       Drawn::markdown},
      {"nested brackets after a link definition (80 KB)",
       [] {
         return QString::fromUtf8("[a]: /u\n\n") + repeat(QString::fromUtf8("["), 40000) +
                repeat(QString::fromUtf8("]"), 40000);
       },
       Drawn::source},
      {"nested brackets at the cap",
       [] {
         // Each opening part holds two brackets, so 1,500 of them with 3,000 closings make a nest
         // 3,000 deep that is still rendered.
         return QString::fromUtf8("[a]: /u\n\n") + repeat(QString::fromUtf8("[![ "), 1500) +
                repeat(QString::fromUtf8("] "), 3000);
       },
       Drawn::markdown},
      {"]([ lines (160 KB)", [] { return repeat(QString::fromUtf8("]([\n"), 40000); }, Drawn::source},
      {"]([ lines (1 MB)", [] { return repeat(QString::fromUtf8("]([\n"), 250000); }, Drawn::source},
      {"bracket nests at the depth cap, one a paragraph (1 MB)",
       [] {
         // Each nest is 2,900 deep, less than the 3,000 rendered in the case above, so it is not
         // the depth of one nest but the 170 of them together that lead to the source.
         return QString::fromUtf8("[a]: /u\n\n") +
                repeat(repeat(QString::fromUtf8("["), 2900) + repeat(QString::fromUtf8("]"), 2900) +
                           QString::fromUtf8("\n\n"),
                       170);
       },
       Drawn::source},
      {"bare web addresses in one paragraph (1 MB)",
       [] { return repeat(QString::fromUtf8("www.a.com "), 100000); }, Drawn::source},
      {"bare web addresses a paragraph each (500 KB)",
       [] { return repeat(QString::fromUtf8("www.a.com\n\n"), 45000); }, Drawn::markdown},
      {"]([ lines under the caps", [] { return repeat(QString::fromUtf8("]([\n"), 3000); }, Drawn::markdown},
      {"emphasis runs", [] { return repeat(QString::fromUtf8("*a _b "), 15000); }, Drawn::markdown},
      {"backtick runs",
       [] {
         // Runs of 1 to 199 backticks with a letter after each. A code span closes only at a run
         // of equal length, and the same length comes back 200 runs later, so the search for a
         // closing run has far to go.
         QString s;
         for (int i = 1; s.size() < 90000; ++i) s += QString(i % 200, u'`') + u'a';
         return s;
       },
       Drawn::markdown},
      {"many task items", [] { return repeat(QString::fromUtf8("- [ ] a\n"), 2900); }, Drawn::markdown},
      {"many task items, in runs of a list", [] { return repeat(QString::fromUtf8("- [ ] a\n"), 10000); },
       Drawn::markdown},

      {"many paragraphs", [] { return repeat(QString::fromUtf8("a\n\n"), 15000); }, Drawn::markdown},
      {"one long word", [] { return repeat(QString::fromUtf8("w"), 99000); }, Drawn::markdown},
      {"many fences", [] { return repeat(QString::fromUtf8(":::center\n"), 20000) + QString::fromUtf8("x"); },
       Drawn::markdown},
      {"a hundred fences", [] { return repeat(QString::fromUtf8(":::right\nx\n:::\n"), 100); },
       Drawn::markdown},
      {"many closed fences", [] { return repeat(QString::fromUtf8(":::right\nx\n:::\n"), 3000); },
       Drawn::source},
      {"entities", [] { return repeat(QString::fromUtf8("&amp;&#x1F600;&#0;&#99999999;&bogus; "), 2000); },
       Drawn::markdown},
      {"a plain document of 300 KB, past the old length cap",
       [] {
         return repeat(QString::fromUtf8("## Receipts\n\nThe stock of **warehouse 1** was counted; see "
                                         "[the guide](https://example.com/g).\n\n- bolts\n- nuts\n\n"
                                         "| a | b |\n|---|---|\n| 1 | 2 |\n\n> checked\n\n"),
                       2500);
       },
       Drawn::markdown},
      // Drawn as source while the cells of all its tables were counted against one budget of the text.
      {"an ordinary document of a megabyte, a small table in each of its 6,000 sections",
       [] { return test::ordinaryMarkdownDocument(6000); }, Drawn::markdown},
      // Shown as source while a text denser in cells than one for 20 characters was taken as hostile.
      {"small tables only (256 KB)",
       [] {
         // Nine cells a table make 40,500 in all, more than the 24,200 of the 200 x 120 table that
         // is shown as source. The sum of cells over many small tables must therefore not decide
         // the fallback.
         return repeat(QString::fromUtf8("| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n\n"),
                       4500);
       },
       Drawn::markdown},

  };
  // The bound catches a drawing that grows without limit, not a constant factor: the sanitizers' own
  // checks make every drawing several times slower.
#if defined(__SANITIZE_ADDRESS__)
  constexpr qint64 kBoundMs = 15000;
#else
  constexpr qint64 kBoundMs = 5000;
#endif
  QWidget window;
  test::showWindow(&window, QSize(640, 480));
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    // Built before the clock starts, so that making the text is not charged to its drawing.
    const QString text = c.text();
    // The time is the UI thread's CPU time: a busy machine must not make a bounded drawing look slow.
    const qint64 started = threadCpuMs();
    // In a scroll area, as every screen that shows one holds it.
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    area->resize(620, 400);
    auto* body = new BroadcastMarkdownBody(
        text, [](int) {}, &window);
    // The area takes ownership of the body here, so deleting the area at the end of the turn
    // removes both, and the next case starts with an empty window.
    area->setWidget(body);
    area->show();
    // A long text is built off this thread (the wait sleeps); what comes into sight is then laid out.
    EXPECT_TRUE(test::waitUntil([body] { return !body->building(); }, std::chrono::seconds(60)));
    // Painting may lay out what has come into sight and post further events. These are handled and
    // the result is painted again, so the measured time covers that work too.
    area->grab();
    QCoreApplication::processEvents();
    area->grab();
    const qint64 ms = threadCpuMs() - started;
    std::cout << "  " << c.name << ": " << text.size() << " chars, " << ms << " ms" << std::endl;
    EXPECT_LT(ms, kBoundMs);
    // Source can show in two ways: as a plain text widget in place of a segment, or as a segment
    // view that reports itself as not rendered.
    bool anySource = false;
    for (QWidget* w : body->segmentWidgets()) {
      if (qobject_cast<QPlainTextEdit*>(w)) anySource = true;
      if (auto* view = qobject_cast<MarkdownSegmentView*>(w); view && !view->rendered()) anySource = true;
    }
    // Compared both ways: a text expected as source fails the test as well if it is drawn as
    // markdown.
    EXPECT_EQ(anySource, c.drawn == Drawn::source);
    delete area;
  }
}

// A segment drawn in the body: its views' documents in order, or its source.
struct DrawnBody {
  // Owned by the views, so these pointers are good only while the body lives.
  QList<QTextDocument*> documents;
  QStringList sources;
};

// A view that is not rendered and is no plain text widget lands in neither list. Callers can
// notice that by comparing the number of documents with the number of segment widgets.
DrawnBody drawnBody(const BroadcastMarkdownBody& body) {
  DrawnBody drawn;
  for (QWidget* w : body.segmentWidgets()) {
    if (auto* view = qobject_cast<MarkdownSegmentView*>(w); view && view->rendered())
      drawn.documents.append(view->document());
    else if (auto* source = qobject_cast<QPlainTextEdit*>(w))
      drawn.sources.append(source->toPlainText());
  }
  return drawn;
}

// The number an item is drawn with ("12."), "bullet" for an item of a list without numbers.
QString itemMark(const QTextDocument& document, const QString& itemText) {
  // The first block with exactly this text decides, so the text must occur once. The result is
  // empty both when no block matches and when the block found is in no list.
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    if (b.text() != itemText) continue;
    if (const std::optional<int> number = MarkdownSegmentView::itemNumberOf(b))
      return QString::number(*number) + u'.';
    return b.textList() ? QStringLiteral("bullet") : QString();
  }
  return {};
}

// Ordinary documents past a count of lists or tables were shown whole as their source: a list of 3,001
// items (a changelog, a price list), or thousands of small tables. They are drawn as markdown, the list
// within a second of the interface thread; each item keeps its number.
TEST(MarkdownLongDocumentTest, LongListsAndManySmallTablesAreDrawnAsMarkdown) {
  test::resetAppearance();
  // arg() puts the item's number in place of %1, so "%1." writes 1. to 3001.; a mark without %1,
  // such as "-", stays as it is.
  const auto items = [](const char* mark) {
    QString text = QString::fromUtf8("## Price list\n\n");
    for (int i = 1; i <= 3001; ++i)
      text += QString::fromUtf8(mark).arg(i) + QStringLiteral(" bolts M%1, 12.50 a box\n").arg(i);
    return text;
  };
  struct Case {
    const char* name;
    QString text;
    // CPU time allowed on the interface thread; the build on another thread is not counted against
    // it.
    qint64 boundMs;
    // Empty for the tables, which have no item to look up.
    QString lastItem;  // the text of an item and the mark it is drawn with
    QString lastMark;
  };
  // In the list of 12,000 every item is written as "1.", since markdown takes the start number
  // from the first item and counts on from there. The last one must therefore be drawn as 12000.,
  // the 11,999 before it and itself.
  const Case cases[] = {
      {"a list of 3,001 items", items("-"), 1000, QStringLiteral("bolts M3001, 12.50 a box"),
       QStringLiteral("bullet")},
      {"a numbered list of 3,001 items", items("%1."), 1000, QStringLiteral("bolts M3001, 12.50 a box"),
       QStringLiteral("3001.")},
      {"a numbered list of 12,000 items",
       repeat(QString::fromUtf8("1. a\n"), 11999) + QString::fromUtf8("1. last\n"), test::kHostileBoundMs,
       QStringLiteral("last"), QStringLiteral("12000.")},
      {"6,500 small tables",
       repeat(QString::fromUtf8("| item | count |\n|---|---|\n| bolts | 12 |\n| nuts | 7 |\n\n"), 6500),
       test::kHostileBoundMs, QString(), QString()},
  };
  QWidget window;
  test::showWindow(&window, QSize(640, 480));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 started = test::threadCpuMs();
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    area->resize(620, 400);
    auto* body = new BroadcastMarkdownBody(
        c.text, [](int) {}, &window);
    area->setWidget(body);
    area->show();
    EXPECT_TRUE(test::waitUntil([body] { return !body->building(); }, std::chrono::seconds(60)));
    area->grab();
    QCoreApplication::processEvents();
    area->grab();
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  " << c.name << ": " << c.text.size() << " chars, " << ms << " ms" << std::endl;
    EXPECT_LT(ms, c.boundMs);
    const DrawnBody drawn = drawnBody(*body);
    EXPECT_TRUE(drawn.sources.isEmpty()) << "shown as its source";
    // Each segment has to give a rendered document. Without this, a view that is neither rendered
    // nor plain source would go unnoticed.
    EXPECT_EQ(drawn.documents.size(), body->segmentWidgets().size());
    if (!c.lastItem.isEmpty() && !drawn.documents.isEmpty()) {
      // The last item is looked up in the last document. If the list is spread over several, its
      // number has to continue from the documents before, not start again at 1.
      EXPECT_EQ(itemMark(*drawn.documents.back(), c.lastItem), c.lastMark);
    }
    delete area;
  }
}

// A segment beyond what the parser handles in bounded time is shown as its source alone: the segments
// before and after it are drawn as markdown.
TEST(MarkdownLongDocumentTest, OnlyAHostileSegmentFallsBackToItsSource) {
  test::resetAppearance();
  // The same nest of 40,000 brackets that is shown as source when it stands alone. The :::center
  // fence around it makes it a segment apart from the two lists.
  const QString hostile = QString::fromUtf8("[a]: /u\n\n") + repeat(QString::fromUtf8("["), 40000) +
                          repeat(QString::fromUtf8("]"), 40000);
  const QString text =
      QString::fromUtf8("- before\n\n:::center\n") + hostile + QString::fromUtf8("\n:::\n\n- after\n");
  QWidget window;
  test::showWindow(&window, QSize(640, 480));
  // Declared after the window, so it is destroyed first and leaves its parent before the window
  // goes; the other order would delete it twice.
  BroadcastMarkdownBody body(
      text, [](int) {}, &window);
  EXPECT_TRUE(test::waitUntil([&body] { return !body.building(); }, std::chrono::seconds(60)));
  const DrawnBody drawn = drawnBody(body);
  ASSERT_EQ(drawn.sources.size(), 1);
  // The source is the inside of the fence: it begins with the link definition, not with the
  // :::center line.
  EXPECT_TRUE(drawn.sources.front().startsWith(u"[a]: /u"_qs));
  EXPECT_FALSE(drawn.sources.front().contains(u"before"_qs) || drawn.sources.front().contains(u"after"_qs));
  // Exactly two, so the bracket nest has not been rendered as a document besides being shown as
  // source.
  ASSERT_EQ(drawn.documents.size(), 2);
  EXPECT_EQ(drawn.documents.front()->toPlainText().trimmed(), u"before"_qs);
  EXPECT_EQ(drawn.documents.back()->toPlainText().trimmed(), u"after"_qs);
}

// The deepest nesting of tables under a frame: Qt's layout time doubles with each level.
int tableNesting(QTextFrame* frame) {
  int deepest = 0;
  for (QTextFrame* child : frame->childFrames()) {
    const int below = tableNesting(child);
    // Only a table adds a level; other frames pass on the depth found below them. Two tables side
    // by side give 1, a table inside another gives 2.
    deepest = std::max(deepest, qobject_cast<QTextTable*>(child) ? below + 1 : below);
  }
  return deepest;
}

// Unlike drawnBody() it takes the document of a view without asking whether it is rendered, and
// skips segments of plain text. Callers check that the list is not empty, as their loops would
// otherwise pass without testing anything.
QList<QTextDocument*> renderedDocuments(const BroadcastMarkdownBody& body) {
  QList<QTextDocument*> documents;
  for (QWidget* w : body.segmentWidgets())
    if (auto* view = qobject_cast<MarkdownSegmentView*>(w)) documents.append(view->document());
  return documents;
}

// Rows and cells outside their place in HTML tables: Qt would open an implicit table for each, one inside
// the other. Each input is under a kilobyte.
TEST(MarkdownHostileTest, StrayTableRowsAndCellsReachTheLayoutWellFormed) {
  test::resetAppearance();
  struct Case {
    const char* name;
    QString text;
  };
  const Case cases[] = {
      {"cells without rows", QString::fromUtf8("<table>") + repeat(QString::fromUtf8("<td>x"), 60)},
      {"rows inside cells", QString::fromUtf8("<table>") + repeat(QString::fromUtf8("<tr><td>x"), 60)},
      {"cells inside cells inside rows",
       QString::fromUtf8("<table><tr>") + repeat(QString::fromUtf8("<td><td>x"), 50)},
      {"rows and cells before the table",
       repeat(QString::fromUtf8("<tr><td>"), 50) + QString::fromUtf8("<table><tr><td>x</td></tr></table>")},
      {"stray parts in nested tables", repeat(QString::fromUtf8("<table><td><tr><td>x"), 35)},
      {"sections and text between rows",
       QString::fromUtf8("<table>") + repeat(QString::fromUtf8("<tbody>y<tr>z<thead><td>x"), 30)},
      {"closings out of order", repeat(QString::fromUtf8("<table><td></tr><tr></table><td>x"), 25)},
  };
  QWidget window;
  test::showWindow(&window, QSize(640, 480));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the point of the test true when a case is added: the harm comes from the shape of the
    // tags, not from their length. The longest here, 25 closings out of order, is 825 bytes.
    ASSERT_LT(c.text.toUtf8().size(), 1024);
    const qint64 started = threadCpuMs();
    BroadcastMarkdownBody body(
        c.text, [](int) {}, &window);
    body.resize(620, 400);
    body.show();
    body.grab();
    EXPECT_LT(threadCpuMs() - started, 5000);
    const QList<QTextDocument*> documents = renderedDocuments(body);
    ASSERT_FALSE(documents.isEmpty());
    for (QTextDocument* document : documents) {
      // With the time doubling at each level, the 35 nested tables above would cost 2 to the power
      // of 35 steps, three levels only 8.
      EXPECT_LE(tableNesting(document->rootFrame()), 3);
      // The text must survive the repair; dropping the stray cells with what they hold would also
      // give shallow tables.
      EXPECT_TRUE(document->toPlainText().contains(u'x'));
    }
  }
}

// What a block looks like, as far as its markdown form decides it.
QString blockLook(const QTextBlock& block) {
  // The character format comes from the first piece of text, where the font of a heading or code
  // is set. A block without text, such as a rule, has no such piece and falls back to the block's
  // own format.
  const QTextBlockFormat f = block.blockFormat();
  const QTextCharFormat c =
      block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
  QString look = block.text().trimmed();
  look += QStringLiteral(" | heading %1 | margins %2 %3 %4 | indent %5")
              .arg(f.headingLevel())
              .arg(f.leftMargin())
              .arg(f.topMargin())
              .arg(f.bottomMargin())
              .arg(f.indent());
  // The style tells bullets from numbers and the indent tells a nested list from an outer one.
  if (QTextList* list = block.textList())
    look += QStringLiteral(" | list %1 %2").arg(int(list->format().style())).arg(list->format().indent());
  if (f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) look += QStringLiteral(" | rule");
  // Both sizes are written, since a font set in pixels reports -1 as its point size and the other
  // way round. Fixed pitch and a monospace family count as the same thing, because either can mark
  // code.
  look +=
      QStringLiteral(" | font %1 %2 %3 %4 | colour %5")
          .arg(c.font().pixelSize())
          .arg(c.font().pointSizeF())
          .arg(c.fontWeight())
          .arg(c.fontFixedPitch() || c.fontFamilies().toStringList().contains(QStringLiteral("monospace")))
          .arg(c.foreground().color().name());
  return look;
}

QStringList documentLook(const QString& text) {
  QWidget window;
  BroadcastMarkdownBody body(
      text, [](int) {}, &window);
  QStringList looks;
  // Blank blocks are left out unless they carry a rule, so empty lines between blocks make no
  // difference. The blocks of all documents go into one list, which makes the split into segments
  // irrelevant as well.
  for (QTextDocument* document : renderedDocuments(body))
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
      if (!b.text().trimmed().isEmpty() ||
          b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        looks.append(blockLook(b));
  return looks;
}

// Qt lays a cell out once for every row it spans to find the widths of its columns, and a table in
// that cell with all of its cells the same way, level after level; spans past the table's own rows and
// columns make Qt add rows and columns of empty cells. What reaches the layout: no table in a cell that
// spans rows, no span past the table's grid, and grids of 5,000 cells at most in all.
TEST(MarkdownHostileTest, TablesReachTheLayoutWithinTheirGrids) {
  test::resetAppearance();
  struct Case {
    const char* name;
    QString text;
    // Compared for equality, so a grid cut too narrow fails just like one that is too wide.
    int columns;   // of the widest table drawn
    int spanning;  // cells that still span rows
  };
  // For the spans past the table, b stands beside a and c is pushed under b, so two columns remain
  // and a is the one cell over several rows. The wide row would need 300 columns by 301 rows, or
  // 90,300 cells; at 300 columns the limit of 5,000 leaves room for 16 rows. In the last case the
  // spans would push the c cells into columns 11 to 20; ten columns and no spans mean that they
  // stay below the s cells.
  const Case cases[] = {
      {"tables in cells spanning rows", spanTables(8, 3, 3, 3, 20, 1), 3, 0},
      {"tables in cells spanning rows and columns", spanTables(8, 3, 2, 3, 20, 20), 3, 0},
      {"spans past the table",
       QString::fromUtf8("<table><tr><td rowspan=20 colspan=20>a<td>b<tr><td>c</table>"), 2, 1},
      {"a cell spanning the rows beside it",
       QString::fromUtf8("<table><tr><td rowspan=3>s<td>a<tr><td>b<tr><td>c<tr><td>d</table>"), 2, 1},
      {"one wide row, then rows of one cell",
       QString::fromUtf8("<table><tr>") + repeat(QString::fromUtf8("<td>x"), 300) +
           repeat(QString::fromUtf8("<tr><td>y"), 300) + QString::fromUtf8("</table>"),
       300, 0},
      {"rows pushed aside by the spans above them",
       QString::fromUtf8("<table><tr>") + repeat(QString::fromUtf8("<td rowspan=20>s"), 10) +
           repeat(QString::fromUtf8("<tr>") + repeat(QString::fromUtf8("<td>c"), 10), 19) +
           QString::fromUtf8("</table>"),
       10, 0},
  };
  QWidget window;
  test::showWindow(&window, QSize(640, 480));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastMarkdownBody body(
        c.text, [](int) {}, &window);
    body.resize(620, 400);
    body.show();
    body.grab();
    const QList<QTextDocument*> documents = renderedDocuments(body);
    ASSERT_FALSE(documents.isEmpty());
    qint64 gridCells = 0;
    int columns = 0;
    int spanning = 0;
    for (QTextDocument* document : documents) {
      for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        auto* table = qobject_cast<QTextTable*>(QTextCursor(b).currentFrame());
        // A table has many blocks, so it is counted only at the block where it begins; otherwise
        // its grid would be added once for each block in its cells.
        if (!table || table->firstPosition() != b.position()) continue;
        gridCells += qint64(table->rows()) * table->columns();
        columns = std::max(columns, table->columns());
        for (int r = 0; r < table->rows(); ++r) {
          for (int col = 0; col < table->columns(); ++col) {
            const QTextTableCell cell = table->cellAt(r, col);
            // cellAt() returns the same cell for each position it covers. A cell over rows 0 to 2
            // of column 0 comes up three times and is counted only at row 0, its own place.
            if (cell.row() != r || cell.column() != col || cell.rowSpan() == 1) continue;
            ++spanning;
            // childFrames() gives only the tables directly inside this one; deeper ones are
            // checked when the walk reaches the table that holds them.
            for (QTextFrame* inner : table->childFrames())
              EXPECT_FALSE(table->cellAt(inner->firstPosition()) == cell) << "a table in a spanning cell";
          }
        }
      }
    }
    EXPECT_LE(gridCells, 5000);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(spanning, c.spanning);
  }
}

// The markdown form serves as the reference: both texts go through the same body, and the looks of
// their blocks must agree line by line, so no font size or margin is written down here.
TEST(MarkdownHtmlBlocksTest, EachHtmlBlockLooksLikeItsMarkdownForm) {
  test::resetAppearance();
  struct Case {
    const char* html;
    const char* markdown;
  };
  const Case cases[] = {
      {"<h1>Stock</h1>", "# Stock"},
      {"<h3>Receipts</h3>", "### Receipts"},
      {"<h6>Note</h6>", "###### Note"},
      {"<ul>\n<li>bolts</li>\n<li>nuts</li>\n</ul>", "- bolts\n- nuts"},
      {"<ol><li>count</li><li>sign</li></ol>", "1. count\n2. sign"},
      {"<ul><li>bolts<ul><li>M8</li></ul></li></ul>", "- bolts\n  - M8"},
      {"<blockquote><p>checked</p></blockquote>", "> checked"},
      {"<pre>a = 1\nb = 2</pre>", "```\na = 1\nb = 2\n```"},
      {"<hr>", "---"},
      {"<h2>Receipts</h2>\n<p>The <strong>stock</strong> was counted.</p>",
       "## Receipts\n\nThe **stock** was counted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const QStringList fromHtml = documentLook(QString::fromUtf8(c.html));
    const QStringList fromMarkdown = documentLook(QString::fromUtf8(c.markdown));
    // Two empty lists would be equal, so the reference has to contain something before the
    // comparison counts.
    EXPECT_FALSE(fromMarkdown.isEmpty());
    // Joined into one text, so a missing or extra block fails too, and as std::string, which the
    // test framework prints readably when they differ.
    EXPECT_EQ(fromHtml.join(u'\n').toStdString(), fromMarkdown.join(u'\n').toStdString());
  }
}

}  // namespace
