#include <gtest/gtest.h>

#include "helpers/utils/format_markdown.h"
#include "helpers/utils/markdown_edit.h"
#include "helpers/widgets/broadcast_markdown_body.h"

namespace {

QString q(const char* s) {
  return QString::fromUtf8(s);
}

TEST(MarkdownEditTest, ColoursNormaliseOrAreRefused) {
  const struct {
    std::optional<QString> in;
    std::optional<QString> out;
  } cases[] = {
      {q("abc"), q("#AABBCC")},     {q("#abc"), q("#AABBCC")},   {q(" #1e88e5 "), q("#1E88E5")},
      {q("#ABCDEF"), q("#ABCDEF")}, {q("#abcd"), std::nullopt},  {q("#ggg"), std::nullopt},
      {q("##abc"), std::nullopt},   {q(""), std::nullopt},       {std::nullopt, std::nullopt},
      {q("red"), std::nullopt},     {q("#12345"), std::nullopt}, {q("url(x)"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.value_or(q("<absent>")).toStdString());
    EXPECT_EQ(normalizeMarkdownColorHex(c.in), c.out);
  }
  EXPECT_EQ(markdownColorValue(q("#DC3545")), 0xFFDC3545u);
  EXPECT_EQ(markdownColorValue(q("fff")), 0xFFFFFFFFu);
  EXPECT_EQ(markdownColorValue(q("nope")), std::nullopt);
}

TEST(MarkdownEditTest, StyleDeclarationsAreWrittenAndRead) {
  const struct {
    std::optional<QString> color;
    std::optional<double> size;
    const char* out;
  } written[] = {
      {q("#1e88e5"), 18, "color:#1E88E5;font-size:18px"},
      {std::nullopt, 9.6, "font-size:10px"},
      {std::nullopt, 48.5, ""},  // rounds to 49
      {std::nullopt, 9.4, ""},
      {std::nullopt, std::nan(""), ""},
      {q("bag"), 12.5, "font-size:13px"},
      {q("abc"), std::nullopt, "color:#AABBCC"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : written) EXPECT_EQ(markdownInlineStyleAttribute(c.color, c.size), q(c.out)) << c.out;

  const struct {
    const char* in;
    MarkdownInlineStyle out;
  } read[] = {
      {"color: #1e88e5", {q("#1E88E5"), std::nullopt}},
      {"color:#123456:1", {}},  // three parts: skipped
      {"font-size:12PX", {}},
      {"font-size:12px", {std::nullopt, 12}},
      {"font-size: 9.6px ; COLOR : abc", {q("#AABBCC"), 10}},
      {"font-size:60px", {}},
      {"color:#DC3545;color:red", {}},  // an invalid later declaration clears the earlier one
      {"color:#DC3545;font-size:14px;background:url(x)", {q("#DC3545"), 14}},
      {"", {}},
      {";;;", {}},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(parseMarkdownInlineStyle(q(c.in)), c.out);
  }
}

TEST(MarkdownEditTest, StyleSpanWrapsOrRestyles) {
  const struct {
    const char* name;
    const char* text;
    int start, end;
    std::optional<QString> color;
    std::optional<double> size;
    MarkdownEditResult out;
  } cases[] = {
      {"empty selection",
       "ab",
       1,
       1,
       q("#f00"),
       std::nullopt,
       {q("a<span style=\"color:#FF0000\"></span>b"), 29, 29}},
      {"reversed and clamped",
       "hello",
       99,
       3,
       std::nullopt,
       14,
       {q("hel<span style=\"font-size:14px\">lo</span>"), 32, 34}},
      {"recolour keeps the size",
       "x <span style=\"color:#111111;font-size:18px\">t</span>",
       2,
       53,
       q("#222222"),
       std::nullopt,
       {q("x <span style=\"color:#222222;font-size:18px\">t</span>"), 45, 46}},
      {"resize keeps the colour",
       "<span style=\"color:#111111\">a\nb</span>",
       0,
       38,
       std::nullopt,
       20,
       {q("<span style=\"color:#111111;font-size:20px\">a\nb</span>"), 43, 46}},
      {"nothing valid", "abc", 2, 0, q("nope"), 70, {q("abc"), 2, 0}},
      {"a broken span is wrapped",
       "<span style=\"\">a</span>",
       0,
       23,
       q("#000"),
       std::nullopt,
       {q("<span style=\"color:#000000\"><span style=\"\">a</span></span>"), 28, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrapMarkdownStyleSpan(q(c.text), c.start, c.end, c.color, c.size), c.out);
  }
}

TEST(MarkdownEditTest, AlignmentFencesWholeLinesAndReplacesEnclosingFences) {
  const struct {
    const char* name;
    const char* text;
    int start, end;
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
    const MarkdownEditResult r = wrapMarkdownAlign(q(c.text), c.start, c.end, q(c.align));
    EXPECT_EQ(r.text, q(c.out));
  }
  const MarkdownEditResult r = wrapMarkdownAlign(q("one\ntwo\nthree"), 5, 5, q("center"));
  EXPECT_EQ(r.selectionStart, 4);
  EXPECT_EQ(r.selectionEnd, 4 + int(q(":::center\ntwo\n:::").size()));
}

TEST(MarkdownEditTest, TextsSplitIntoAlignmentSegments) {
  using S = MarkdownAlignSegment;
  const struct {
    const char* name;
    const char* text;
    QList<S> out;
  } cases[] = {
      {"empty", "", {}},
      {"blank", " \n\t\r\n", {}},
      {"no fence", "  a\nb  \n", {{q("left"), q("a\nb")}}},
      {"fence first", ":::center\nTitle\n:::\nrest", {{q("center"), q("Title")}, {q("left"), q("rest")}}},
      {"CR LF", "x\r\n:::right\r\ny\r\n:::\r\n", {{q("left"), q("x")}, {q("right"), q("y")}}},
      {"lone CR", ":::center\rA\r:::", {{q("center"), q("A")}}},
      {"unclosed", ":::left\nTitle", {{q("left"), q(":::left\nTitle")}}},
      {"closing right after the opening is content", ":::left\n:::\nb\n:::", {{q("left"), q(":::\nb")}}},
      {"only empty fences", ":::left\n\n:::", {{q("left"), q(":::left\n\n:::")}}},
      {"two fences",
       ":::left\n- [ ] a\n:::\n:::center\n- [ ] b\n:::",
       {{q("left"), q("- [ ] a")}, {q("center"), q("- [ ] b")}}},
      {"bad word", ":::middle\nx\n:::", {{q("left"), q(":::middle\nx\n:::")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(splitMarkdownAlignBlocks(q(c.text)), c.out);
  }
}

TEST(MarkdownEditTest, TaskMarkersAreFoundAndToggled) {
  const struct {
    const char* name;
    const char* text;
    QList<int> markers;
    int index;
    std::optional<QString> toggled;
  } cases[] = {
      {"empty", "", {}, 0, std::nullopt},
      {"numbered", "3) [X] done", {3}, 0, q("3) [ ] done")},
      {"in a quote", "> - [ ] a", {4}, 0, q("> - [x] a")},
      {"no space after the bullet", "-[ ] a", {}, 0, std::nullopt},
      {"indented", "  * [x] b", {4}, 0, q("  * [ ] b")},
      {"CR LF counted in offsets", "- [ ] a\r\n- [ ] b\r\n", {2, 11}, 1, q("- [ ] a\r\n- [x] b\r\n")},
      {"negative index", "- [ ] a", {2}, -1, std::nullopt},
      {"index past the end", "- [ ] a", {2}, 1, std::nullopt},
      {"inside a code fence too", "```\n- [ ] x\n```\n- [ ] y", {6, 18}, 1, q("```\n- [ ] x\n```\n- [x] y")},
      {"big number", "12. [ ] a", {4}, 0, q("12. [x] a")},
      {"no box", "- [y] a", {}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(markdownTaskListMarkerPositions(q(c.text)), c.markers);
    EXPECT_EQ(toggleMarkdownTaskList(q(c.text), c.index), c.toggled);
  }
}

TEST(FormatMarkdownTest, ActionsReplaceTheSelectionAndPlaceTheCaret) {
  const QString hello = q("hello world");
  struct Case {
    const char* name;
    MarkdownType type;
    QString text;
    int from, to;
    MarkdownFormatOptions options;
    const char* out;
    int caret;  // the caret the input places: s + offset, minus the back-off for an empty selection
  };
  MarkdownFormatOptions link;
  link.link = q("x.md");
  link.selectedText = q("docs");
  MarkdownFormatOptions emptyLink;
  emptyLink.link = q("");
  emptyLink.selectedText = q("text");
  MarkdownFormatOptions h3;
  h3.titleSize = 3;
  MarkdownFormatOptions red;
  red.colorHex = q("#DC3545");
  MarkdownFormatOptions size;
  size.fontSize = 18;
  const Case cases[] = {
      {"bold caret", MarkdownType::bold, hello, 5, 5, {}, "hello**** world", 7},
      {"bold word", MarkdownType::bold, hello, 6, 11, {}, "hello **world**", 15},
      {"bold reversed", MarkdownType::bold, hello, 11, 6, {}, "hello **world**", 15},
      {"bold twice", MarkdownType::bold, q("**x**"), 0, 5, {}, "****x****", 9},
      {"italic", MarkdownType::italic, q(""), 0, 0, {}, "__", 1},
      {"strike", MarkdownType::strikethrough, q("a"), 0, 1, {}, "~~a~~", 5},
      {"code", MarkdownType::code, q(""), 0, 0, {}, "``````", 3},
      {"image", MarkdownType::image, q(""), 0, 0, {}, "![]()", 2},
      {"heading 3", MarkdownType::heading, q(""), 0, 0, h3, "### ", 4},
      {"list", MarkdownType::list, q("a\nb"), 0, 3, {}, "* a\n* b", 7},
      {"list empty", MarkdownType::list, q(""), 0, 0, {}, "* ", 2},
      {"quote", MarkdownType::blockquote, q("a\nb"), 0, 3, {}, "> a\n> b", 7},
      {"separator", MarkdownType::separator, q(""), 0, 0, {}, "\n------\n", 8},
      {"link", MarkdownType::link, q("see docs"), 4, 8, link, "see [docs](x.md)", 16},
      {"link without address", MarkdownType::link, q("text"), 0, 4, emptyLink, "[text]()", 8},
      {"colour on a caret", MarkdownType::color, q("ab"), 1, 1, red,
       "a<span style=\"color:#DC3545\"></span>b", 29},
      {"size on a word", MarkdownType::fontSize, q("ab"), 0, 2, size,
       "<span style=\"font-size:18px\">ab</span>", 31},
      {"colour refused", MarkdownType::color, q("ab"), 0, 1, {}, "ab", 1},
      {"fence", MarkdownType::alignCenter, q("x"), 1, 1, {}, ":::center\nx\n:::", 15},
      {"fence left", MarkdownType::alignLeft, q("x"), 0, 0, {}, ":::left\nx\n:::", 13},
      {"fence right", MarkdownType::alignRight, q("x"), 0, 0, {}, ":::right\nx\n:::", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResultMarkdown r = FormatMarkdown::convertToMarkdown(c.type, c.text, c.from, c.to, c.options);
    EXPECT_EQ(r.data, q(c.out));
    const int s = std::min(c.from, c.to);
    const int caret = s + r.cursorIndex - (c.from == c.to ? r.replaceCursorIndex : 0);
    EXPECT_EQ(caret, c.caret);
  }
}

TEST(FormatMarkdownTest, TablesAreClampedAndReadFromTheSelection) {
  auto table = [](int rows, int cols, const QString& selected = {}) {
    MarkdownFormatOptions o;
    o.tableRows = rows;
    o.tableCols = cols;
    o.selectedText = selected;
    return FormatMarkdown::convertToMarkdown(MarkdownType::table, selected, 0, int(selected.size()), o);
  };
  const ResultMarkdown two = table(2, 2);
  EXPECT_EQ(two.data, q("| Header 1 | Header 2 |\n| --- | --- |\n| Cell 2:1 | Cell 2:2 |\n"));
  EXPECT_EQ(two.cursorIndex - two.replaceCursorIndex, int(two.data.size()) - 2) << "just before the last |";

  const struct {
    int rows, cols;
    int lines, columns;
  } clamps[] = {{0, 3, 2, 3}, {-5, 3, 2, 3}, {60, 3, 51, 3}, {3, 25, 4, 20}, {3, 0, 4, 1}};
  for (const auto& c : clamps) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols);
    const QStringList lines = table(c.rows, c.cols).data.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0].count(u'|'), c.columns + 1);
  }
  // A selected table is read line by line: its own rule line becomes body row 2.
  EXPECT_EQ(table(3, 2, q("| a | b |\n| - | - |")).data,
            q("| a | b |\n| --- | --- |\n| - | - |\n| Cell 3:1 | Cell 3:2 |\n"));
}

}  // namespace
