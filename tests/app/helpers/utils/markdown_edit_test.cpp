/*
 * Exercises the functions that edit and read the styled Markdown used for broadcasts: colours,
 * inline style spans, alignment fences, task boxes and the formatting actions built on them. The
 * lower-level rules come first, and FormatMarkdown::convertToMarkdown is then checked with the
 * same limits showing through. The editing functions take a text with a start and an end offset
 * and return the new text with a new selection or caret, so many expectations are character
 * offsets that must be recounted whenever a sample text changes.
 */
#include <gtest/gtest.h>

#include "helpers/utils/format_markdown.h"
#include "helpers/utils/markdown_edit.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"

namespace {

// Blanks are trimmed, one leading # is optional, three digits are doubled and the result is upper
// case, so abc becomes #AABBCC. Other lengths, a second #, non-hex letters and colour names give
// no value instead of a guess.
TEST(MarkdownEditTest, ColoursNormaliseOrAreRefused) {
  const struct {
    std::optional<QString> in;
    std::optional<QString> out;
  } cases[] = {
      {QString::fromUtf8("abc"), QString::fromUtf8("#AABBCC")},
      {QString::fromUtf8("#abc"), QString::fromUtf8("#AABBCC")},
      {QString::fromUtf8(" #1e88e5 "), QString::fromUtf8("#1E88E5")},
      {QString::fromUtf8("#ABCDEF"), QString::fromUtf8("#ABCDEF")},
      {QString::fromUtf8("#abcd"), std::nullopt},
      {QString::fromUtf8("#ggg"), std::nullopt},
      {QString::fromUtf8("##abc"), std::nullopt},
      {QString::fromUtf8(""), std::nullopt},
      {std::nullopt, std::nullopt},
      {QString::fromUtf8("red"), std::nullopt},
      {QString::fromUtf8("#12345"), std::nullopt},
      {QString::fromUtf8("url(x)"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.value_or(QString::fromUtf8("<absent>")).toStdString());
    EXPECT_EQ(normalizeMarkdownColorHex(c.in), c.out);
  }
  // The value is ARGB with the alpha byte set to FF, so a colour without alpha digits comes out
  // opaque.
  EXPECT_EQ(markdownColorValue(QString::fromUtf8("#DC3545")), 0xFFDC3545u);
  EXPECT_EQ(markdownColorValue(QString::fromUtf8("fff")), 0xFFFFFFFFu);
  EXPECT_EQ(markdownColorValue(QString::fromUtf8("nope")), std::nullopt);
}

// Writing and reading apply the same limits. A size is rounded first and checked afterwards, which
// is why 9.6 passes as 10 while 9.4 becomes 9 and is refused.
TEST(MarkdownEditTest, StyleDeclarationsAreWrittenAndRead) {
  const struct {
    std::optional<QString> color;
    // An invalid part is dropped without losing the other: bag isn't a hex colour, yet 12.5 still
    // gives font-size:13px. NaN is refused like a size out of range.
    std::optional<double> size;
    const char* out;
  } written[] = {
      {QString::fromUtf8("#1e88e5"), 18, "color:#1E88E5;font-size:18px"},
      {std::nullopt, 9.6, "font-size:10px"},
      {std::nullopt, 48.5, ""},  // rounds to 49
      {std::nullopt, 9.4, ""},
      {std::nullopt, std::nan(""), ""},
      {QString::fromUtf8("bag"), 12.5, "font-size:13px"},
      {QString::fromUtf8("abc"), std::nullopt, "color:#AABBCC"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : written)
    EXPECT_EQ(markdownInlineStyleAttribute(c.color, c.size), QString::fromUtf8(c.out)) << c.out;

  // Declarations are split at semicolons and then at the colon. Property names ignore case and
  // surrounding blanks, but the unit must be a lower-case px, so COLOR is read and 12PX isn't.
  // Unknown properties such as background are skipped without harming their neighbours.
  const struct {
    const char* in;
    MarkdownInlineStyle out;
  } read[] = {
      {"color: #1e88e5", {QString::fromUtf8("#1E88E5"), std::nullopt}},
      {"color:#123456:1", {}},  // three parts: skipped
      {"font-size:12PX", {}},
      {"font-size:12px", {std::nullopt, 12}},
      {"font-size: 9.6px ; COLOR : abc", {QString::fromUtf8("#AABBCC"), 10}},
      {"font-size:60px", {}},
      {"color:#DC3545;color:red", {}},  // an invalid later declaration clears the earlier one
      {"color:#DC3545;font-size:14px;background:url(x)", {QString::fromUtf8("#DC3545"), 14}},
      {"", {}},
      {";;;", {}},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(parseMarkdownInlineStyle(QString::fromUtf8(c.in)), c.out);
  }
}

// A selection that is exactly one styled span is restyled in place, keeping the property that
// isn't given; otherwise the selection is wrapped in a new span. A span with an empty style
// attribute doesn't count as styled and ends up inside the new one.
TEST(MarkdownEditTest, StyleSpanWrapsOrRestyles) {
  const struct {
    const char* name;
    const char* text;
    // The ends may be reversed or beyond the text. For hello, 99 and 3 become the range 3 to 5,
    // which is lo.
    int start, end;
    std::optional<QString> color;
    std::optional<double> size;
    // The returned selection covers the content, not the tags. Wrapping lo at 3 adds an opening
    // tag of 29 characters, so the selection runs from 32 to 34. When neither colour nor size is
    // valid, both the text and the offsets come back as given, even reversed as 2 and 0.
    MarkdownEditResult out;
  } cases[] = {
      {"empty selection",
       "ab",
       1,
       1,
       QString::fromUtf8("#f00"),
       std::nullopt,
       {QString::fromUtf8("a<span style=\"color:#FF0000\"></span>b"), 29, 29}},
      {"reversed and clamped",
       "hello",
       99,
       3,
       std::nullopt,
       14,
       {QString::fromUtf8("hel<span style=\"font-size:14px\">lo</span>"), 32, 34}},
      {"recolour keeps the size",
       "x <span style=\"color:#111111;font-size:18px\">t</span>",
       2,
       53,
       QString::fromUtf8("#222222"),
       std::nullopt,
       {QString::fromUtf8("x <span style=\"color:#222222;font-size:18px\">t</span>"), 45, 46}},
      {"resize keeps the colour",
       "<span style=\"color:#111111\">a\nb</span>",
       0,
       38,
       std::nullopt,
       20,
       {QString::fromUtf8("<span style=\"color:#111111;font-size:20px\">a\nb</span>"), 43, 46}},
      {"nothing valid", "abc", 2, 0, QString::fromUtf8("nope"), 70, {QString::fromUtf8("abc"), 2, 0}},
      {"a broken span is wrapped",
       "<span style=\"\">a</span>",
       0,
       23,
       QString::fromUtf8("#000"),
       std::nullopt,
       {QString::fromUtf8("<span style=\"color:#000000\"><span style=\"\">a</span></span>"), 28, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrapMarkdownStyleSpan(QString::fromUtf8(c.text), c.start, c.end, c.color, c.size), c.out);
  }
}

// The selection is widened to whole lines before fencing. If it lies in an existing fence, that
// whole fence is replaced instead of nesting a second one: the caret at 9 touches only line a, yet
// b moves to the right-hand fence as well.
TEST(MarkdownEditTest, AlignmentFencesWholeLinesAndReplacesEnclosingFences) {
  const struct {
    const char* name;
    const char* text;
    int start, end;
    // The word is trimmed and lower-cased before use; an unknown one leaves the text unchanged.
    // Empty text still gets a fence with a blank line to type in.
    const char* align;
    const char* out;
  } cases[] = {
      {"caret in a plain line", "one\ntwo three\nfour", 7, 7, "center",
       "one\n:::center\ntwo three\n:::\nfour"},
      {"inside a left fence", ":::left\na\nb\n:::\nz", 9, 9, "right", ":::right\na\nb\n:::\nz"},
      {"a whole fence selected", ":::center\nx\n:::", 0, 15, "right", ":::right\nx\n:::"},
      {"word trimmed and lowered", "a", 0, 1, " Left ", ":::left\na\n:::"},
      {"unknown word", "a", 0, 1, "justify", "a"},
      {"empty text", "", 0, 0, "center", ":::center\n\n:::"},
      {"closing line with trailing blanks", ":::left \t\nq\n::: ", 10, 10, "center", ":::center\nq\n:::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkdownEditResult r =
        wrapMarkdownAlign(QString::fromUtf8(c.text), c.start, c.end, QString::fromUtf8(c.align));
    EXPECT_EQ(r.text, QString::fromUtf8(c.out));
  }
  // The new selection covers the complete fence, markers included. The line two starts at 4 and
  // its fenced form has 17 characters, so the selection is 4 to 21.
  const MarkdownEditResult r =
      wrapMarkdownAlign(QString::fromUtf8("one\ntwo\nthree"), 5, 5, QString::fromUtf8("center"));
  EXPECT_EQ(r.selectionStart, 4);
  EXPECT_EQ(r.selectionEnd, 4 + int(QString::fromUtf8(":::center\ntwo\n:::").size()));
}

// Text outside a fence becomes a left segment, and blank pieces are dropped. CR LF and lone CR are
// treated as line ends and come out as LF. Anything that isn't a complete fence with a known word
// stays visible as ordinary text, markers included.
TEST(MarkdownEditTest, TextsSplitIntoAlignmentSegments) {
  using S = MarkdownAlignSegment;
  const struct {
    const char* name;
    const char* text;
    // A fence needs at least one content line, so a ::: directly after the opening belongs to the
    // content and the next ::: closes it. If nothing but empty fences remains, the whole source is
    // returned as one left segment rather than an empty list.
    QList<S> out;
  } cases[] = {
      {"empty", "", {}},
      {"blank", " \n\t\r\n", {}},
      {"no fence", "  a\nb  \n", {{QString::fromUtf8("left"), QString::fromUtf8("a\nb")}}},
      {"fence first",
       ":::center\nTitle\n:::\nrest",
       {{QString::fromUtf8("center"), QString::fromUtf8("Title")},
        {QString::fromUtf8("left"), QString::fromUtf8("rest")}}},
      {"CR LF",
       "x\r\n:::right\r\ny\r\n:::\r\n",
       {{QString::fromUtf8("left"), QString::fromUtf8("x")},
        {QString::fromUtf8("right"), QString::fromUtf8("y")}}},
      {"lone CR", ":::center\rA\r:::", {{QString::fromUtf8("center"), QString::fromUtf8("A")}}},
      {"unclosed", ":::left\nTitle", {{QString::fromUtf8("left"), QString::fromUtf8(":::left\nTitle")}}},
      {"closing right after the opening is content",
       ":::left\n:::\nb\n:::",
       {{QString::fromUtf8("left"), QString::fromUtf8(":::\nb")}}},
      {"only empty fences",
       ":::left\n\n:::",
       {{QString::fromUtf8("left"), QString::fromUtf8(":::left\n\n:::")}}},
      {"two fences",
       ":::left\n- [ ] a\n:::\n:::center\n- [ ] b\n:::",
       {{QString::fromUtf8("left"), QString::fromUtf8("- [ ] a")},
        {QString::fromUtf8("center"), QString::fromUtf8("- [ ] b")}}},
      {"bad word",
       ":::middle\nx\n:::",
       {{QString::fromUtf8("left"), QString::fromUtf8(":::middle\nx\n:::")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitMarkdownAlignBlocks(QString::fromUtf8(c.text)), c.out);
  }
}

// Both functions must agree on what a task line is, since the index given to the toggle counts the
// markers that the position list returns. A box inside a code fence counts too, so in that row
// index 1 is the y after the fence.
TEST(MarkdownEditTest, TaskMarkersAreFoundAndToggled) {
  const struct {
    const char* name;
    const char* text;
    // Offsets of the opening bracket in the unmodified text. With CR LF the first line takes 9
    // characters, so the second bracket is at 9 + 2 = 11.
    QList<int> markers;
    int index;
    // Either x or X is cleared to a blank, and a blank becomes a lower-case x. An index outside
    // the list gives no value, so a caller can tell that from a changed text.
    std::optional<QString> toggled;
  } cases[] = {
      {"empty", "", {}, 0, std::nullopt},
      {"numbered", "3) [X] done", {3}, 0, QString::fromUtf8("3) [ ] done")},
      {"in a quote", "> - [ ] a", {4}, 0, QString::fromUtf8("> - [x] a")},
      {"no space after the bullet", "-[ ] a", {}, 0, std::nullopt},
      {"indented", "  * [x] b", {4}, 0, QString::fromUtf8("  * [ ] b")},
      {"CR LF counted in offsets",
       "- [ ] a\r\n- [ ] b\r\n",
       {2, 11},
       1,
       QString::fromUtf8("- [ ] a\r\n- [x] b\r\n")},
      {"negative index", "- [ ] a", {2}, -1, std::nullopt},
      {"index past the end", "- [ ] a", {2}, 1, std::nullopt},
      {"inside a code fence too",
       "```\n- [ ] x\n```\n- [ ] y",
       {6, 18},
       1,
       QString::fromUtf8("```\n- [ ] x\n```\n- [x] y")},
      {"big number", "12. [ ] a", {4}, 0, QString::fromUtf8("12. [x] a")},
      {"no box", "- [y] a", {}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markdownTaskListMarkerPositions(QString::fromUtf8(c.text)), c.markers);
    EXPECT_EQ(toggleMarkdownTaskList(QString::fromUtf8(c.text), c.index), c.toggled);
  }
}

// The actions add markup and don't toggle it: bold on **x** gives ****x****. Reversed offsets give
// the same result as ordered ones.
TEST(FormatMarkdownTest, ActionsReplaceTheSelectionAndPlaceTheCaret) {
  const QString hello = QString::fromUtf8("hello world");
  struct Case {
    const char* name;
    MarkdownType type;
    QString text;
    int from, to;
    MarkdownFormatOptions options;
    const char* out;
    int caret;  // the caret the input places: s + offset, minus the back-off for an empty selection
  };
  // A link takes its label from selectedText, so the option has to match the selected range, here
  // docs at 4 to 8. An address that is present but empty still writes the brackets.
  MarkdownFormatOptions link;
  link.link = QString::fromUtf8("x.md");
  link.selectedText = QString::fromUtf8("docs");
  MarkdownFormatOptions emptyLink;
  emptyLink.link = QString::fromUtf8("");
  emptyLink.selectedText = QString::fromUtf8("text");
  MarkdownFormatOptions h3;
  h3.titleSize = 3;
  MarkdownFormatOptions red;
  red.colorHex = QString::fromUtf8("#DC3545");
  MarkdownFormatOptions size;
  size.fontSize = 18;
  const Case cases[] = {
      {"bold caret", MarkdownType::bold, hello, 5, 5, {}, "hello**** world", 7},
      {"bold word", MarkdownType::bold, hello, 6, 11, {}, "hello **world**", 15},
      {"bold reversed", MarkdownType::bold, hello, 11, 6, {}, "hello **world**", 15},
      {"bold twice", MarkdownType::bold, QString::fromUtf8("**x**"), 0, 5, {}, "****x****", 9},
      {"italic", MarkdownType::italic, QString::fromUtf8(""), 0, 0, {}, "__", 1},
      {"strike", MarkdownType::strikethrough, QString::fromUtf8("a"), 0, 1, {}, "~~a~~", 5},
      {"code", MarkdownType::code, QString::fromUtf8(""), 0, 0, {}, "``````", 3},
      {"image", MarkdownType::image, QString::fromUtf8(""), 0, 0, {}, "![]()", 2},
      {"heading 3", MarkdownType::heading, QString::fromUtf8(""), 0, 0, h3, "### ", 4},
      {"list", MarkdownType::list, QString::fromUtf8("a\nb"), 0, 3, {}, "* a\n* b", 7},
      {"list empty", MarkdownType::list, QString::fromUtf8(""), 0, 0, {}, "* ", 2},
      {"quote", MarkdownType::blockquote, QString::fromUtf8("a\nb"), 0, 3, {}, "> a\n> b", 7},
      {"separator", MarkdownType::separator, QString::fromUtf8(""), 0, 0, {}, "\n------\n", 8},
      {"link", MarkdownType::link, QString::fromUtf8("see docs"), 4, 8, link, "see [docs](x.md)", 16},
      {"link without address", MarkdownType::link, QString::fromUtf8("text"), 0, 4, emptyLink, "[text]()", 8},
      {"colour on a caret", MarkdownType::color, QString::fromUtf8("ab"), 1, 1, red,
       "a<span style=\"color:#DC3545\"></span>b", 29},
      {"size on a word", MarkdownType::fontSize, QString::fromUtf8("ab"), 0, 2, size,
       "<span style=\"font-size:18px\">ab</span>", 31},
      {"colour refused", MarkdownType::color, QString::fromUtf8("ab"), 0, 1, {}, "ab", 1},
      {"fence", MarkdownType::alignCenter, QString::fromUtf8("x"), 1, 1, {}, ":::center\nx\n:::", 15},
      {"fence left", MarkdownType::alignLeft, QString::fromUtf8("x"), 0, 0, {}, ":::left\nx\n:::", 13},
      {"fence right", MarkdownType::alignRight, QString::fromUtf8("x"), 0, 0, {}, ":::right\nx\n:::", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResultMarkdown r = FormatMarkdown::convertToMarkdown(c.type, c.text, c.from, c.to, c.options);
    EXPECT_EQ(r.data, QString::fromUtf8(c.out));
    const int s = std::min(c.from, c.to);
    // cursorIndex counts from the start of the selection, not of the text. For bold on world at 6,
    // the 9 characters of **world** put the caret at 15. With no selection the back-off applies as
    // well: at 5 the caret lands at 7, between the two pairs of asterisks.
    const int caret = s + r.cursorIndex - (c.from == c.to ? r.replaceCursorIndex : 0);
    EXPECT_EQ(caret, c.caret);
  }
}

// The row count includes the header, so body cells are numbered from row 2.
TEST(FormatMarkdownTest, TablesAreClampedAndReadFromTheSelection) {
  auto table = [](int rows, int cols, const QString& selected = {}) {
    MarkdownFormatOptions o;
    o.tableRows = rows;
    o.tableCols = cols;
    o.selectedText = selected;
    return FormatMarkdown::convertToMarkdown(MarkdownType::table, selected, 0, int(selected.size()), o);
  };
  const ResultMarkdown two = table(2, 2);
  EXPECT_EQ(two.data, QString::fromUtf8("| Header 1 | Header 2 |\n| --- | --- |\n| Cell 2:1 | Cell 2:2 |\n"));
  EXPECT_EQ(two.cursorIndex - two.replaceCursorIndex, int(two.data.size()) - 2) << "just before the last |";

  // Rows are limited to 1 to 50 and columns to 1 to 20. The rule line comes on top of the rows: 60
  // rows become 50 and give 51 lines, while 0 rows become 1 and leave just the header and its
  // rule.
  const struct {
    int rows, cols;
    int lines, columns;
  } clamps[] = {{0, 3, 2, 3}, {-5, 3, 2, 3}, {60, 3, 51, 3}, {3, 25, 4, 20}, {3, 0, 4, 1}};
  for (const auto& c : clamps) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols);
    // The table ends with a newline, which would otherwise count as one more, empty line.
    const QStringList lines = table(c.rows, c.cols).data.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), c.lines);
    // A line with n columns has n + 1 bars, as it begins and ends with one.
    EXPECT_EQ(lines[0].count(u'|'), c.columns + 1);
  }
  // A selected table is read line by line: its own rule line becomes body row 2.
  EXPECT_EQ(table(3, 2, QString::fromUtf8("| a | b |\n| - | - |")).data,
            QString::fromUtf8("| a | b |\n| --- | --- |\n| - | - |\n| Cell 3:1 | Cell 3:2 |\n"));
}

}  // namespace
