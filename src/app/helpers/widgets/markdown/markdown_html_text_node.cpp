#include "helpers/widgets/markdown/markdown_html_text_node.h"

#include <QColor>
#include <QHash>
#include <QSet>

#include <algorithm>

#include "helpers/utils/markdown_edit.h"

namespace {

bool isNameStart(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(QChar c) {
  return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':';
}

bool isHtmlSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Parses the tag starting at html[at] == '<'; the index after its '>' or -1 when it never ends.
// Sets `unterminated` when the input ran out inside it.
qsizetype parseTag(QStringView html, qsizetype at, MarkdownHtmlTag& tag, bool& unterminated) {
  const qsizetype n = html.size();
  qsizetype i = at + 1;
  if (i < n && html[i] == u'/') {
    tag.closing = true;
    ++i;
  }
  if (i >= n || !isNameStart(html[i])) return -1;
  const qsizetype nameStart = i;
  while (i < n && isNameChar(html[i])) ++i;
  tag.name = html.mid(nameStart, i - nameStart).toString().toLower();
  for (;;) {
    while (i < n && isHtmlSpace(html[i])) ++i;
    if (i >= n) {
      unterminated = true;
      return -1;
    }
    const QChar c = html[i];
    if (c == u'>') return i + 1;
    if (c == u'/') {
      if (i + 1 < n && html[i + 1] == u'>') {
        tag.selfClosing = true;
        return i + 2;
      }
      ++i;
      continue;
    }
    // An attribute: a name, then optionally "=" and a quoted or bare value.
    const qsizetype attrStart = i;
    while (i < n && !isHtmlSpace(html[i]) && html[i] != u'=' && html[i] != u'>' &&
           !(html[i] == u'/' && i + 1 < n && html[i + 1] == u'>'))
      ++i;
    if (i == attrStart) ++i;  // a stray character such as a lone quote
    const QString name = html.mid(attrStart, i - attrStart).toString().toLower();
    while (i < n && isHtmlSpace(html[i])) ++i;
    QString value;
    if (i < n && html[i] == u'=') {
      ++i;
      while (i < n && isHtmlSpace(html[i])) ++i;
      if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
        const QChar quote = html[i];
        const qsizetype close = html.indexOf(quote, i + 1);
        if (close < 0) {
          unterminated = true;
          return -1;
        }
        value = html.mid(i + 1, close - i - 1).toString();
        i = close + 1;
      } else {
        const qsizetype valueStart = i;
        while (i < n && !isHtmlSpace(html[i]) && html[i] != u'>') ++i;
        value = html.mid(valueStart, i - valueStart).toString();
      }
    }
    tag.attributes.append({name, decodeMarkdownHtmlEntities(value)});
  }
}

const QHash<QString, QString>& namedEntities() {
  static const QHash<QString, QString> entities = {
      {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QString(QChar(0xA0))},
      {QStringLiteral("copy"), QString(QChar(0xA9))},     {QStringLiteral("reg"), QString(QChar(0xAE))},
      {QStringLiteral("mdash"), QString(QChar(0x2014))},  {QStringLiteral("ndash"), QString(QChar(0x2013))},
      {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("laquo"), QString(QChar(0xAB))},
      {QStringLiteral("raquo"), QString(QChar(0xBB))},    {QStringLiteral("times"), QString(QChar(0xD7))},
      {QStringLiteral("deg"), QString(QChar(0xB0))},      {QStringLiteral("euro"), QString(QChar(0x20AC))},
  };
  return entities;
}

// The text of one reference "&…;" (without "&" and ";"), or nothing.
std::optional<QString> decodeEntity(QStringView body) {
  if (body.startsWith(u'#')) {
    bool ok = false;
    const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    const QStringView digits = body.mid(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > (hex ? 6 : 7)) return std::nullopt;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok) return std::nullopt;
    const bool valid = code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t ch = valid ? char32_t(code) : char32_t(0xFFFD);
    return QString::fromUcs4(&ch, 1);
  }
  const auto it = namedEntities().constFind(body.toString());
  if (it == namedEntities().constEnd()) return std::nullopt;
  return *it;
}

QString escapeHtml(const QString& text) {
  return text.toHtmlEscaped();
}

