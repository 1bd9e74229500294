/*
 * Shows markdown texts in a real window and checks what a reader gets: the drawn pixels, the
 * formats in the text documents, and what clicks do. Most tests go through the fixture's show(),
 * which replaces the previous body, waits until its parts are built and forces them to be drawn;
 * only then do segment() and the click helpers find views with documents. The numbering tests
 * compare rendered images of item numbers, since the document alone does not tell whether a number
 * is cut. The test of a long text makes its own body in a scroll area, because it must observe the
 * building state that show() waits out. The last test calls the table sanitizer directly, without
 * a widget.
 */
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "helpers/services/url_service.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "helpers/widgets/markdown/markdown_html_text_node.h"
#include "support/markdown_test_support.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

// The first fragment of a document that holds the text.
std::optional<QTextFragment> fragmentWith(QTextDocument* doc, const QString& text) {
  // The text must lie within a single fragment, so the format returned covers the whole of it. The
  // first match in document order wins, which is why callers search for texts that occur early or
  // once.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(text)) return it.fragment();
  }
  // Blocks inside tables are reached through the frames' iteration as well.
  QTextCursor c = doc->find(text);
  // A null cursor means the document does not hold the text at all.
  if (c.isNull()) return std::nullopt;
  const QTextBlock b = c.block();
  for (auto it = b.begin(); !it.atEnd(); ++it)
    if (it.fragment().text().contains(text)) return it.fragment();
  // The text is in the document but split over fragments of different formats, so no single format
  // describes it. Callers that use the result without a check rely on neither case happening.
  return std::nullopt;
}

QList<QTextBlock> taskBlocks(MarkdownSegmentView* view) {
  return test::markdownTaskBlocks(view);
}

class MarkdownBodyTest : public ::testing::Test {
 public:
  void SetUp() override { test::resetAppearance(); }

  // The opener is shared by the whole process, and a test's opener captures that test's local list
  // by reference. Left in place, it would outlive the list and be called by a later test.
  void TearDown() override { UrlService::setOpenerForTesting({}); }

  // Deletes the previous body first, so views, documents and text blocks taken from an earlier
  // call are dead after this one. An empty onToggle gives a body whose task boxes do not react.
  BroadcastMarkdownBody* show(const QString& text, std::function<void(int)> onToggle = {}) {
    delete body;
    body = new BroadcastMarkdownBody(text, std::move(onToggle), &window);
    // The height of 10 is provisional: the width is set now, and the height follows from the size
    // hint once the parts are built.
    body->setGeometry(0, 0, 600, 10);
    body->show();
    test::showWindow(&window, QSize(600, 800));
    // A long text is built off the interface thread; the views of its parts in sight then take their
    // documents once drawn.
    EXPECT_TRUE(test::waitUntil([this] { return !body->building(); }));
    body->resize(600, body->sizeHint().height());
    // The order matters: the resize is delivered, the grab forces a paint whose image is thrown
    // away, and the second round handles what the painting has posted.
    QCoreApplication::processEvents();
    (void)window.grab();
    QCoreApplication::processEvents();
    return body;
  }

  // Null for an index out of range and also for a part that is not a text view, such as the busy
  // sign of a body being built. Tests that can meet either check the result first.
  MarkdownSegmentView* segment(int i = 0) {
    return qobject_cast<MarkdownSegmentView*>(body->segmentWidgets().value(i));
  }

  void clickBox(MarkdownSegmentView* view, const QTextBlock& block) {
    test::clickMarkdownTaskBox(view, block);
  }

  // A failed assertion here leaves only this helper; the calling test goes on without the click.
  void clickText(MarkdownSegmentView* view, const QString& text) {
    QTextCursor c = view->document()->find(text);
    ASSERT_FALSE(c.isNull()) << text.toStdString();
    // The found cursor selects the text. Setting it one character past the start drops the
    // selection and puts the click between the first two letters, inside a link rather than on its
    // edge.
    c.setPosition(c.selectionStart() + 1);
    const QPoint at = view->cursorRect(c).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }

