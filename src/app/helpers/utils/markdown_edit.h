#pragma once

#include <QList>
#include <QString>

#include <optional>

// The text operations of the client's markdown dialect: GitHub-flavoured markdown plus alignment fences
// (":::center" … ":::"), style spans (<span style="color:#RRGGBB;font-size:Npx">) and task check boxes.
// Every offset is an index into the QString (UTF-16 code units); no function changes its arguments.

// A wrap operation's outcome: the whole new text and the new selection in it.
struct MarkdownEditResult {
  QString text;
  int selectionStart = 0;
  int selectionEnd = 0;
  bool operator==(const MarkdownEditResult&) const = default;
};

// A parsed style attribute: "#" and six upper-case hex digits, and a whole font size in 10..48.
struct MarkdownInlineStyle {
  std::optional<QString> color;
  std::optional<int> fontSize;
  bool operator==(const MarkdownInlineStyle&) const = default;
};

// One piece of a text for the renderer: its alignment word ("left", "center" or "right") and markdown.
struct MarkdownAlignSegment {
  QString align;
  QString text;
  bool operator==(const MarkdownAlignSegment&) const = default;
};

// Wraps the selection in a style span; an exactly selected span is re-styled instead (a value not given
// keeps the span's own). With nothing valid to declare the text comes back unchanged.
MarkdownEditResult wrapMarkdownStyleSpan(const QString& text, int selectionStart, int selectionEnd,
                                         const std::optional<QString>& colorHex = std::nullopt,
                                         const std::optional<double>& fontSize = std::nullopt);

// "color:#RRGGBB;font-size:Npx" from the valid parts; empty when neither is valid.
QString markdownInlineStyleAttribute(const std::optional<QString>& colorHex,
                                     const std::optional<double>& fontSize);

// Reads a style attribute value; later declarations override earlier ones, invalid ones clear them.
MarkdownInlineStyle parseMarkdownInlineStyle(const QString& value);

// "#abc", "abc", "#AaBbCc" → "#AABBCC"; anything else → nothing.
std::optional<QString> normalizeMarkdownColorHex(const std::optional<QString>& value);

// The opaque ARGB value of a colour text, or nothing when it does not normalise.
std::optional<quint32> markdownColorValue(const std::optional<QString>& value);

// Fences the whole lines of the selection with the alignment; inside an existing fence its alignment
// is replaced instead of nesting a second one. An unknown word leaves the text unchanged.
MarkdownEditResult wrapMarkdownAlign(const QString& text, int selectionStart, int selectionEnd,
                                     const QString& align);

// Splits a text into alignment segments, in order, trimmed, empty ones left out.
QList<MarkdownAlignSegment> splitMarkdownAlignBlocks(const QString& text);

// "\r\n" and then any lone "\r" become "\n".
QString normalizeMarkdownLineEnds(const QString& text);
