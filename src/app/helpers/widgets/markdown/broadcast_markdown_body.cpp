#include "helpers/widgets/markdown/broadcast_markdown_body.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <md4c.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/background_work.h"
#include "core/dev_log.h"
#include "core/task_attempt.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/utils/markdown_edit.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/markdown/markdown_html_text_node.h"

namespace {

// What the parser is given, and what a document may grow to. md4c 0.4.8 slows down quadratically with
// the nesting of brackets (after a link definition above all) and with the number of bare web
// addresses and of links left open in one block; the caps keep a text of ordinary shape, up to a megabyte
// and more, within a second or two, and any other shape of that size too.
constexpr int kMaxRenderedChars = 1'500'000;
constexpr int kMaxBracketDepth = 3'000;
constexpr qint64 kMaxBracketWork = 50'000'000;
constexpr qint64 kMaxAddressWork = 1'000'000'000;
constexpr qint64 kMaxOpenLinkWork = 200'000'000;
constexpr int kMaxEvents = 1'500'000;
constexpr int kMaxBlocks = 150'000;
// Qt's lists slow down quadratically with their number of items: every item added marks all the others
// for layout again, and the number of an item is looked up among all of them. A long list is drawn as
// runs of this many items, each a list of its own that looks the same. The view draws the numbers of a
// numbered list itself (see MarkdownSegmentView::paintEvent), every run alike, and widens the indent of
// the document for the widest of them. A list of any length is drawn in time that grows with its length.
constexpr int kListRunItems = 250;
constexpr int kMaxTableCells = 5'000;  // in one table
// In all tables of a segment, pipe tables and HTML ones alike. Building and laying out a table takes time
// in proportion to its cells; a long text's tables are built off the interface thread and its parts laid
// out as they come into sight, each part holding at most kMaxCellsPerDocument of them, so that a text
// of thousands of small tables is drawn in time that grows with its length. An ordinary document has a
// cell for every 10 characters or more (a megabyte of 6,000 sections, each with a small table of six
// cells, has 36,000; a megabyte of small tables alone about 110,000).
constexpr qint64 kMaxAllTableCells = 200'000;
constexpr int kMaxCellsPerDocument = 2'000;
constexpr int kMaxSegments = 100;
constexpr int kMaxTablesPerDocument = 64;
// A longer segment is shaped without kerning and ligatures (scripts that cannot do without shaping
// still get it), and its tables draw the borders of each cell (not collapsed): shaping and the
// collapsed borders were most of the layout of a long text, which made a plain document of a
// megabyte take over two seconds.
constexpr int kPlainShapingChars = 100'000;
// A longer text is built off the interface thread, and its parts are laid out as they come into sight:
// the building and the layout of a document of a megabyte took over two seconds of that thread. So is
// a text with more marks of table cells ("|" and "<"): its building takes time with its cells rather
// than its length (3,000 small tables in 100 KB).
constexpr int kBackgroundBuildChars = 100'000;
constexpr int kBackgroundBuildCellMarks = 10'000;
// Deeper lists and quotes are drawn at this depth: the layout's work grows with the nesting.
constexpr int kMaxNesting = 8;
// The block elements of one HTML run open at a time; deeper ones only end a paragraph.
constexpr int kMaxHtmlBlockDepth = 32;

constexpr int kTaskIndexProperty = QTextFormat::UserProperty + 1;
// The number of an item of a numbered list, which the view draws (see kListRunItems).
constexpr int kItemNumberProperty = QTextFormat::UserProperty + 2;
// The largest start of a numbered list: nine digits, the longest marker the parser takes and the longest
// start an HTML list is read with.
constexpr unsigned kMaxListStart = 999'999'999;

bool isTaskItemLine(QStringView rest) {
  // ^(?:[-+*]|\d+[.)])\s+\[(?: |x|X)\]
  qsizetype i = 0;
  const qsizetype n = rest.size();
  if (n == 0) return false;
  if (rest[0] == u'-' || rest[0] == u'+' || rest[0] == u'*') {
    i = 1;
  } else {
    while (i < n && rest[i] >= u'0' && rest[i] <= u'9') ++i;
    if (i == 0 || i >= n || (rest[i] != u'.' && rest[i] != u')')) return false;
    ++i;
  }
  const qsizetype spaceStart = i;
  while (i < n && rest[i].isSpace()) ++i;
  if (i == spaceStart || i + 2 >= n) return false;
  return rest[i] == u'[' && (rest[i + 1] == u' ' || rest[i + 1] == u'x' || rest[i + 1] == u'X') &&
         rest[i + 2] == u']';
}

}  // namespace

QList<int> markdownTaskListMarkerPositions(const QString& text) {
  QList<int> positions;
  int lineStart = 0;
  for (;;) {
    const int nl = int(text.indexOf(u'\n', lineStart));
    const int end = nl < 0 ? int(text.size()) : nl;
    QStringView line = QStringView(text).mid(lineStart, end - lineStart);
    QStringView rest = line;
    if (rest.endsWith(u'\r')) rest.chop(1);
    // Leading whitespace, then quote markers with the whitespace after each.
    qsizetype i = 0;
    while (i < rest.size() && rest[i].isSpace()) ++i;
    while (i < rest.size() && rest[i] == u'>') {
      ++i;
      while (i < rest.size() && rest[i].isSpace()) ++i;
    }
    if (isTaskItemLine(rest.mid(i))) positions.append(lineStart + int(line.indexOf(u'[')));
    if (nl < 0) break;
    lineStart = nl + 1;
  }
  return positions;
}

std::optional<QString> toggleMarkdownTaskList(const QString& text, int index) {
  const QList<int> positions = markdownTaskListMarkerPositions(text);
  if (index < 0 || index >= positions.size()) return std::nullopt;
  const int p = positions[index];
  if (p + 2 >= text.size()) return std::nullopt;
  const QChar mark = text[p + 1];
  QString out = text;
  out[p + 1] = (mark == u'x' || mark == u'X') ? u' ' : u'x';
  return out;
}