// The tags the renderer knows, and which of them stand alone.
const QSet<QString>& knownTableRunTags() {
  static const QSet<QString> tags = {
      QStringLiteral("h1"),         QStringLiteral("h2"),     QStringLiteral("h3"),
      QStringLiteral("h4"),         QStringLiteral("h5"),     QStringLiteral("h6"),
      QStringLiteral("ul"),         QStringLiteral("ol"),     QStringLiteral("li"),
      QStringLiteral("blockquote"), QStringLiteral("pre"),    QStringLiteral("hr"),
      QStringLiteral("table"),      QStringLiteral("thead"),  QStringLiteral("tbody"),
      QStringLiteral("tfoot"),      QStringLiteral("tr"),     QStringLiteral("th"),
      QStringLiteral("td"),         QStringLiteral("p"),      QStringLiteral("a"),
      QStringLiteral("del"),        QStringLiteral("strong"), QStringLiteral("em"),
      QStringLiteral("br"),         QStringLiteral("code"),   QStringLiteral("span"),
  };
  return tags;
}

bool isVoidTag(const QString& name) {
  return name == u"br" || name == u"hr" || name == u"img" || name == u"input";
}

bool isTablePart(const QString& name) {
  return name == u"thead" || name == u"tbody" || name == u"tfoot" || name == u"tr" || name == u"th" ||
         name == u"td";
}

constexpr int kMaxHtmlDepth = 32;
constexpr int kMaxHtmlTableDepth = 3;
constexpr int kMaxHtmlTableCells = 5000;

}  // namespace

QString MarkdownHtmlTag::attribute(const QString& wanted) const {
  for (const auto& [name, value] : attributes)
    if (name == wanted) return value;
  return {};
}

QList<MarkdownHtmlToken> tokenizeMarkdownHtml(QStringView html) {
  QList<MarkdownHtmlToken> tokens;
  QString text;
  auto flushText = [&] {
    if (text.isEmpty()) return;
    tokens.append({MarkdownHtmlToken::Kind::text, text, {}});
    text.clear();
  };
  const qsizetype n = html.size();
  bool tagsExhausted = false;
  qsizetype i = 0;
  while (i < n) {
    const qsizetype lt = tagsExhausted ? -1 : html.indexOf(u'<', i);
    if (lt < 0) {
      text += html.mid(i);
      break;
    }
    text += html.mid(i, lt - i);
    i = lt;
    qsizetype end = -1;
    if (html.mid(i).startsWith(u"<!--")) {
      const qsizetype close = html.indexOf(u"-->", i + 4);
      end = close < 0 ? -1 : close + 3;
      if (close < 0) tagsExhausted = true;
      if (end > 0) {
        flushText();
        tokens.append({MarkdownHtmlToken::Kind::other, html.mid(i, end - i).toString(), {}});
      }
    } else if (i + 1 < n && (html[i + 1] == u'!' || html[i + 1] == u'?')) {
      const qsizetype close = html.indexOf(u'>', i + 2);
      end = close < 0 ? -1 : close + 1;
      if (close < 0) tagsExhausted = true;
      if (end > 0) {
        flushText();
        tokens.append({MarkdownHtmlToken::Kind::other, html.mid(i, end - i).toString(), {}});
      }
    } else {
      MarkdownHtmlTag tag;
      bool unterminated = false;
      end = parseTag(html, i, tag, unterminated);
      if (unterminated) tagsExhausted = true;
      if (end > 0) {
        flushText();
        tokens.append({MarkdownHtmlToken::Kind::tag, html.mid(i, end - i).toString(), std::move(tag)});
      }
    }
    if (end < 0) {
      text += u'<';
      i += 1;
    } else {
      i = end;
    }
  }
  flushText();
  return tokens;
}