  QWidget window;
  // Owned by the window as its child; show() deletes it earlier when a test shows another text.
  BroadcastMarkdownBody* body = nullptr;
};

TEST_F(MarkdownBodyTest, EmptyTextsDrawNothing) {
  // Both the empty text and one of nothing but blanks and line breaks must give no part at all,
  // rather than one empty part that would still take height.
  for (const char* text : {"", "   \n\t\r\n  "}) {
    show(QString::fromUtf8(text));
    EXPECT_TRUE(body->segmentWidgets().isEmpty());
    EXPECT_EQ(body->sizeHint().height(), 0);
  }
}

TEST_F(MarkdownBodyTest, OnlyALongTextIsShapedPlainlyWithUncollapsedTables_AndStillDrawnAsMarkdown) {
  // Shaping and collapsed table borders are most of the layout of a long text: past 100,000
  // characters kerning, ligatures and the collapsing go.
  const QString section = QString::fromUtf8(
      "## Receipts\n\nThe stock of **warehouse 1**, see [the guide](https://e.com).\n\n| a | b "
      "|\n|---|---|\n\n");
  struct Case {
    int sections;
    bool plain;
  };
  // One section is 97 characters, so 1000 of them make 97,000, just below the bound, and 1500 make
  // 145,500, above it. The middle case shows that length alone is no reason to draw plainly before
  // the bound is passed.
  for (const Case c : {Case{1, false}, Case{1000, false}, Case{1500, true}}) {
    const QString text = section.repeated(c.sections);
    SCOPED_TRACE(text.size());
    show(text);
    ASSERT_NE(segment(0), nullptr);
    EXPECT_TRUE(segment(0)->rendered());
    const std::optional<QTextFragment> bold =
        fragmentWith(segment(0)->document(), QStringLiteral("warehouse 1"));
    ASSERT_TRUE(bold.has_value());
    EXPECT_EQ(bold->charFormat().font().bold(), true);
    EXPECT_EQ(bold->charFormat().font().styleStrategy() == QFont::PreferNoShaping, c.plain);
    // A table in a text document is a child frame of the root frame, and each section holds one,
    // so the first child is the first section's table.
    const QList<QTextFrame*> frames = segment(0)->document()->rootFrame()->childFrames();
    auto* table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable*>(frames.first());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->format().borderCollapse(), !c.plain);
  }
}

// Where the ink of a drawn text lies in an image: its leftmost, rightmost and lowest dark pixel in the
// columns [from, to).
struct DrawnInk {
  // -1 stands for no dark pixel found; a real column or row starts at 0.
  int left = -1;
  int right = -1;
  int bottom = -1;
};
DrawnInk drawnInkOf(const QImage& image, int from, int to) {
  DrawnInk ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = std::max(0, from); x < std::min(to, image.width()); ++x) {
      // Pixels at least half as bright as white count as background, which leaves out the faint
      // edges of smoothed letters.
      if (qGray(image.pixel(x, y)) >= 128) continue;
      // The left edge needs its own test for -1, since a minimum with -1 would stay there; the
      // maxima below start correctly from it.
      ink.left = ink.left < 0 ? x : std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

// How the number of an item is drawn beside its text, as a reader sees it.
struct DrawnNumber {
  DrawnInk number;  // in the row, left of the text
  DrawnInk words;   // the item's text
  DrawnInk alone;   // the number by itself, in the font it is drawn in
  int textLeft = 0;
};
// Renders the first line of the item from the view, splits it at the text's left edge into number
// and words, then draws the same number alone as a measure of its full width. The document's
// coordinates are used as the viewport's, which holds only while the view is not scrolled; show()
// gives the body its whole height for that.
DrawnNumber drawnNumberOf(MarkdownSegmentView* view, const QTextBlock& block, int n) {
  QAbstractTextDocumentLayout* layout = view->document()->documentLayout();
  const QRectF rect = layout->blockBoundingRect(block);
  const QTextLine line = block.layout()->lineAt(0);
  DrawnNumber drawn;
  drawn.textLeft = int(rect.left() + line.x());
  const QRect row(0, int(rect.top() + line.y()), view->viewport()->width(), int(std::ceil(line.height())));
  // The view draws on whatever is behind it: here white.
  QImage shown(row.size(), QImage::Format_RGB32);
  // The render flags leave out the window's background, so this fill stays behind the text and the
  // brightness test can tell ink from ground.
  shown.fill(Qt::white);
  view->viewport()->render(&shown, QPoint(), QRegion(row), QWidget::DrawChildren);
  drawn.number = drawnInkOf(shown, 0, drawn.textLeft);
  drawn.words = drawnInkOf(shown, drawn.textLeft + 2, shown.width());
  // Made for the viewport, the font takes the resolution it is drawn with there; otherwise the two
  // widths could not be compared.
  const QFont font(block.charFormat().font(), view->viewport());
  // The number starts at column 100 of 400, so neither a letter reaching left of its origin nor a
  // long number is cut by the image itself.
  QImage alone(400, row.height() + 20, QImage::Format_RGB32);
  alone.fill(Qt::white);
  {
    QPainter painter(&alone);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(100, QFontMetricsF(font).ascent() + 4), QString::number(n) + u'.');
  }
  drawn.alone = drawnInkOf(alone, 0, alone.width());
  return drawn;
}