bool isSafeBroadcastMarkdownLink(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return false;
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

bool markdownBeyondRendererLength(qsizetype length) {
  return length > kMaxRenderedChars;
}

bool markdownFitsRenderer(const QString& segmentText) {
  if (segmentText.size() > kMaxRenderedChars) return false;
  // The parser's slow paths are inside one block: an open bracket costs it about as much as the
  // brackets open around it, a bare web address or a link whose address the line leaves open ("](" and
  // no ")") as many of its kind as came before it in the block. Each is summed, per run of lines
  // without a blank line (no block reaches across one), against a budget that keeps any text under a
  // second; an ordinary document stays far below them.
  int depth = 0;  // the run of open brackets, an unmatched "]" closing nothing
  qint64 bracketWork = 0;
  qint64 addressesInRun = 0;
  qint64 addressWork = 0;
  qint64 openLinksInLine = 0;
  qint64 openLinksInRun = 0;
  qint64 openLinkWork = 0;
  bool blankLine = true;
  const QStringView text(segmentText);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\n') {
      for (; openLinksInLine > 0; --openLinksInLine)
        if ((openLinkWork += ++openLinksInRun) > kMaxOpenLinkWork) return false;
      if (blankLine) {
        depth = 0;
        addressesInRun = 0;
        openLinksInRun = 0;
      }
      blankLine = true;
      continue;
    }
    if (!c.isSpace()) blankLine = false;
    if (c == u'[') {
      if (++depth > kMaxBracketDepth) return false;
      if ((bracketWork += depth) > kMaxBracketWork) return false;
    } else if (c == u']') {
      if (depth > 0) --depth;
      if (i + 1 < n && text[i + 1] == u'(') ++openLinksInLine;
    } else if (c == u')') {
      openLinksInLine = 0;
    } else if ((c == u':' && text.sliced(i).startsWith(u"://")) ||
               ((c == u'w' || c == u'W') && text.sliced(i).startsWith(u"www.", Qt::CaseInsensitive))) {
      if ((addressWork += ++addressesInRun) > kMaxAddressWork) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------

namespace {
std::atomic<int> gResourceRequests = 0;
}

int MarkdownSegmentDocument::resourceRequests() {
  return gResourceRequests;
}

QVariant MarkdownSegmentDocument::loadResource(int, const QUrl&) {
  ++gResourceRequests;
  return {};
}

// ---------------------------------------------------------------------------------------------------

namespace {

// Builds a document from md4c's events: blocks through a cursor, inline elements through the
// HTML text node's format stack. Nothing of the text reaches Qt's HTML or markdown readers, except
// HTML table runs after sanitizeMarkdownHtmlTable.
class DocumentBuilder {
 public:
  struct Look {
    QTextCharFormat text;
    QTextCharFormat link;
    QColor onSurface;
    QColor codeBackground;
    QColor border;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool longText = false;  // over kPlainShapingChars
  };

  // Gives the document that the text goes on in.
  using NextDocument = std::function<MarkdownSegmentDocument*()>;

  DocumentBuilder(NextDocument nextDocument, const QString& text, const Look& look, int firstTaskIndex,
                  bool interactive)
      : _nextDocument(std::move(nextDocument)),
        _document(_nextDocument()),
        _cursor(_document),
        _text(text),
        _utf8(text.toUtf8()),
        _look(look),
        _inline(&_cursor, look.text, look.link),
        _markers(markdownTaskListMarkerPositions(text)),
        _firstTaskIndex(firstTaskIndex),
        _interactive(interactive) {}

  // False when the parser failed or the budget ran out.
  bool run() {
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) { return self(u)->enterBlock(t, d); };
    parser.leave_block = [](MD_BLOCKTYPE t, void* d, void* u) { return self(u)->leaveBlock(t, d); };
    parser.enter_span = [](MD_SPANTYPE t, void* d, void* u) { return self(u)->enterSpan(t, d); };
    parser.leave_span = [](MD_SPANTYPE t, void*, void* u) { return self(u)->leaveSpan(t); };
    parser.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
      return self(u)->onText(t, s, n);
    };
    _cursor.beginEditBlock();
    const int rc = md_parse(_utf8.constData(), MD_SIZE(_utf8.size()), &parser, this);
    _cursor.endEditBlock();
    return rc == 0 && !_aborted;
  }

  // A long text goes on in a new document after every so many tables, between two blocks of the top
  // level: the layout of one document takes time that grows faster than its number of tables.
  void continueInNextDocumentWhenFull() {
    if ((_tablesInDocument < kMaxTablesPerDocument && _cellsInDocument < kMaxCellsPerDocument) ||
        _quoteDepth > 0 || _listDepth > 0 || _itemDepth > 0 || _pending || _table)
      return;
    _cursor.endEditBlock();
    _document = _nextDocument();
    _cursor = QTextCursor(_document);
    _cursor.beginEditBlock();
    _reuseBlock = true;
    _tablesInDocument = 0;
    _cellsInDocument = 0;
  }

 private:
  static DocumentBuilder* self(void* u) { return static_cast<DocumentBuilder*>(u); }

  struct ListLevel {
    bool ordered = false;
    // The number of a numbered list's first item, its first marker's ("3." after a paragraph goes on
    // from 3): at most kMaxListStart, so that with every item of a document it stays within an int.
    int start = 1;
    QTextList* list = nullptr;  // of the current run
    int items = 0;              // of the whole list
    int runItems = 0;
    bool runOfTasks = false;  // a run of a numbered list: its items' kind
  };
  struct PendingItem {
    bool task = false;
    bool checked = false;
    int index = -1;
  };

  // md4c stops at a callback's non-zero answer but does not always report it: the flag does.
  bool overBudget() {
    if (++_events > kMaxEvents || _blocks > kMaxBlocks || _tableCells > kMaxAllTableCells) _aborted = true;
    return _aborted;
  }

  // The UTF-16 offset in the segment of a UTF-8 offset of the parser's input.
  int utf16Offset(unsigned byteOffset) {
    if (_byteToUtf16.empty()) {
      // Every byte maps to the offset of the character it belongs to.
      _byteToUtf16.resize(size_t(_utf8.size()) + 1);
      int units = 0;
      int charStart = 0;
      for (qsizetype b = 0; b < _utf8.size(); ++b) {
        const auto c = uchar(_utf8[b]);
        if ((c & 0xC0) != 0x80) {
          charStart = units;
          units += c >= 0xF0 ? 2 : 1;  // four-byte characters take a surrogate pair
        }
        _byteToUtf16[size_t(b)] = charStart;
      }
      _byteToUtf16[size_t(_utf8.size())] = int(_text.size());
    }
    return _byteToUtf16[std::min<size_t>(byteOffset, _byteToUtf16.size() - 1)];
  }

  int taskIndexAt(unsigned markOffset) {
    if (markOffset == 0) return -1;
    const int bracket = utf16Offset(markOffset - 1);
    const auto it = std::lower_bound(_markers.cbegin(), _markers.cend(), bracket);
    if (it == _markers.cend() || *it != bracket) return -1;
    return _firstTaskIndex + int(it - _markers.cbegin());
  }

  QTextBlockFormat blockFormat(int topMargin = 8, int bottomMargin = 8) const {
    QTextBlockFormat f;
    f.setAlignment(_look.alignment);
    f.setTopMargin(topMargin);
    f.setBottomMargin(bottomMargin);
    f.setLineHeight(145, QTextBlockFormat::ProportionalHeight);
    f.setLeftMargin(16 * std::min(_quoteDepth, kMaxNesting));
    return f;
  }

  int listLevels() const { return std::min(_listDepth, kMaxNesting); }

  void startBlock(QTextBlockFormat format, const QTextCharFormat& charFormat) {
    ++_blocks;
    if (!_pending && _itemDepth > 0) format.setIndent(listLevels());
    if (_pending) {
      format.setTopMargin(2);
      format.setBottomMargin(2);
    }
    if (_reuseBlock) {
      _cursor.setBlockFormat(format);
      _cursor.setBlockCharFormat(charFormat);
      _reuseBlock = false;
    } else {
      _cursor.insertBlock(format, charFormat);
    }
    if (!_pending) return;
    const PendingItem item = *_pending;
    _pending.reset();
    if (_lists.isEmpty()) return;
    ListLevel& level = _lists.last();
    ++level.items;
    // The view draws the numbers of a numbered list's items, and leaves the check boxes of task items to
    // Qt's lists: a run holds items of one kind.
    const bool numbered = level.ordered;
    if (level.list && (level.runItems >= kListRunItems || (numbered && level.runOfTasks != item.task)))
      level.list = nullptr;
    if (!level.list) {
      QTextListFormat lf;
      const int depth = int(_lists.size());
      lf.setIndent(depth);
      lf.setStyle(level.ordered ? (numbered && !item.task ? QTextListFormat::ListStyleUndefined
                                                          : QTextListFormat::ListDecimal)
                                : (depth == 1   ? QTextListFormat::ListDisc
                                   : depth == 2 ? QTextListFormat::ListCircle
                                                : QTextListFormat::ListSquare));
      level.list = _cursor.createList(lf);
      level.runItems = 1;
      level.runOfTasks = item.task;
    } else {
      level.list->add(_cursor.block());
      ++level.runItems;
    }
    if (numbered && !item.task) {
      const int number = level.start + level.items - 1;
      QTextBlockFormat f = _cursor.blockFormat();
      f.setProperty(kItemNumberProperty, number);
      _cursor.setBlockFormat(f);
      _document->noteItemNumber(number);
    }
    if (item.task) {
      QTextBlockFormat f = _cursor.blockFormat();
      f.setMarker(item.checked ? QTextBlockFormat::MarkerType::Checked
                               : QTextBlockFormat::MarkerType::Unchecked);
      f.setProperty(kTaskIndexProperty, _interactive ? item.index : -1);
      _cursor.setBlockFormat(f);
    }
  }

  void ensureBlock() {
    if (_pending) startBlock(blockFormat(), _look.text);
  }

  // An item that begins with a nested list or quote still shows its own marker, down to the deepest
  // level drawn; deeper, only the innermost item of such a chain is drawn.
  void flushOrDropPending() {
    if (_listDepth + _quoteDepth < kMaxNesting) {
      ensureBlock();
    } else {
      _pending.reset();
    }
  }

  int enterBlock(MD_BLOCKTYPE type, void* detail) {
    if (overBudget()) return 1;
    if (type != MD_BLOCK_DOC && !_inHtml) continueInNextDocumentWhenFull();
    switch (type) {
      case MD_BLOCK_QUOTE:
        flushOrDropPending();
        ++_quoteDepth;
        break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL: {
        flushOrDropPending();
        ++_listDepth;
        ListLevel level{.ordered = type == MD_BLOCK_OL};
        if (level.ordered && detail)
          level.start = int(std::min(static_cast<const MD_BLOCK_OL_DETAIL*>(detail)->start, kMaxListStart));
        if (_listDepth <= kMaxNesting) _lists.append(level);
        break;
      }
      case MD_BLOCK_LI: {
        ensureBlock();
        const auto* li = static_cast<const MD_BLOCK_LI_DETAIL*>(detail);
        PendingItem item;
        if (li->is_task) {
          item.task = true;
          item.checked = li->task_mark == 'x' || li->task_mark == 'X';
          item.index = taskIndexAt(li->task_mark_offset);
        }
        _pending = item;
        ++_itemDepth;
        break;
      }
      case MD_BLOCK_HR: {
        ensureBlock();
        QTextBlockFormat f = blockFormat();
        f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                      QTextLength(QTextLength::PercentageLength, 100));
        startBlock(f, _look.text);
        break;
      }
      case MD_BLOCK_H: {
        const unsigned level = static_cast<const MD_BLOCK_H_DETAIL*>(detail)->level;
        static const int sizes[] = {26, 22, 18, 16, 14, 13};
        QTextCharFormat c = _look.text;
        QFont font = c.font();
        font.setPixelSize(sizes[std::clamp<unsigned>(level, 1, 6) - 1]);
        font.setWeight(QFont::Bold);
        c.setFont(font);
        QTextBlockFormat f = blockFormat();
        f.setHeadingLevel(int(level));
        startBlock(f, c);
        _inline.resetBase(c);
        break;
      }
      case MD_BLOCK_CODE:
        ensureBlock();
        _inCode = true;
        _code.clear();
        break;
      case MD_BLOCK_HTML:
        ensureBlock();
        _inHtml = true;
        _html.clear();
        break;
      case MD_BLOCK_P:
        startBlock(blockFormat(), _look.text);
        _paragraphStart = _itemDepth == 0;
        break;
      case MD_BLOCK_TABLE: {
        ensureBlock();
        const auto* t = static_cast<const MD_BLOCK_TABLE_DETAIL*>(detail);
        const int rows = int(t->head_row_count + t->body_row_count);
        const int cols = int(t->col_count);
        const qint64 cells = qint64(rows) * cols;
        _tableCells += cells;
        _cellsInDocument += cells;
        if (rows <= 0 || cols <= 0 || cells > kMaxTableCells || overBudget()) {
          _aborted = true;
          return 1;
        }
        QTextTableFormat f;
        f.setBorder(1);
        f.setBorderBrush(_look.border);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // Collapsed borders are looked up cell by cell and edge by edge in every layout, a good part of
        // the layout time of a long text with tables: there the cells keep their own borders.
        f.setBorderCollapse(!_look.longText);
        f.setCellSpacing(0);
        f.setCellPadding(4);
        f.setAlignment(_look.alignment);
        f.setTopMargin(8);
        f.setBottomMargin(8);
        f.setLeftMargin(16 * std::min(_quoteDepth, kMaxNesting));
        if (_reuseBlock) _cursor.setBlockFormat(blockFormat(0, 0));
        _table = _cursor.insertTable(rows, cols, f);
        ++_tablesInDocument;
        _tableRow = -1;
        break;
      }
      case MD_BLOCK_TR:
        ++_tableRow;
        _tableCol = -1;
        break;
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        ++_tableCol;
        if (!_table) break;
        const QTextTableCell cell = _table->cellAt(_tableRow, _tableCol);
        if (!cell.isValid()) break;
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setLeftPadding(8);
        cf.setRightPadding(8);
        cf.setTopPadding(4);
        cf.setBottomPadding(4);
        QTextTableCell(cell).setFormat(cf);
        _cursor = cell.firstCursorPosition();
        QTextBlockFormat bf = blockFormat(0, 0);
        bf.setLeftMargin(0);
        // Cells keep their lines whole: a wide table grows past the segment and scrolls sideways.
        bf.setNonBreakableLines(true);
        switch (static_cast<const MD_BLOCK_TD_DETAIL*>(detail)->align) {
          case MD_ALIGN_LEFT:
            bf.setAlignment(Qt::AlignLeft);
            break;
          case MD_ALIGN_CENTER:
            bf.setAlignment(Qt::AlignHCenter);
            break;
          case MD_ALIGN_RIGHT:
            bf.setAlignment(Qt::AlignRight);
            break;
          default:
            break;
        }
        _cursor.setBlockFormat(bf);
        QTextCharFormat c = _look.text;
        if (type == MD_BLOCK_TH) c.setFontWeight(QFont::Bold);
        _inline.resetBase(c);
        break;
      }
      default:
        break;
    }
    return 0;
  }

  int leaveBlock(MD_BLOCKTYPE type, void*) {
    switch (type) {
      case MD_BLOCK_QUOTE:
        --_quoteDepth;
        break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL:
        if (_listDepth <= kMaxNesting && !_lists.isEmpty()) _lists.removeLast();
        --_listDepth;
        break;
      case MD_BLOCK_LI:
        ensureBlock();  // an empty item still shows its marker
        --_itemDepth;
        break;
      case MD_BLOCK_CODE: {
        _inCode = false;
        if (_code.endsWith(u'\n')) _code.chop(1);
        _code.replace(u'\n', QChar::LineSeparator);
        QTextBlockFormat f = blockFormat();
        f.setBackground(_look.codeBackground);
        f.setNonBreakableLines(true);
        f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        QTextCharFormat c = _look.text;
        c.setFontFamilies({QStringLiteral("monospace")});
        c.setFontFixedPitch(true);
        startBlock(f, c);
        _cursor.insertText(_code, c);
        break;
      }
      case MD_BLOCK_HTML:
        _inHtml = false;
        leaveHtmlBlock();
        if (_aborted) return 1;
        break;
      case MD_BLOCK_P:
        _inline.closeHtmlElements();
        _paragraphStart = false;
        if (_htmlParagraph) {
          // Nothing of it was written: its empty block takes the first block of the run.
          _htmlParagraph = false;
          _reuseBlock = true;
          _html = QString::fromUtf8(_utf8.constData() + _htmlFrom, _htmlTo - _htmlFrom);
          leaveHtmlBlock();
          if (_aborted) return 1;
        }
        break;
      case MD_BLOCK_H:
      case MD_BLOCK_TH:
      case MD_BLOCK_TD:
        _inline.resetBase(_look.text);
        break;
      case MD_BLOCK_TABLE:
        if (_table) {
          _cursor.setPosition(_table->lastPosition() + 1);
          _reuseBlock = true;
        }
        _table = nullptr;
        break;
      default:
        break;
    }
    return 0;
  }

  void leaveHtmlBlock() {
    static const QRegularExpression tableStart(QStringLiteral("<table[^>]*>"));
    if (_html.contains(tableStart)) {
      // A table run is drawn by Qt's rich text, from the whitelisted rewrite only.
      startBlock(blockFormat(), _look.text);
      // Its cells are paid from the same budget as the pipe tables'.
      int cellsLeft = int(std::clamp<qint64>(kMaxAllTableCells - _tableCells, 0, kMaxTableCells));
      const int before = cellsLeft;
      _cursor.insertHtml(sanitizeMarkdownHtmlTable(_html, cellsLeft));
      _tableCells += before - cellsLeft;
      _cellsInDocument += before - cellsLeft;
      ++_tablesInDocument;
      return;
    }
    insertHtmlBlocks(_html);
  }

  // An open block element of an HTML run, and the parser's block it is drawn as.
  struct HtmlBlock {
    QString tag;
    std::optional<MD_BLOCKTYPE> type;  // none for a plain paragraph or division
  };

  // An HTML run without a table. Its headings, lists, quotes, preformatted text and rules are drawn
  // through the same steps as the parser's own blocks, so that they look the same as their markdown
  // forms; other elements only end a paragraph. Inline tags and text go to the text node; line
  // breaks of the source are spaces, except in preformatted text.
  void insertHtmlBlocks(const QString& html) {
    QList<HtmlBlock> open;
    bool lineStart = true;  // no text in the current block yet
    bool inBlock = false;   // text goes on in the current block
    const auto boundary = [&] {
      _inline.closeHtmlElements();
      inBlock = false;
      lineStart = true;
    };
    const auto closeTop = [&] {
      const HtmlBlock block = open.takeLast();
      if (block.type) {
        leaveBlock(*block.type, nullptr);
      }
      boundary();
    };
    for (const MarkdownHtmlToken& token : tokenizeMarkdownHtml(html)) {
      if (_aborted) return;
      const bool inPre = !open.isEmpty() && open.last().type == MD_BLOCK_CODE;
      if (token.kind == MarkdownHtmlToken::Kind::text) {
        QString text = decodeMarkdownHtmlEntities(token.text);
        if (inPre) {
          // The line break right after the opening tag is not part of the text.
          if (_code.isEmpty() && text.startsWith(u'\n')) text.remove(0, 1);
          _code += text;
          continue;
        }
        text.remove(u'\r');
        text.replace(u'\n', u' ');
        if (lineStart) {
          qsizetype lead = 0;
          while (lead < text.size() && text[lead].isSpace()) ++lead;
          if (lead == text.size()) continue;
          text.remove(0, lead);
        }
        if (!inBlock) {
          if (_pending) {
            ensureBlock();
          } else {
            startBlock(blockFormat(), _look.text);
          }
          inBlock = true;
        }
        if (overBudget()) return;
        _inline.insertText(text);
        lineStart = false;
        continue;
      }
      if (token.kind != MarkdownHtmlToken::Kind::tag) continue;
      const MarkdownHtmlTag& tag = token.tag;
      if (inPre && tag.name != u"pre") continue;  // preformatted text keeps only its characters
      const std::optional<MD_BLOCKTYPE> type = htmlBlockType(tag.name);
      const bool block = type || tag.name == u"p" || tag.name == u"div";
      if (!block) {
        if (tag.name == u"br" && !inBlock) continue;  // a break before any text breaks nothing
        _inline.applyTag(tag);
        if (tag.name == u"br") lineStart = true;
        continue;
      }
      if (tag.closing) {
        qsizetype at = open.size() - 1;
        while (at >= 0 && open[at].tag != tag.name) --at;
        if (at < 0) continue;
        while (open.size() > at) closeTop();
        continue;
      }
      if (open.size() >= kMaxHtmlBlockDepth && type != MD_BLOCK_HR) {
        boundary();
        continue;
      }
      // An item ends the item before it; a paragraph ends at any block.
      if (tag.name == u"li" && !open.isEmpty() && open.last().tag == u"li") closeTop();
      if (!open.isEmpty() && open.last().tag == u"p") closeTop();
      boundary();
      if (type == MD_BLOCK_HR) {
        enterBlock(MD_BLOCK_HR, nullptr);
        continue;
      }
      open.append({tag.name, type});
      if (!type) continue;
      if (*type == MD_BLOCK_H) {
        MD_BLOCK_H_DETAIL heading{};
        heading.level = unsigned(tag.name[1].digitValue());
        enterBlock(MD_BLOCK_H, &heading);
        inBlock = true;
      } else if (*type == MD_BLOCK_LI) {
        MD_BLOCK_LI_DETAIL item{};
        enterBlock(MD_BLOCK_LI, &item);
      } else if (*type == MD_BLOCK_OL) {
        MD_BLOCK_OL_DETAIL list{};
        list.start = htmlListStart(tag.attribute(QStringLiteral("start")));
        enterBlock(MD_BLOCK_OL, &list);
      } else {
        enterBlock(*type, nullptr);
      }
    }
    while (!open.isEmpty()) closeTop();
    _inline.closeHtmlElements();
  }

  // The start attribute of an HTML list as browsers read a whole number of it: digits (after blanks and a
  // plus sign), nine at most; 1 for anything else.
  static unsigned htmlListStart(const QString& value) {
    const QStringView digits = QStringView(value).trimmed();
    const QStringView number = digits.startsWith(u'+') ? digits.mid(1) : digits;
    if (number.isEmpty() || number.size() > 9) return 1;
    unsigned start = 0;
    for (const QChar c : number) {
      if (c < u'0' || c > u'9') return 1;
      start = start * 10 + unsigned(c.unicode() - u'0');
    }
    return start;
  }

  static std::optional<MD_BLOCKTYPE> htmlBlockType(const QString& tag) {
    if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6') return MD_BLOCK_H;
    if (tag == u"ul") return MD_BLOCK_UL;
    if (tag == u"ol") return MD_BLOCK_OL;
    if (tag == u"li") return MD_BLOCK_LI;
    if (tag == u"blockquote") return MD_BLOCK_QUOTE;
    if (tag == u"pre") return MD_BLOCK_CODE;
    if (tag == u"hr") return MD_BLOCK_HR;
    return std::nullopt;
  }

  int enterSpan(MD_SPANTYPE type, void* detail) {
    if (overBudget()) return 1;
    ensureBlock();
    QTextCharFormat f = _inline.current();
    switch (type) {
      case MD_SPAN_EM:
        f.setFontItalic(true);
        _inline.push(QStringLiteral("em"), f);
        break;
      case MD_SPAN_STRONG:
        f.setFontWeight(QFont::Bold);
        _inline.push(QStringLiteral("strong"), f);
        break;
      case MD_SPAN_DEL:
        f.setFontStrikeOut(true);
        _inline.push(QStringLiteral("del"), f);
        break;
      case MD_SPAN_CODE:
        f.setFontFamilies({QStringLiteral("monospace")});
        f.setFontFixedPitch(true);
        f.setBackground(_look.codeBackground);
        _inline.push(QStringLiteral("code"), f);
        break;
      case MD_SPAN_A: {
        const auto* a = static_cast<const MD_SPAN_A_DETAIL*>(detail);
        const QString href =
            decodeMarkdownHtmlEntities(QString::fromUtf8(a->href.text, qsizetype(a->href.size)));
        f.merge(_inline.linkFormat());
        f.setAnchor(true);
        f.setAnchorHref(href);
        _inline.push(QStringLiteral("a"), f);
        break;
      }
      case MD_SPAN_IMG:
        _inline.push(QStringLiteral("img"), f, true);
        break;
      default:
        _inline.push(QStringLiteral("other"), f);
        break;
    }
    return 0;
  }

  int leaveSpan(MD_SPANTYPE type) {
    switch (type) {
      case MD_SPAN_EM:
        _inline.pop(QStringLiteral("em"));
        break;
      case MD_SPAN_STRONG:
        _inline.pop(QStringLiteral("strong"));
        break;
      case MD_SPAN_DEL:
        _inline.pop(QStringLiteral("del"));
        break;
      case MD_SPAN_CODE:
        _inline.pop(QStringLiteral("code"));
        break;
      case MD_SPAN_A:
        _inline.pop(QStringLiteral("a"));
        break;
      case MD_SPAN_IMG:
        _inline.pop(QStringLiteral("img"));
        break;
      default:
        _inline.pop(QStringLiteral("other"));
        break;
    }
    return 0;
  }

  int onText(MD_TEXTTYPE type, const MD_CHAR* data, MD_SIZE size) {
    if (overBudget()) return 1;
    const QString text = QString::fromUtf8(data, qsizetype(size));
    if (_inCode) {
      _code += text;
      return 0;
    }
    if (_inHtml) {
      _html += text;
      return 0;
    }
    if (_paragraphStart) {
      _paragraphStart = false;
      // The parser starts an HTML block at "<h1>" but not at "<h2>" to "<h6>": those open a paragraph.
      // Such a paragraph is taken as the HTML run it should have been, from its source.
      static const QRegularExpression headingTag(QStringLiteral("^<[hH][2-6][\\s/>]"));
      if (type == MD_TEXT_HTML && headingTag.match(text).hasMatch() && data >= _utf8.constData() &&
          data + size <= _utf8.constData() + _utf8.size()) {
        _htmlParagraph = true;
        _htmlFrom = data - _utf8.constData();
        _htmlTo = _htmlFrom + qsizetype(size);
        return 0;
      }
    }
    if (_htmlParagraph) {
      // Line breaks come as the parser's own characters, outside the source.
      if (data >= _utf8.constData() && data + size <= _utf8.constData() + _utf8.size())
        _htmlTo = std::max(_htmlTo, qsizetype(data - _utf8.constData()) + qsizetype(size));
      return 0;
    }
    ensureBlock();
    switch (type) {
      case MD_TEXT_NULLCHAR:
        _inline.insertText(QString(QChar(0xFFFD)));
        break;
      case MD_TEXT_BR:
        _inline.insertLineBreak();
        break;
      case MD_TEXT_SOFTBR:
        _inline.insertText(QStringLiteral(" "));
        break;
      case MD_TEXT_ENTITY:
        _inline.insertText(decodeMarkdownHtmlEntities(text));
        break;
      case MD_TEXT_HTML:
        _inline.applyTag(text);
        break;
      default:
        _inline.insertText(text);
        break;
    }
    return 0;
  }

  NextDocument _nextDocument;
  MarkdownSegmentDocument* _document;  // the one the cursor writes in
  QTextCursor _cursor;
  const QString& _text;
  QByteArray _utf8;
  std::vector<int> _byteToUtf16;
  Look _look;
  MarkdownHtmlTextNode _inline;
  QList<int> _markers;
  int _firstTaskIndex;
  bool _interactive;

  bool _reuseBlock = true;       // the cursor's block is empty and not used yet
  bool _paragraphStart = false;  // a paragraph (not in a list item) has had no text yet
  bool _htmlParagraph = false;   // the paragraph is an HTML run: its source is collected
  qsizetype _htmlFrom = 0;       // the run's bytes in the parser's input
  qsizetype _htmlTo = 0;
  int _tablesInDocument = 0;
  int _events = 0;
  bool _aborted = false;
  int _blocks = 0;
  qint64 _tableCells = 0;
  qint64 _cellsInDocument = 0;
  int _quoteDepth = 0;
  int _listDepth = 0;
  int _itemDepth = 0;
  QList<ListLevel> _lists;
  std::optional<PendingItem> _pending;
  QTextTable* _table = nullptr;
  int _tableRow = -1;
  int _tableCol = -1;
  bool _inCode = false;
  QString _code;
  bool _inHtml = false;
  QString _html;
};