QString decodeMarkdownHtmlEntities(QStringView text) {
  if (!text.contains(u'&')) return text.toString();
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const QChar c = text[i];
    if (c == u'&') {
      // A reference is at most 32 characters long.
      const qsizetype semi = text.mid(i + 1, 33).indexOf(u';');
      if (semi > 0) {
        if (const std::optional<QString> decoded = decodeEntity(text.mid(i + 1, semi))) {
          out += *decoded;
          i += semi + 2;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

namespace {

bool isTableSection(const QString& name) {
  return name == u"thead" || name == u"tbody" || name == u"tfoot";
}

bool isTableCell(const QString& name) {
  return name == u"td" || name == u"th";
}

// The rewrite of a table run, element by element. Qt's HTML reader makes a table of its own for every
// row or cell it finds outside a row or a table, one inside the other, and its layout time doubles
// with each such level: a row is therefore only ever written inside a table (or its section), a cell
// only inside a row, and everything open above that place is closed first. What reaches Qt is well
// formed, and its tables nest only through cells, at most kMaxHtmlTableDepth deep.
class TableRunWriter {
 public:
  QString write(const QString& html) {
    for (const MarkdownHtmlToken& token : tokenizeMarkdownHtml(html)) {
      if (token.kind == MarkdownHtmlToken::Kind::text) {
        text(decodeMarkdownHtmlEntities(token.text));
      } else if (token.kind == MarkdownHtmlToken::Kind::tag && knownTableRunTags().contains(token.tag.name)) {
        if (token.tag.closing) {
          close(token.tag.name);
        } else {
          open(token.tag);
        }
      }
    }
    closeTo(0);
    return _out;
  }

 private:
  // The index of the innermost open table, or -1.
  qsizetype innermostTable() const { return _open.lastIndexOf(QStringLiteral("table")); }

  // True when the innermost open table has no cell open: only rows and sections belong there.
  bool betweenCells() const {
    const qsizetype table = innermostTable();
    if (table < 0) return false;
    for (qsizetype i = table + 1; i < _open.size(); ++i)
      if (isTableCell(_open[i])) return false;
    return true;
  }

  void closeTo(qsizetype size) {
    while (_open.size() > size) {
      const QString closed = _open.takeLast();
      if (closed == u"table") --_tableDepth;
      _out += QStringLiteral("</") + closed + u'>';
    }
  }

  bool hasRoom(qsizetype elements) const { return _open.size() + elements <= kMaxHtmlDepth; }

  void put(const QString& name, const QString& attributes = {}) {
    _out += u'<' + name + attributes + u'>';
    if (isVoidTag(name)) return;
    _open.append(name);
    if (name == u"table") ++_tableDepth;
  }

  void text(const QString& decoded) {
    // Text between the rows of a table has no cell to stand in: Qt would open one, and a table
    // around it. Spacing there is dropped; anything else gets a cell of its own.
    if (betweenCells()) {
      if (decoded.trimmed().isEmpty()) return;
      if (!openCell(QStringLiteral("td"), {})) return;
    }
    _out += escapeHtml(decoded);
  }

  // Opens a cell in the innermost table, in its open row or in a new one; false when there is no
  // table, no room or no cell left.
  bool openCell(const QString& name, const QString& attributes) {
    const qsizetype table = innermostTable();
    if (table < 0 || _cells >= kMaxHtmlTableCells) return false;
    const qsizetype row = _open.indexOf(QStringLiteral("tr"), table + 1);
    if (row >= 0) {
      closeTo(row + 1);
    } else {
      closeTo(sectionEnd(table));
      if (!hasRoom(2)) return false;
      put(QStringLiteral("tr"));
    }
    if (!hasRoom(1)) return false;
    ++_cells;
    put(name, attributes);
    return true;
  }

  // Where the rows of the table at `table` go: after its open section, if any.
  qsizetype sectionEnd(qsizetype table) const {
    return table + 1 < _open.size() && isTableSection(_open[table + 1]) ? table + 2 : table + 1;
  }

  void open(const MarkdownHtmlTag& tag) {
    const QString& name = tag.name;
    if (name == u"table") {
      if (_tableDepth >= kMaxHtmlTableDepth || _droppedTables > 0) {
        ++_droppedTables;
        return;
      }
      // A table between the rows of another ends that one, as in a browser: tables nest only in cells.
      if (betweenCells()) closeTo(innermostTable());
      if (!hasRoom(1)) return;
      put(name, QStringLiteral(" border=\"1\" cellspacing=\"0\" cellpadding=\"4\""));
      return;
    }
    if (isTablePart(name)) {
      const qsizetype table = innermostTable();
      if (_droppedTables > 0 || table < 0) return;
      if (isTableSection(name)) {
        closeTo(table + 1);
        if (hasRoom(1)) put(name);
      } else if (name == u"tr") {
        closeTo(sectionEnd(table));
        if (hasRoom(1)) put(name);
      } else {
        openCell(name, cellSpans(tag));
      }
      return;
    }
    // Other elements belong in cells, or outside tables.
    if (betweenCells() || !hasRoom(1)) return;
    QString attributes;
    if (name == u"span") {
      const MarkdownInlineStyle parsed = parseMarkdownInlineStyle(tag.attribute(QStringLiteral("style")));
      const QString style = markdownInlineStyleAttribute(
          parsed.color, parsed.fontSize ? std::optional<double>(*parsed.fontSize) : std::nullopt);
      if (!style.isEmpty()) attributes = QStringLiteral(" style=\"") + style + u'"';
    }
    put(name, attributes);
  }

  static QString cellSpans(const MarkdownHtmlTag& tag) {
    QString attributes;
    for (const char* span : {"colspan", "rowspan"}) {
      bool ok = false;
      const int v = tag.attribute(QString::fromLatin1(span)).trimmed().toInt(&ok);
      if (ok)
        attributes += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(span)).arg(std::clamp(v, 1, 20));
    }
    return attributes;
  }

  void close(const QString& name) {
    if (name == u"table" && _droppedTables > 0) {
      --_droppedTables;
      return;
    }
    // A closing tag reaches no further than the innermost table, unless it closes a table part.
    const qsizetype at = _open.lastIndexOf(name);
    if (at < 0) return;
    if (!isTablePart(name) && name != u"table" && at < innermostTable()) return;
    closeTo(at);
  }

  QString _out;
  QStringList _open;  // the written elements still open
  int _tableDepth = 0;
  int _droppedTables = 0;  // tables left out for depth; their parts go with them
  int _cells = 0;
};

}  // namespace

QString sanitizeMarkdownHtmlTable(const QString& html) {
  return TableRunWriter().write(html);
}

QTextCharFormat markdownStyleSpanFormat(const QString& styleAttribute, const QTextCharFormat& parent) {
  QTextCharFormat format = parent;
  const MarkdownInlineStyle style = parseMarkdownInlineStyle(styleAttribute);
  if (const std::optional<quint32> argb = markdownColorValue(style.color))
    format.setForeground(QColor::fromRgba(*argb));
  if (style.fontSize) {
    QFont font = format.font();
    font.setPixelSize(*style.fontSize);
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  }
  return format;
}

MarkdownHtmlTextNode::MarkdownHtmlTextNode(QTextCursor* cursor, const QTextCharFormat& base,
                                           const QTextCharFormat& link)
    : _cursor(cursor), _link(link) {
  _stack.append({QString(), base, false, false});
}

void MarkdownHtmlTextNode::resetBase(const QTextCharFormat& base) {
  _stack.clear();
  _hidden = 0;
  _stack.append({QString(), base, false, false});
}

void MarkdownHtmlTextNode::push(const QString& tag, const QTextCharFormat& format, bool hidden) {
  _stack.append({tag, format, false, hidden});
  if (hidden) ++_hidden;
}

void MarkdownHtmlTextNode::pop(const QString& tag) {
  // Elements an HTML tag opened inside this one close with it.
  for (qsizetype i = _stack.size() - 1; i > 0; --i) {
    if (_stack[i].fromHtml || _stack[i].tag != tag) continue;
    while (_stack.size() > i) {
      if (_stack.last().hidden) --_hidden;
      _stack.removeLast();
    }
    return;
  }
}

void MarkdownHtmlTextNode::insertText(const QString& text) {
  if (_hidden > 0 || text.isEmpty()) return;
  _cursor->insertText(text, current());
}

void MarkdownHtmlTextNode::insertLineBreak() {
  if (_hidden > 0) return;
  _cursor->insertText(QString(QChar::LineSeparator), current());
}

void MarkdownHtmlTextNode::applyTag(const QString& source) {
  for (const MarkdownHtmlToken& token : tokenizeMarkdownHtml(source)) {
    if (token.kind == MarkdownHtmlToken::Kind::tag) applyTag(token.tag);
  }
}

void MarkdownHtmlTextNode::applyTag(const MarkdownHtmlTag& tag) {
  const QString& name = tag.name;
  if (name == u"br") {
    if (!tag.closing) insertLineBreak();
    return;
  }
  if (tag.closing) {
    for (qsizetype i = _stack.size() - 1; i > 0; --i) {
      if (!_stack[i].fromHtml || _stack[i].tag != name) continue;
      while (_stack.size() > i) {
        if (_stack.last().hidden) --_hidden;
        _stack.removeLast();
      }
      return;
    }
    return;
  }
  if (isVoidTag(name) || tag.selfClosing) return;  // images and inputs take no space

  QTextCharFormat format = current();
  if (name == u"span") {
    format = markdownStyleSpanFormat(tag.attribute(QStringLiteral("style")), format);
  } else if (name == u"strong") {
    format.setFontWeight(QFont::Bold);
  } else if (name == u"em") {
    format.setFontItalic(true);
  } else if (name == u"del") {
    format.setFontStrikeOut(true);
  } else if (name == u"code") {
    format.setFontFixedPitch(true);
    format.setFontFamilies({QStringLiteral("monospace")});
  } else if (name == u"a") {
    const QString href = tag.attribute(QStringLiteral("href"));
    if (!href.isEmpty()) {
      format.merge(_link);
      format.setAnchor(true);
      format.setAnchorHref(href);
    }
  }
  // Every other element shows its text as it stands; it is still tracked so that its closing tag
  // does not close an element around it.
  if (_stack.size() >= kMaxHtmlDepth) return;
  _stack.append({name, format, true, false});
}

void MarkdownHtmlTextNode::closeHtmlElements() {
  while (_stack.size() > 1 && _stack.last().fromHtml) _stack.removeLast();
}