// The numbers of a numbered list of thousands: "2994." was drawn past the view's left edge as "994.",
// and the numbers from the 251st item on stood elsewhere than those before. Every number is drawn whole
// inside the view, as wide as the number alone is drawn, and the same way beside its text: the same gap
// before the text, on the text's baseline.
TEST_F(MarkdownBodyTest, EveryNumberOfALongListIsDrawnWholeAndAlikeBesideItsText) {
  QString text;
  for (int i = 1; i <= 3001; ++i) text += QStringLiteral("%1. item\n").arg(i);
  show(text);
  MarkdownSegmentView* view = segment();
  ASSERT_NE(view, nullptr);
  // No caret beside an item's text.
  view->clearFocus();
  std::optional<int> firstGap;
  // The values sit on both sides of each change in the count of digits, such as 99 and 100, and
  // around the 250th item.
  for (const int n : {1, 9, 10, 99, 100, 249, 250, 251, 252, 999, 1000, 2994, 3001}) {
    SCOPED_TRACE(n);
    // Each item is one block, so item 1 is block 0. The text check below guards this: a stray
    // block between items would shift the later ones.
    const QTextBlock block = view->document()->findBlockByNumber(n - 1);
    ASSERT_EQ(block.text(), QStringLiteral("item"));
    ASSERT_EQ(MarkdownSegmentView::itemNumberOf(block), n);
    const DrawnNumber drawn = drawnNumberOf(view, block, n);
    // Two different failures: -1 means no ink at all, while 0 means ink in the very first column,
    // where a number cut by the edge would show.
    ASSERT_GE(drawn.number.left, 0) << "no number drawn";
    EXPECT_GT(drawn.number.left, 0) << "at the view's edge";
    EXPECT_NEAR(drawn.number.right - drawn.number.left, drawn.alone.right - drawn.alone.left, 1) << "cut";
    // Neither digits nor a full stop nor the letters of "item" reach below the baseline, so the
    // lowest dark pixel of both marks it.
    EXPECT_NEAR(drawn.number.bottom, drawn.words.bottom, 1) << "off the text's baseline";
    const int gap = drawn.textLeft - drawn.number.right;
    // Item 1 sets the measure and passes trivially; the later numbers are held to it within one
    // pixel.
    if (!firstGap) firstGap = gap;
    EXPECT_NEAR(gap, *firstGap, 1) << "another gap before the text than item 1 has";
  }
}

