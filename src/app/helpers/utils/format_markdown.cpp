/*
 * Applies one toolbar action to a selected range and works out where the caret goes. Alignment,
 * colour and font size go to edit functions that return the whole new text, and their caret is
 * converted to an offset from the selection's start. The other actions build a replacement for the
 * selection, which is spliced in at the end. No state is kept between calls.
 */
#include "helpers/utils/format_markdown.h"

#include <QStringList>

#include <algorithm>

#include "helpers/utils/markdown_edit.h"

namespace {

// Empty lines get the prefix too, and an empty selection counts as one line, so the prefix alone
// is inserted.
QString prefixLines(const QString& sel, const QString& prefix) {
  QStringList lines = sel.split(u'\n');
  for (QString& line : lines) line.prepend(prefix);
  return lines.join(u'\n');
}

// The cell (r, c) from a selected "a | b" text, else a generated caption (row 0 is the header).
QString tableCell(const QStringList& selectedLines, int r, int c) {
  if (r < selectedLines.size()) {
    // Blank pieces are dropped, so the outer bars of "| a | b |" make no cells and the columns are
    // a and b.
    QStringList pieces;
    for (const QString& piece : selectedLines[r].split(u'|'))
      if (!piece.trimmed().isEmpty()) pieces.append(piece);
    if (c < pieces.size()) return pieces[c].trimmed();
  }
  // Captions count from one: r = 1, c = 0 gives "Cell 2:1".
  return r == 0 ? QStringLiteral("Header %1").arg(c + 1) : QStringLiteral("Cell %1:%2").arg(r + 1).arg(c + 1);
}

// The grid has the size asked for, and cells the selection lacks get captions. "a | b" with two
// columns and two rows gives "| a | b |", the rule "| --- | --- |" and "| Cell 2:1 | Cell 2:2 |".
QString tableMarkdown(const QString& selectedText, int cols, int rows) {
  const QStringList lines = selectedText.trimmed().isEmpty() ? QStringList() : selectedText.split(u'\n');
  auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < cols; ++c) cells.append(tableCell(lines, r, c));
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
  };
  QString out = row(0);
  QStringList rule;
  for (int c = 0; c < cols; ++c) rule.append(QStringLiteral("---"));
  out += QStringLiteral("| ") + rule.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
  for (int r = 1; r < rows; ++r) out += row(r);
  return out;
}

}  // namespace

ResultMarkdown FormatMarkdown::convertToMarkdown(MarkdownType type, const QString& text, int from, int to,
                                                 const MarkdownFormatOptions& options) {
  const int s = std::min(from, to);
  const int e = std::max(from, to);
  const QString sel = text.mid(s, e - s);
  // Only the link and table actions read this; the others work on the text actually selected.
  const QString selectedText = options.selectedText.value_or(sel);

  // The fence and span actions are whole-text edits; the caret goes to the end of the new content.
  auto edited = [&](const MarkdownEditResult& r) {
    // An edit that changed nothing leaves the caret at the selection's end. Subtracting s makes it
    // relative: an unchanged selection from 3 to 7 gives 4.
    const int caret = r.text == text ? e : r.selectionEnd;
    return ResultMarkdown{r.text, caret - s, 0};
  };
  switch (type) {
    case MarkdownType::alignLeft:
      return edited(wrapMarkdownAlign(text, s, e, QStringLiteral("left")));
    case MarkdownType::alignCenter:
      return edited(wrapMarkdownAlign(text, s, e, QStringLiteral("center")));
    case MarkdownType::alignRight:
      return edited(wrapMarkdownAlign(text, s, e, QStringLiteral("right")));
    case MarkdownType::color:
      return edited(wrapMarkdownStyleSpan(text, s, e, options.colorHex, std::nullopt));
    case MarkdownType::fontSize:
      return edited(wrapMarkdownStyleSpan(text, s, e, std::nullopt, options.fontSize));
    default:
      break;
  }

  QString replacement;
  // How far the caret steps back from the end of the replacement when nothing was selected. Bold
  // then inserts "****", and 4 - 2 puts the caret between the markers.
  int backOff = 0;
  switch (type) {
    case MarkdownType::bold:
      replacement = QStringLiteral("**") + sel + QStringLiteral("**");
      backOff = 2;
      break;
    case MarkdownType::italic:
      replacement = u'_' + sel + u'_';
      backOff = 1;
      break;
    case MarkdownType::strikethrough:
      replacement = QStringLiteral("~~") + sel + QStringLiteral("~~");
      backOff = 2;
      break;
    case MarkdownType::link:
      // Without a link the text serves as its own target, which suits a selected address.
      replacement = u'[' + selectedText + QStringLiteral("](") + options.link.value_or(selectedText) + u')';
      break;
    case MarkdownType::heading:
      replacement = QString(std::max(0, options.titleSize), u'#') + u' ' + sel;
      break;
    case MarkdownType::list:
      replacement = prefixLines(sel, QStringLiteral("* "));
      break;
    case MarkdownType::code:
      replacement = QStringLiteral("```") + sel + QStringLiteral("```");
      backOff = 3;
      break;
    case MarkdownType::blockquote:
      replacement = prefixLines(sel, QStringLiteral("> "));
      break;
    case MarkdownType::separator:
      replacement = QStringLiteral("\n------\n") + sel;
      break;
    case MarkdownType::image:
      replacement = QStringLiteral("![") + sel + QStringLiteral("](") + sel + u')';
      // With nothing selected this is "![]()", five characters, so three steps back land between
      // the square brackets.
      backOff = 3;
      break;
    case MarkdownType::table:
      // The limits keep at least one column and the header row, and bound the text that a large
      // count would generate.
      replacement = tableMarkdown(selectedText, std::clamp(options.tableCols, 1, 20),
                                  std::clamp(options.tableRows, 1, 50));
      // Two steps back from the end pass the newline and the closing bar, into the last cell.
      backOff = 2;
      break;
    default:
      break;
  }
  return {text.left(s) + replacement + text.mid(e), int(replacement.size()), backOff};
}
