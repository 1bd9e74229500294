#pragma once

#include <QString>

#include <optional>

// The toolbar actions of the markdown input, in their order of declaration.
enum class MarkdownType {
  bold,
  italic,
  strikethrough,
  link,
  heading,
  list,
  code,
  blockquote,
  separator,
  image,
  table,
  alignLeft,
  alignCenter,
  alignRight,
  color,
  fontSize,
};

// One action's outcome: the new text; where the caret lands, counted from the start of the prior
// selection; and how far it steps back when that selection was empty (between the markers).
struct ResultMarkdown {
  QString data;
  int cursorIndex = 0;
  int replaceCursorIndex = 0;
  bool operator==(const ResultMarkdown&) const = default;
};

struct MarkdownFormatOptions {
  std::optional<QString> colorHex;
  std::optional<double> fontSize;
  std::optional<QString> link;
  std::optional<QString> selectedText;  // the text between the offsets when absent
  int tableCols = 3;
  int tableRows = 3;  // the header counts
  int titleSize = 1;
};

class FormatMarkdown {
 public:
  // Replaces the selected range (offsets in either order, within the text) with the action's markup.
  static ResultMarkdown convertToMarkdown(MarkdownType type, const QString& text, int from, int to,
                                          const MarkdownFormatOptions& options = {});
};