// What the theme gives every segment: read on the interface thread.
DocumentBuilder::Look themeLook() {
  const ToolkitTheme& theme = AppTheme::theme();
  DocumentBuilder::Look look;
  look.text.setFont(MyTextStyle::bodyMedium(theme.onSurface).font);
  look.text.setForeground(theme.onSurface);
  look.onSurface = theme.onSurface;
  look.codeBackground = theme.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14);
  look.border = theme.dividerColor;
  return look;
}

// One segment's look on the theme's: its alignment, and `plainShaping` for a long text (see
// kPlainShapingChars). On any thread.
DocumentBuilder::Look segmentLook(DocumentBuilder::Look look, Qt::Alignment alignment, bool plainShaping) {
  if (plainShaping) {
    QFont font = look.text.font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    look.text.setFont(font);
  }
  look.longText = plainShaping;
  look.link = look.text;
  look.link.setForeground(palette::kBlue600);
  look.link.setFontWeight(600);
  look.link.setFontUnderline(false);
  look.alignment = alignment;
  return look;
}

struct BuiltSegment {
  MarkdownSegmentView::Documents documents;  // none: shown as its source
  bool gaveUp = false;                       // the parser was given the text and gave up on it
};

// A segment's documents, built before any view lays them out: a layout after every step, at whatever
// width a view has before it is placed, would cost more than the building. Touches nothing of the
// interface, so it runs on any thread; the documents belong to `home`.
BuiltSegment buildSegment(const QString& text, const DocumentBuilder::Look& look, int firstTaskIndex,
                          bool interactive, QThread* home) {
  BuiltSegment built;
  if (!markdownFitsRenderer(text)) return built;
  const auto nextDocument = [&]() -> MarkdownSegmentDocument* {
    auto doc = std::make_unique<MarkdownSegmentDocument>();
    doc->setDefaultFont(look.text.font());
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    // Lines break between words only, from the first layout on (see the view's wrap mode).
    QTextOption wrap = doc->defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(wrap);
    built.documents.push_back(std::move(doc));
    return built.documents.back().get();
  };
  DocumentBuilder builder(nextDocument, text, look, firstTaskIndex, interactive);
  if (!builder.run()) {
    built.documents.clear();
    built.gaveUp = true;
  }
  for (const std::unique_ptr<MarkdownSegmentDocument>& doc : built.documents) doc->moveToThread(home);
  return built;
}