// A numbered list counts from the number it starts at, as the dialect has it: "2994. first" was drawn as
// "1. first", and so was a list resumed at "3." after a paragraph. Its items are numbered on from there,
// whatever their own markers say, across the runs a long list is drawn in and at every level, and each
// number is drawn whole inside the view.
TEST_F(MarkdownBodyTest, ANumberedListCountsFromItsStart) {
  QString long1000;
  // The first marker is 1000 and the other 259 are all 1, so only counting on from the start gives
  // the right numbers: item 251 is 1000 + 250 = 1250, and item 260 is 1259.
  for (int i = 1; i <= 260; ++i) long1000 += QStringLiteral("%1. long %2\n").arg(i == 1 ? 1000 : 1).arg(i);
  // Each case names only the items worth checking. The nested one shows that an inner list keeps
  // its own count, 12 and 13, while the outer goes on from 3 to 4, and a start that is not a
  // number falls back to 1.
  struct Case {
    const char* name;
    QString text;
    QList<std::pair<QString, int>> numbers;  // an item's text and its number
  } cases[] = {
      {"a list of 2994 and 2995",
       u"2994. first\n2995. second\n"_qs,
       {{u"first"_qs, 2994}, {u"second"_qs, 2995}}},
      {"a list resumed at 3. after a paragraph",
       u"1. one\n2. two\n\nBetween.\n\n3. three\n4. four\n"_qs,
       {{u"one"_qs, 1}, {u"two"_qs, 2}, {u"three"_qs, 3}, {u"four"_qs, 4}}},
      {"markers that skip", u"5. a\n1. b\n9. c\n"_qs, {{u"a"_qs, 5}, {u"b"_qs, 6}, {u"c"_qs, 7}}},
      {"from 0", u"0. zero\n1. one\n"_qs, {{u"zero"_qs, 0}, {u"one"_qs, 1}}},
      {"with parentheses", u"7) seven\n8) eight\n"_qs, {{u"seven"_qs, 7}, {u"eight"_qs, 8}}},
      {"nested",
       u"3. outer\n\n   12. inner\n   13. inner two\n4. outer two\n"_qs,
       {{u"outer"_qs, 3}, {u"inner"_qs, 12}, {u"inner two"_qs, 13}, {u"outer two"_qs, 4}}},
      {"nine digits", u"999999999. last\n"_qs, {{u"last"_qs, 999999999}}},
      {"past one run of items",
       long1000,
       {{u"long 1"_qs, 1000}, {u"long 251"_qs, 1250}, {u"long 260"_qs, 1259}}},
      {"an HTML list with a start",
       u"<ol start=\"12\"><li>twelve</li><li>thirteen</li></ol>"_qs,
       {{u"twelve"_qs, 12}, {u"thirteen"_qs, 13}}},
      {"an HTML list with a start that is no number",
       u"<ol start=\"-3x\"><li>first</li></ol>"_qs,
       {{u"first"_qs, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.text);
    MarkdownSegmentView* view = segment();
    ASSERT_NE(view, nullptr);
    view->clearFocus();
    for (const auto& [itemText, n] : c.numbers) {
      SCOPED_TRACE(itemText.toStdString());
      // Blocks are compared by their whole text, so "outer" is not taken for "outer two".
      QTextBlock block = view->document()->begin();
      while (block.isValid() && block.text() != itemText) block = block.next();
      ASSERT_TRUE(block.isValid());
      EXPECT_EQ(MarkdownSegmentView::itemNumberOf(block), n);
      const DrawnNumber drawn = drawnNumberOf(view, block, n);
      ASSERT_GE(drawn.number.left, 0) << "no number drawn";
      EXPECT_GT(drawn.number.left, 0) << "at the view's edge";
      EXPECT_NEAR(drawn.number.right - drawn.number.left, drawn.alone.right - drawn.alone.left, 1) << "cut";
    }
  }
}

// The section a scrolled body shows first: the first "Section N" of the first part laid out in sight.
QString sectionInSight(BroadcastMarkdownBody* body) {
  for (QWidget* w : body->segmentWidgets()) {
    auto* view = qobject_cast<MarkdownSegmentView*>(w);
    // Passes over the busy sign, views that have not taken their document yet, and views scrolled
    // out of sight, since none of them can tell what stands at the top.
    if (!view || view->waitsToBeSeen() || view->visibleRegion().isEmpty()) continue;
    const int top = view->visibleRegion().boundingRect().top();
    // Probes a few pixels inside the visible top, then reads on downwards. With the top in the
    // middle of a section, the answer is the next heading below it, not the one scrolled away; a
    // view with no further heading passes the search to the next view.
    const QTextCursor at = view->cursorForPosition(QPoint(4, top + 4));
    for (QTextBlock b = at.block(); b.isValid(); b = b.next())
      if (b.text().startsWith(QStringLiteral("Section "))) return b.text();
  }
  return {};
}

// A long text is built off the interface thread under a busy sign, and its parts in sight take their
// documents (which belong to the interface thread) when drawn. Edited, the parts shown stay until the
// new ones are built, and the same section stays in sight; a body closed while its text is built goes
// without a trace.
TEST_F(MarkdownBodyTest, ALongTextIsBuiltAsideAndAnEditKeepsItsPlace) {
  const QString text = test::ordinaryMarkdownDocument(1000);
  ASSERT_GT(text.size(), 150'000);
  QScrollArea area(&window);
  area.setWidgetResizable(true);
  area.setGeometry(0, 0, 600, 500);
  // Taken over by the scroll area in setWidget, so it goes with the area at the end of the test.
  // The fixture's own body stays null here.
  auto* longBody = new BroadcastMarkdownBody(text);
  area.setWidget(longBody);
  test::showWindow(&window, QSize(600, 800));
  area.show();
  EXPECT_TRUE(longBody->building());
  // While the first build runs, the busy sign is the only part and is listed among the segment
  // widgets, so code that walks them must expect something other than a text view.
  ASSERT_EQ(longBody->segmentWidgets().size(), 1);
  EXPECT_EQ(longBody->segmentWidgets().first()->objectName(), QStringLiteral("markdownBuilding"));
  const auto settle = [&] {
    EXPECT_TRUE(test::waitUntil([&] { return !longBody->building(); }, std::chrono::seconds(60)));
    // Drawing gives the parts in sight their documents, and that can move the layout and bring
    // other parts into sight; several rounds let this come to rest before anything is measured.
    for (int i = 0; i < 3; ++i) {
      (void)area.grab();
      QCoreApplication::processEvents();
    }
  };
  settle();
  ASSERT_GT(longBody->segmentWidgets().size(), 2);
  auto* first = qobject_cast<MarkdownSegmentView*>(longBody->segmentWidgets().first());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->waitsToBeSeen());
  EXPECT_EQ(first->document()->thread(), QThread::currentThread());
  EXPECT_EQ(sectionInSight(longBody), QStringLiteral("Section 0"));

  QScrollBar* bar = area.verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  settle();
  // Read after settling, because the layout may still shift while the parts around the new place
  // take their documents.
  const int scrolled = bar->value();
  const QString shown = sectionInSight(longBody);
  ASSERT_FALSE(shown.isEmpty());
  // At the top the later comparison would prove nothing: an edit that threw the reader back to the
  // start would look the same.
  ASSERT_NE(shown, QStringLiteral("Section 0"));

  // Kept for comparing addresses only. Once the new parts are in, these widgets may be gone and
  // must not be used.
  const QList<QWidget*> before = longBody->segmentWidgets();
  // The addition stands at the very end, so nothing above the reader's place changes and the
  // scroll value can be expected to be exactly the same.
  longBody->setText(text + QStringLiteral("\n\nChecked."));
  EXPECT_TRUE(longBody->building());
  EXPECT_EQ(longBody->segmentWidgets(), before) << "the parts shown stay while the new ones are built";
  settle();
  EXPECT_NE(longBody->segmentWidgets().first(), before.first());
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_EQ(sectionInSight(longBody), shown);

  // Closed while its text is built: the built parts go with the task, on this thread.
  delete new BroadcastMarkdownBody(text, {}, &window);
  // Waits for the background task to end, then lets what it posted to this thread arrive with the
  // body already deleted. There is no assertion: a crash would be the failure.
  QThreadPool::globalInstance()->waitForDone();
  test::processEventsFor(std::chrono::milliseconds(50));
}

TEST_F(MarkdownBodyTest, SegmentsTakeTheirFenceAlignment) {
  show(QString::fromUtf8("Intro\n:::center\nTitle\n:::\n:::right\nSigned\n:::\n:::left\nunclosed"));
  ASSERT_EQ(body->segmentWidgets().size(), 4);
  // The text before the fences and the fence that is never closed both fall back to the left.
  const Qt::Alignment expected[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(segment(i)->segmentAlignment(), expected[i]);
    // The alignment has to reach the paragraphs as well as the view; the mask drops the vertical
    // bits so that only the side is compared.
    EXPECT_EQ(segment(i)->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              expected[i]);
  }
  EXPECT_EQ(segment(1)->document()->toPlainText(), QString::fromUtf8("Title"));
  EXPECT_EQ(segment(3)->document()->toPlainText(), QString::fromUtf8(":::left unclosed"))
      << "an unclosed fence is drawn as text";
  EXPECT_EQ(segment(1)->y() - (segment(0)->y() + segment(0)->height()), 8);
}

// The number counts markers in the source, including those inside code that are not drawn as
// boxes. In the second case a, b and c take 0, 1 and 2, so d is 3 although it is the first box of
// its segment. The callback's receiver needs the source number to toggle the right line.
TEST_F(MarkdownBodyTest, CheckBoxesAreNumberedByTheirSourceMarker) {
  struct Case {
    const char* name;
    const char* text;
    int segmentIndex;
    int boxIndex;
    int expectedIndex;
  };
  const Case cases[] = {
      {"task after a code fence holding one", "```\n- [ ] x\n```\n- [ ] y", 0, 0, 1},
      {"first box of the second fence",
       ":::left\n- [ ] a\n- [x] b\n:::\n:::center\n```\n- [ ] c\n```\n- [ ] d\n:::", 1, 0, 3},
      {"CR LF", "- [ ] a\r\n- [ ] b\r\n", 0, 1, 1},
      {"after non-ASCII text", "Привет 😀\n\n- [ ] a", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<int> clicked;
    show(QString::fromUtf8(c.text), [&](int i) { clicked.append(i); });
    const QList<QTextBlock> boxes = taskBlocks(segment(c.segmentIndex));
    ASSERT_GT(boxes.size(), c.boxIndex);
    EXPECT_EQ(MarkdownSegmentView::taskIndexOf(boxes[c.boxIndex]), c.expectedIndex);
    clickBox(segment(c.segmentIndex), boxes[c.boxIndex]);
    EXPECT_EQ(clicked, QList<int>{c.expectedIndex});
    // The number reaches the right line of the source.
    const std::optional<QString> toggled = toggleMarkdownTaskList(QString::fromUtf8(c.text), c.expectedIndex);
    ASSERT_TRUE(toggled);
  }
  show(QString::fromUtf8("```\n- [ ] x\n```\n- [ ] y"));
  EXPECT_EQ(taskBlocks(segment()).size(), 1) << "the fenced line is code, not a box";
}

TEST_F(MarkdownBodyTest, BoxesWithoutACallbackAreDisabled) {
  show(QString::fromUtf8("- [ ] a\n- [x] b"));
  const QList<QTextBlock> boxes = taskBlocks(segment());
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0].blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
  EXPECT_EQ(boxes[1].blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
  // Without a callback a box still shows its state but carries -1 instead of a number.
  for (const QTextBlock& b : boxes) EXPECT_EQ(MarkdownSegmentView::taskIndexOf(b), -1);
  clickBox(segment(), boxes[0]);
  // A block is a handle into the live document, so this reads the marker as it is after the click.
  EXPECT_EQ(boxes[0].blockFormat().marker(), QTextBlockFormat::MarkerType::Unchecked);
}

TEST_F(MarkdownBodyTest, StyleSpansApplyOnlyTheDialectsDeclarations) {
  show(QString::fromUtf8(
      "a <span style=\"color:#DC3545\">b</span> <span style=\"font-size:60px\">c</span> "
      "<span style=\"font-size:20px;color:red\">d</span> <u>e</u> <font color=\"red\">f</font>"));
  QTextDocument* doc = segment()->document();
  EXPECT_EQ(doc->toPlainText(), QString::fromUtf8("a b c d e f"));
  // The size of unstyled text is read from the document, so the check does not depend on the
  // current theme or font settings.
  const int plainSize = fragmentWith(doc, QString::fromUtf8("a"))->charFormat().font().pixelSize();
  EXPECT_EQ(fragmentWith(doc, QString::fromUtf8("b"))->charFormat().foreground().color(), QColor(0xDC3545));
  EXPECT_EQ(fragmentWith(doc, QString::fromUtf8("c"))->charFormat().font().pixelSize(), plainSize)
      << "60 px is ignored";
  // Declarations are judged one by one: in the same span the size of 20 is kept while the named
  // colour is dropped.
  EXPECT_EQ(fragmentWith(doc, QString::fromUtf8("d"))->charFormat().font().pixelSize(), 20);
  EXPECT_NE(fragmentWith(doc, QString::fromUtf8("d"))->charFormat().foreground().color(), QColor(Qt::red));
  EXPECT_FALSE(fragmentWith(doc, QString::fromUtf8("e"))->charFormat().fontUnderline()) << "u is plain text";
  EXPECT_NE(fragmentWith(doc, QString::fromUtf8("f"))->charFormat().foreground().color(), QColor(Qt::red));
}

TEST_F(MarkdownBodyTest, NothingATextNamesIsLoaded) {
  // The counter is shared by all documents and runs on from earlier tests, so only the difference
  // counts.
  const int before = MarkdownSegmentDocument::resourceRequests();
  show(QString::fromUtf8(
      "![pic](https://example.com/a.png)\n\n"
      "<img src=\"https://example.com/b.png\">\n\n"
      "text <img src=\"file:///etc/passwd\"> more\n\n"
      "<table background=\"https://example.com/c.png\" style=\"background:url(https://example.com/d.png)\">"
      "<tr><td style=\"background-image:url(https://example.com/e.png)\"><img src=\"x.png\">cell</td></tr>"
      "</table>\n\n"
      "<span style=\"background:url(https://example.com/f.png);color:#123456\">styled</span>\n\n"
      "<link rel=\"stylesheet\" href=\"https://example.com/s.css\"><style>p{background:url(g.png)}</style>"));
  // A document may ask for a resource as late as its layout or painting, so everything is drawn
  // before the counter is read again.
  window.grab();
  for (QWidget* w : body->segmentWidgets()) w->grab();
  EXPECT_EQ(MarkdownSegmentDocument::resourceRequests(), before);
  const QString plain = segment()->document()->toPlainText();
  EXPECT_FALSE(plain.contains(QString::fromUtf8("pic"))) << "an image's text takes no space either";
  EXPECT_TRUE(plain.contains(QString::fromUtf8("cell")));
  EXPECT_TRUE(plain.contains(QString::fromUtf8("styled")));
}

TEST_F(MarkdownBodyTest, OnlySafeLinksOpenAndEachOnce) {
  QList<QUrl> opened;
  // Stands in for the system's opener, so no browser starts, and answers true as a successful
  // launch would.
  UrlService::setOpenerForTesting([&](const QUrl& url, UrlService::LaunchMode) {
    opened.append(url);
    return true;
  });
  const struct {
    const char* href;
    bool opens;
  } cases[] = {
      {"https://example.com/a", true}, {"http://example.com/b", true}, {"mailto:team@example.com", true},
      {"javascript:alert(1)", false},  {"file:///etc/passwd", false},  {"data:text/html,hi", false},
      {"ftp://example.com/c", false},  {"docs/readme.md", false},      {"/relative", false},
      {"JAVASCRIPT:alert(2)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    opened.clear();
    show(QStringLiteral("[go here](%1)").arg(QString::fromUtf8(c.href)));
    clickText(segment(), QString::fromUtf8("go here"));
    // Leaves time for a late second opening, which the exact count would then reveal.
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    if (c.opens && !opened.isEmpty()) {
      EXPECT_EQ(opened[0].toString(), QString::fromUtf8(c.href));
    }
  }
  // Links inside an HTML table open nothing; an inline HTML link goes through the same rule.
  opened.clear();
  show(QString::fromUtf8("<table><tr><td><a href=\"https://example.com/t\">in table</a></td></tr></table>"));
  clickText(segment(), QString::fromUtf8("in table"));
  EXPECT_TRUE(opened.isEmpty());
  show(QString::fromUtf8(
      "see <a href=\"javascript:alert(1)\">inline</a> and <a href=\"https://example.com/i\">safe</a>"));
  // Both links are clicked before the wait; the single address recorded tells which of them
  // opened.
  clickText(segment(), QString::fromUtf8("inline"));
  clickText(segment(), QString::fromUtf8("safe"));
  test::processEventsFor(std::chrono::milliseconds(20));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), QString::fromUtf8("https://example.com/i"));
}

TEST_F(MarkdownBodyTest, TablesAreDrawnAndWidePipeTablesScrollSideways) {
  show(QString::fromUtf8("<table><tr><td>html cell</td><td>two</td></tr></table>"));
  QTextDocument* doc = segment()->document();
  ASSERT_FALSE(doc->find(QString::fromUtf8("html cell")).isNull());
  // The cell's text would be found in plain paragraphs too; its frame being a table proves that
  // the markup was drawn as one.
  EXPECT_NE(qobject_cast<QTextTable*>(doc->find(QString::fromUtf8("html cell")).currentFrame()), nullptr);

  QString wide = QString::fromUtf8("|");
  QString rule = QString::fromUtf8("|");
  QString row = QString::fromUtf8("|");
  for (int c = 0; c < 12; ++c) {
    wide += QStringLiteral(" Column_header_number_%1 |").arg(c);
    rule += QString::fromUtf8(" --- |");
    row += QStringLiteral(" value_%1 |").arg(c);
  }
  show(wide + u'\n' + rule + u'\n' + row);
  auto* table =
      qobject_cast<QTextTable*>(segment()->document()->find(QString::fromUtf8("value_3")).currentFrame());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columns(), 12);
  // The header and the one row of values; the rule between them is not a row.
  EXPECT_EQ(table->rows(), 2);
  EXPECT_GT(segment()->horizontalScrollBar()->maximum(), 0) << "the wide table scrolls sideways";
  EXPECT_LE(segment()->width(), 600);
}

// In the cases a span of 999 is dropped while one of 3 stays, a link loses its address but not its
// text, and "us()" is what remains of the removed u and script tags. Escaped brackets stay
// escaped, so they cannot turn into markup, and a table cut off in the middle is closed.
TEST_F(MarkdownBodyTest, ASanitizedTableKeepsOnlyWhitelistedMarkup) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<table background=\"x.png\"><tr><td onclick=\"x()\" colspan=\"999\">a</td></tr></table>",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><td>a</td></tr></table>"},
      {"<table><tr><td colspan=\"999\" rowspan=\"3\">a</td><td>b</td><td>c</td></tr><tr><td>d</td></tr>"
       "<tr><td>e</td></tr></table>",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><td rowspan=\"3\">a</td><td>b</td>"
       "<td>c</td></tr><tr><td>d</td></tr><tr><td>e</td></tr></table>"},
      {"<table><tr><td><img src=\"x\"><a href=\"https://x\">l</a><u>u</u><script>s()</script></td></tr>",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><td><a>l</a>us()</td></tr></table>"},
      {"<table><tr><td><span style=\"color:#abc;background:url(x)\">c</span></td></tr></table>",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><td><span "
       "style=\"color:#AABBCC\">c</span></td></tr></table>"},
      {"<table><tr><td>&lt;b&gt; &amp; &#65;</td></tr></table>",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><td>&lt;b&gt; &amp; A</td></tr></table>"},
      {"<table><tr><td>a <b",
       "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><td>a &lt;b</td></tr></table>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sanitizeMarkdownHtmlTable(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
  QString nested;
  for (int i = 0; i < 50; ++i) nested += QString::fromUtf8("<table><tr><td>");
  // Fifty tables opened inside each other come out as three, which bounds the depth the layout has
  // to handle.
  EXPECT_EQ(sanitizeMarkdownHtmlTable(nested).count(QString::fromUtf8("<table")), 3);
}

}  // namespace