Qt::Alignment segmentAlignment(const QString& align) {
  return align == u"center" ? Qt::AlignHCenter : align == u"right" ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

// A whole text's segments, built on any thread for the body's thread.
struct BuiltMarkdownText {
  struct Part {
    QString text;
    Qt::Alignment alignment;
    int firstTask = 0;
    MarkdownSegmentView::Documents documents;  // none: shown as its source
    bool gaveUp = false;
  };
  std::vector<Part> parts;
  bool tooManySegments = false;
};

namespace {

std::shared_ptr<BuiltMarkdownText> buildText(const QString& text, const DocumentBuilder::Look& theme,
                                             bool interactive, QThread* home) {
  auto out = std::make_shared<BuiltMarkdownText>();
  const QList<MarkdownAlignSegment> segments = splitMarkdownAlignBlocks(text);
  // Every segment is a document of its own: past a hundred the text is shown as its source.
  if (segments.size() > kMaxSegments) {
    out->tooManySegments = true;
    return out;
  }
  int firstTask = 0;
  for (const MarkdownAlignSegment& segment : segments) {
    BuiltMarkdownText::Part part{segment.text, segmentAlignment(segment.align), firstTask, {}, false};
    BuiltSegment built = buildSegment(
        segment.text, segmentLook(theme, part.alignment, segment.text.size() > kPlainShapingChars), firstTask,
        interactive, home);
    part.documents = std::move(built.documents);
    part.gaveUp = built.gaveUp;
    firstTask += int(markdownTaskListMarkerPositions(segment.text).size());
    out->parts.push_back(std::move(part));
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

QList<MarkdownSegmentView*> MarkdownSegmentView::create(const Options& options, Documents documents,
                                                        QWidget* parent) {
  // A text the parser was not given or gave up on has no views: its owner shows it as its source.
  QList<MarkdownSegmentView*> views;
  for (std::unique_ptr<MarkdownSegmentDocument>& doc : documents)
    views.append(new MarkdownSegmentView(options, doc.release(), true, parent));
  return views;
}

MarkdownSegmentView::MarkdownSegmentView(Options options, MarkdownSegmentDocument* document, bool rendered,
                                         QWidget* parent)
    : QTextBrowser(parent), _options(std::move(options)), _rendered(rendered) {
  setObjectName(QStringLiteral("markdownSegment"));
  // A part of a text of its own, within the renderer's caps.
  markShownKind(this, ShownTextKind::text);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                          Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setFrameShape(QFrame::NoFrame);
  // Lines break between words only: a long word runs on (and scrolls sideways) instead of being
  // searched for a break at every character, which takes quadratic time.
  setWordWrapMode(QTextOption::WordWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  QPalette p = palette();
  p.setColor(QPalette::Text, themeLook().onSurface);
  setPalette(p);
  connect(this, &QTextBrowser::anchorClicked, this, &MarkdownSegmentView::openLink);
  if (!_options.layOutWhenSeen) {
    adopt(document);
    return;
  }
  // Held back until the view is first drawn: a view's own resize lays out its whole document, and a
  // long text's parts out of sight would all be laid out as the body is placed.
  _unseen = document;
  _unseen->setParent(this);
  _unseenChars = _unseen->characterCount();
  _unseenBlocks = _unseen->blockCount();
  setFixedHeight(estimatedHeight());
}

void MarkdownSegmentView::adopt(MarkdownSegmentDocument* document) {
  // The number of an item stands in its list's indent, left of the text: a number wider than the indent
  // ("2994." in a list of thousands) would be drawn past the view's left edge. The indent of every level
  // grows to the widest number of the document, a space on either side.
  if (const std::optional<int> widest = document->widestItemNumber()) {
    const QFontMetricsF metrics(document->defaultFont(), viewport());
    const qreal needed =
        metrics.horizontalAdvance(QString::number(*widest) + u'.') + 2 * metrics.horizontalAdvance(u' ');
    if (needed > document->indentWidth()) document->setIndentWidth(std::ceil(needed));
  }
  // The built document comes last: each of the settings of the view lays out the document the view
  // holds again. Its first layout is at the view's width: a document that never had a width is laid out
  // on one endless line, which costs Qt time that grows with the square of a long word.
  document->setTextWidth(viewport()->width());
  document->setParent(this);
  setDocument(document);
  connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &MarkdownSegmentView::fitHeight);
}

void MarkdownSegmentView::adoptSeen() {
  // Drawn before its place was settled (a body's parts come all at once, the layout places them at its
  // next turn): only a view still in sight now takes its document.
  if (!_unseen || visibleRegion().isEmpty()) return;
  MarkdownSegmentDocument* document = std::exchange(_unseen, nullptr);
  adopt(document);
  fitHeight();
}

void MarkdownSegmentView::startAsLaidOut(const MarkdownSegmentView& before) {
  if (!_unseen || before._unseen || before.document()->characterCount() != _unseenChars ||
      before.document()->blockCount() != _unseenBlocks)
    return;
  _laidOut = before.size();
  setFixedHeight(_laidOut.height());
}

int MarkdownSegmentView::estimatedHeight() const {
  // Placed at the width the view before it was laid out at.
  if (_laidOut.isValid() && width() == _laidOut.width()) return _laidOut.height();
  // Each block a line and its margins, and its characters at the font's average width over the rest.
  const QFontMetrics metrics(_unseen->defaultFont());
  const int width = std::max(viewport()->width(), 200);
  const int perLine = std::max(1, width / std::max(1, metrics.averageCharWidth()));
  const qint64 lines = qint64(_unseenBlocks) + _unseenChars / perLine;
  return int(std::min<qint64>(lines * metrics.lineSpacing() + qint64(_unseenBlocks) * 8, 1'000'000));
}

int MarkdownSegmentView::taskIndexOf(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  if (f.marker() == QTextBlockFormat::MarkerType::NoMarker || !f.hasProperty(kTaskIndexProperty)) return -1;
  return f.intProperty(kTaskIndexProperty);
}

std::optional<int> MarkdownSegmentView::itemNumberOf(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  if (f.marker() != QTextBlockFormat::MarkerType::NoMarker) return std::nullopt;
  if (f.hasProperty(kItemNumberProperty)) return f.intProperty(kItemNumberProperty);
  const QTextList* list = block.textList();
  if (list && list->format().style() == QTextListFormat::ListDecimal) return list->itemNumber(block) + 1;
  return std::nullopt;
}

void MarkdownSegmentView::drawItemNumbers(const QRect& exposed) {
  // As Qt draws the number of a list item: right-aligned, a space before the first line of its text.
  const auto* doc = qobject_cast<const MarkdownSegmentDocument*>(document());
  if (!doc || !doc->widestItemNumber()) return;
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  const int first = layout->hitTest(QPointF(0, exposed.top()) - offset, Qt::FuzzyHit);
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  for (QTextBlock block = document()->findBlock(std::max(first, 0)); block.isValid(); block = block.next()) {
    const QRectF rect = layout->blockBoundingRect(block).translated(offset);
    if (rect.top() > exposed.bottom()) break;
    const QTextBlockFormat f = block.blockFormat();
    const QTextLayout* text = block.layout();
    if (!f.hasProperty(kItemNumberProperty) || !text || text->lineCount() == 0) continue;
    const QTextLine line = text->lineAt(0);
    const QFont font(block.charFormat().font(), viewport());
    const QFontMetricsF metrics(font);
    const QString number = QString::number(f.intProperty(kItemNumberProperty)) + u'.';
    const qreal x =
        rect.left() + line.x() - metrics.horizontalAdvance(u' ') - metrics.horizontalAdvance(number);
    painter.setFont(font);
    painter.drawText(QPointF(x, rect.top() + line.y() + line.ascent()), number);
  }
}

bool MarkdownSegmentView::clickMarkerAt(const QPointF& viewportPos) {
  const QPointF docPos = viewportPos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QTextBlock block = document()->documentLayout()->blockWithMarkerAt(docPos);
  if (!block.isValid()) return false;
  const int index = taskIndexOf(block);
  if (index >= 0 && _options.onToggleTask) {
    // The owner rebuilds the body with the new text, which removes this view: call it afterwards.
    QTimer::singleShot(0, parentWidget() ? parentWidget() : this,
                       [callback = _options.onToggleTask, index] { callback(index); });
  }
  return true;
}

void MarkdownSegmentView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && clickMarkerAt(event->position())) {
    event->accept();
    return;
  }
  QTextBrowser::mousePressEvent(event);
}

void MarkdownSegmentView::paintEvent(QPaintEvent* event) {
  // Drawn: in sight, unless its place is not settled yet. Its document is laid out after this paint,
  // not within it.
  if (_unseen) QMetaObject::invokeMethod(this, &MarkdownSegmentView::adoptSeen, Qt::QueuedConnection);
  QTextBrowser::paintEvent(event);
  drawItemNumbers(event->rect());
}

void MarkdownSegmentView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

void MarkdownSegmentView::showEvent(QShowEvent* event) {
  QTextBrowser::showEvent(event);
  fitHeight();
}

void MarkdownSegmentView::fitHeight() {
  // The height takes a layout of the whole document. Before the view is shown its width is not
  // the one it will have, and that layout would be thrown away.
  if (!isVisible()) return;
  if (_unseen) {
    if (const int h = estimatedHeight(); h != height()) setFixedHeight(h);
    return;
  }
  const QSizeF size = document()->documentLayout()->documentSize();
  int h = int(std::ceil(size.height())) + 2 * frameWidth();
  if (size.width() > viewport()->width() + 0.5) h += horizontalScrollBar()->sizeHint().height();
  if (h != height()) setFixedHeight(std::max(h, 1));
}

void MarkdownSegmentView::openLink(const QUrl& url) {
  const QString address = url.toString();
  if (!isSafeBroadcastMarkdownLink(address)) return;
  [](QString link) -> QCoro::Task<> {
    try {
      co_await UrlService::goToUrl(std::move(link));
    } catch (const std::exception& e) {
      qCWarning(lcUiKit).noquote() << "opening a link failed:" << e.what();
    }
  }(address);
}

// ---------------------------------------------------------------------------------------------------

BroadcastMarkdownBody::BroadcastMarkdownBody(const QString& text, std::function<void(int)> onToggleTask,
                                             QWidget* parent)
    : QWidget(parent), _text(text), _onToggleTask(std::move(onToggleTask)) {
  setObjectName(QStringLiteral("broadcastMarkdownBody"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(8);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &BroadcastMarkdownBody::rebuild);
  rebuild();
}

void BroadcastMarkdownBody::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  rebuild();
}

namespace {
// A text beyond the caps: its source as it stands, selectable, in a view that lays out only what is
// on screen, whatever the shape of its lines.
QWidget* sourceView(const QString& text, QWidget* parent) {
  auto* plain = new OutsideTextView(text, {}, parent);
  plain->setObjectName(QStringLiteral("markdownSource"));
  plain->setWordWrapMode(QTextOption::WordWrap);
  plain->setFrameShape(QFrame::NoFrame);
  constexpr int kMaxShownLines = 30;
  int lines = 1;
  for (qsizetype at = text.indexOf(u'\n'); at >= 0 && lines < kMaxShownLines;
       at = text.indexOf(u'\n', at + 1))
    ++lines;
  plain->setFixedHeight(lines * plain->fontMetrics().lineSpacing() + 12);
  return plain;
}
}  // namespace

void BroadcastMarkdownBody::addSegment(QWidget* view) {
  _layout->addWidget(view);
  _segments.append(view);
}

void BroadcastMarkdownBody::clearSegments() {
  for (QWidget* w : std::as_const(_segments)) delete w;
  _segments.clear();
}

void BroadcastMarkdownBody::rebuild() {
  const int generation = ++_generation;
  if (_text.size() > kBackgroundBuildChars ||
      _text.count(u'|') + _text.count(u'<') > kBackgroundBuildCellMarks) {
    _building = true;
    // What is shown stays until the new parts are built: a long text edited keeps its place on screen.
    if (_segments.isEmpty()) {
      auto* spinner = new BusySpinner(24, 3, this);
      spinner->setObjectName(QStringLiteral("markdownBuilding"));
      _layout->addWidget(spinner, 0, Qt::AlignHCenter);
      _segments.append(spinner);
      updateGeometry();
    }
    buildInBackground(_text, generation);
    return;
  }
  clearSegments();
  _building = false;
  showBuilt(*buildText(_text, themeLook(), bool(_onToggleTask), thread()), false);
}

QCoro::Task<> BroadcastMarkdownBody::buildInBackground(QString text, int generation) {
  const QPointer<BroadcastMarkdownBody> self(this);
  auto building =
      attempt(runInBackground([text = std::move(text), look = themeLook(), interactive = bool(_onToggleTask),
                               home = thread()] { return buildText(text, look, interactive, home); }));
  Attempt<std::shared_ptr<BuiltMarkdownText>> outcome = co_await std::move(building);
  // A body gone, or given another text or look meanwhile: what was built goes with this task.
  if (!self || self->_generation != generation) co_return;
  self->showBuiltAside(std::move(outcome));
}

void BroadcastMarkdownBody::showBuiltAside(Attempt<std::shared_ptr<BuiltMarkdownText>> outcome) {
  try {
    std::shared_ptr<BuiltMarkdownText> built;
    try {
      built = outcome.take();
    } catch (const std::exception& e) {
      qCWarning(lcUiKit).noquote() << "building a markdown text failed:" << e.what();
    }
    const QList<QWidget*> before = std::exchange(_segments, {});
    _building = false;
    if (built) {
      showBuilt(*built, true);
    } else {
      addSegment(sourceView(normalizeMarkdownLineEnds(_text).trimmed(), this));
      updateGeometry();
    }
    // A part the same as the one before it in its place (an edit elsewhere) starts at the height that one
    // was laid out at: what is in sight stays in sight.
    for (qsizetype i = 0; i < std::min(before.size(), _segments.size()); ++i) {
      auto* now = qobject_cast<MarkdownSegmentView*>(_segments[i]);
      if (auto* was = qobject_cast<MarkdownSegmentView*>(before[i]); now && was) now->startAsLaidOut(*was);
    }
    qDeleteAll(before);
    // Added to a body on screen: shown now, not at the layout's next turn, so its size is known.
    for (QWidget* w : std::as_const(_segments)) w->show();
  } catch (const std::exception& e) {
    qCWarning(lcUiKit).noquote() << "showing a markdown text failed:" << e.what();
  }
}

void BroadcastMarkdownBody::showBuilt(BuiltMarkdownText& built, bool layOutWhenSeen) {
  if (built.tooManySegments) {
    addSegment(sourceView(normalizeMarkdownLineEnds(_text).trimmed(), this));
    updateGeometry();
    return;
  }
  for (BuiltMarkdownText::Part& part : built.parts) {
    if (part.gaveUp) qCWarning(lcUiKit) << "markdown text beyond the renderer's budget; shown as source";
    const QList<MarkdownSegmentView*> views = MarkdownSegmentView::create(
        {part.text, part.alignment, part.firstTask, _onToggleTask, layOutWhenSeen}, std::move(part.documents),
        this);
    // Beyond the caps or the build budget: the source, in a view that lays out only what is on screen
    // (a document of its 65,000 lines laid out whole took half a second).
    if (views.isEmpty()) addSegment(sourceView(part.text, this));
    for (MarkdownSegmentView* view : views) addSegment(view);
  }
  updateGeometry();
}
