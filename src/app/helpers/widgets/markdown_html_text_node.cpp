/*
 * Turns raw HTML fragments into either a reduced table markup string or formatted text written
 * through a QTextCursor. Both routes start from the same tokenizer, which splits the source into
 * tags, comments or declarations, and text whose entities are still encoded; a "<" that opens
 * nothing parsable stays text. The table route writes a new string from a fixed set of tags and
 * rebuilt attributes, and closes whatever remains open at the end. The cursor route keeps a stack
 * of character formats shared by elements entered with push() and elements opened by HTML tags.
 * The fromHtml flag tells the two apart, so pop() and a closing HTML tag each look for their own
 * kind.
 */
#include "helpers/widgets/markdown_html_text_node.h"

#include <QColor>
#include <QHash>
#include <QSet>

#include <algorithm>

#include "helpers/utils/markdown_edit.h"

namespace {

// ASCII letters only, so "<5" or "< b" is not taken for a tag and its "<" remains text.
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
  // This failure leaves `unterminated` false: only this "<" is literal, and the tokenizer goes on
  // looking for tags behind it.
  if (i >= n || !isNameStart(html[i])) return -1;
  const qsizetype nameStart = i;
  while (i < n && isNameChar(html[i])) ++i;
  // Names are lower-cased here, which lets every later comparison and set lookup use lower-case
  // literals.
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
      // A slash not followed by ">" is skipped like a space, so "<br / >" parses but is not marked
      // self-closing.
      ++i;
      continue;
    }
    // An attribute: a name, then optionally "=" and a quoted or bare value.
    const qsizetype attrStart = i;
    while (i < n && !isHtmlSpace(html[i]) && html[i] != u'=' && html[i] != u'>' &&
           !(html[i] == u'/' && i + 1 < n && html[i + 1] == u'>'))
      ++i;
    // Only "=" can stop the scan above on its first character, since spaces, ">" and "/" were
    // handled before it. Stepping over it guarantees that each round of the loop advances.
    if (i == attrStart) ++i;  // a stray character such as a lone quote
    const QString name = html.mid(attrStart, i - attrStart).toString().toLower();
    while (i < n && isHtmlSpace(html[i])) ++i;
    QString value;
    if (i < n && html[i] == u'=') {
      ++i;
      while (i < n && isHtmlSpace(html[i])) ++i;
      if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
        const QChar quote = html[i];
        // A quoted value may contain ">" or spaces, so its end is found by the matching quote
        // alone.
        const qsizetype close = html.indexOf(quote, i + 1);
        if (close < 0) {
          unterminated = true;
          return -1;
        }
        value = html.mid(i + 1, close - i - 1).toString();
        i = close + 1;
      } else {
        // A bare value ends only at a space or ">", so a slash belongs to it: <a href=x/> gives
        // the value "x/" and no self-closing mark.
        const qsizetype valueStart = i;
        while (i < n && !isHtmlSpace(html[i]) && html[i] != u'>') ++i;
        value = html.mid(valueStart, i - valueStart).toString();
      }
    }
    // Duplicates are kept in source order, and an attribute without "=" gets an empty value.
    // Entities are decoded only now, after the value's bounds are known, so an encoded quote
    // cannot end it early.
    tag.attributes.append({name, decodeMarkdownHtmlEntities(value)});
  }
}

// Keys are matched case-sensitively: "&amp;" is decoded while "&AMP;" stays as written.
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
    // Six hex or seven decimal digits are enough for the largest code point, 0x10FFFF or 1114111,
    // and keep the number well within a uint. A longer reference is left as literal text.
    if (digits.isEmpty() || digits.size() > (hex ? 6 : 7)) return std::nullopt;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok) return std::nullopt;
    // Zero, surrogates and values above the Unicode range still count as references but yield
    // U+FFFD, so "&#0;" becomes the replacement character instead of staying in the text.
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
  // Serves the table route only. A tag whose name is absent here is dropped there while the text
  // inside it is kept.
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

// These elements have no content and no closing tag, so they must never be put on a stack of open
// elements.
bool isVoidTag(const QString& name) {
  return name == u"br" || name == u"hr" || name == u"img" || name == u"input";
}

bool isTablePart(const QString& name) {
  return name == u"thead" || name == u"tbody" || name == u"tfoot" || name == u"tr" || name == u"th" ||
         name == u"td";
}

bool isBlockTag(const QString& name) {
  static const QSet<QString> tags = {
      QStringLiteral("p"),   QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"),
      QStringLiteral("h3"),  QStringLiteral("h4"),  QStringLiteral("h5"), QStringLiteral("h6"),
      QStringLiteral("li"),  QStringLiteral("ul"),  QStringLiteral("ol"), QStringLiteral("blockquote"),
      QStringLiteral("pre"), QStringLiteral("hr"),  QStringLiteral("tr"),
  };
  return tags.contains(name);
}

// Bounds both the open elements of a rebuilt table and the format stack of the cursor route, where
// the base entry counts as one.
constexpr int kMaxHtmlDepth = 32;
constexpr int kMaxHtmlTableDepth = 3;
constexpr int kMaxHtmlTableCells = 5000;

}  // namespace

// The first of several equal names wins. `wanted` must be lower case, and a missing attribute
// looks the same as one with an empty value.
QString MarkdownHtmlTag::attribute(const QString& wanted) const {
  for (const auto& [name, value] : attributes)
    if (name == wanted) return value;
  return {};
}

QList<MarkdownHtmlToken> tokenizeMarkdownHtml(QStringView html) {
  QList<MarkdownHtmlToken> tokens;
  QString text;
  // Runs only once a complete tag, comment or declaration was found, and at the end. Literal "<"
  // characters therefore merge with their surroundings: "a < b" gives one text token, not three.
  auto flushText = [&] {
    if (text.isEmpty()) return;
    tokens.append({MarkdownHtmlToken::Kind::text, text, {}});
    text.clear();
  };
  const qsizetype n = html.size();
  // Set once a construct runs to the end of the input unclosed. Everything from there on is taken
  // as text, which avoids scanning the same tail again for each later "<".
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
      // Only the "<" itself is consumed, so the characters after it are still examined, unless
      // tagsExhausted is set.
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
      // `semi` counts the characters between "&" and ";", so "&;" is left alone. For "&amp;" it is
      // 3, and the step of semi + 2 passes all five characters. Decoded output is not read again:
      // "&amp;lt;" becomes "&lt;", not "<".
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

QString sanitizeMarkdownHtmlTable(const QString& html) {
  QString out;
  QStringList open;  // the emitted elements still open
  int tableDepth = 0;
  int droppedTables = 0;  // tables left out for depth; their parts go with them
  int cells = 0;
  for (const MarkdownHtmlToken& token : tokenizeMarkdownHtml(html)) {
    if (token.kind == MarkdownHtmlToken::Kind::text) {
      // Decoding before escaping prevents double encoding: "&amp;" turns into "&" and back into
      // "&amp;", where escaping alone would give "&amp;amp;". Unknown references such as "&foo;"
      // come out as "&amp;foo;".
      out += escapeHtml(decodeMarkdownHtmlEntities(token.text));
      continue;
    }
    if (token.kind != MarkdownHtmlToken::Kind::tag) continue;
    const MarkdownHtmlTag& tag = token.tag;
    const QString& name = tag.name;
    if (!knownTableRunTags().contains(name)) continue;
    if (tag.closing) {
      if (name == u"table" && droppedTables > 0) {
        --droppedTables;
        continue;
      }
      // A closing tag without an open partner is ignored. Otherwise the elements opened inside it
      // are closed first, so with td and em open, "</td>" writes "</em></td>" and the nesting
      // stays balanced.
      const qsizetype at = open.lastIndexOf(name);
      if (at < 0) continue;
      while (open.size() > at) {
        const QString closed = open.takeLast();
        if (closed == u"table") --tableDepth;
        out += QStringLiteral("</") + closed + u'>';
      }
      continue;
    }
    // With three tables open, a fourth is counted rather than written. Tables inside it are
    // counted too, so each "</table>" first pays off a dropped one and only then closes a written
    // one.
    if (name == u"table" && (tableDepth >= kMaxHtmlTableDepth || droppedTables > 0)) {
      ++droppedTables;
      continue;
    }
    // Once 5000 cells are written, further rows, sections and cells are no longer opened, though
    // their text still passes through.
    if (isTablePart(name) && (droppedTables > 0 || cells >= kMaxHtmlTableCells)) continue;
    if (open.size() >= kMaxHtmlDepth) continue;

    // Starts empty for each element, and source attributes are never copied wholesale. Elements
    // without a branch below come out bare, including an "a" with its href.
    QString attributes;
    if (name == u"span") {
      const MarkdownInlineStyle parsed = parseMarkdownInlineStyle(tag.attribute(QStringLiteral("style")));
      const QString style = markdownInlineStyleAttribute(
          parsed.color, parsed.fontSize ? std::optional<double>(*parsed.fontSize) : std::nullopt);
      if (!style.isEmpty()) attributes = QStringLiteral(" style=\"") + style + u'"';
    } else if (name == u"td" || name == u"th") {
      ++cells;
      // Spans are rewritten as numbers from 1 to 20: "500" becomes 20, "0" becomes 1, and a value
      // that does not parse as an int is left out.
      for (const char* span : {"colspan", "rowspan"}) {
        bool ok = false;
        const int v = tag.attribute(QString::fromLatin1(span)).trimmed().toInt(&ok);
        if (ok)
          attributes += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(span)).arg(std::clamp(v, 1, 20));
      }
    } else if (name == u"table") {
      attributes = QStringLiteral(" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"");
    }
    out += u'<' + name + attributes + u'>';
    if (isVoidTag(name)) continue;
    open.append(name);
    if (name == u"table") ++tableDepth;
  }
  while (!open.isEmpty()) out += QStringLiteral("</") + open.takeLast() + u'>';
  return out;
}

// Starts from a copy of the parent, so a style that sets only one of colour and size inherits the
// other.
QTextCharFormat markdownStyleSpanFormat(const QString& styleAttribute, const QTextCharFormat& parent) {
  QTextCharFormat format = parent;
  const MarkdownInlineStyle style = parseMarkdownInlineStyle(styleAttribute);
  if (const std::optional<quint32> argb = markdownColorValue(style.color))
    format.setForeground(QColor::fromRgba(*argb));
  if (style.fontSize) {
    QFont font = format.font();
    font.setPixelSize(*style.fontSize);
    // FontPropertiesSpecifiedOnly writes just the properties the font has explicitly set. Without
    // it, defaults for family, weight and the rest would be fixed in the format as well.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  }
  return format;
}

// The cursor is held as a plain pointer and must outlive this object. The entry added here is the
// base format; the closing loops stop above index 0, so the stack never becomes empty.
MarkdownHtmlTextNode::MarkdownHtmlTextNode(QTextCursor* cursor, const QTextCharFormat& base,
                                           const QTextCharFormat& link)
    : _cursor(cursor), _link(link) {
  _stack.append({QString(), base, false, false});
}

// Drops all open elements, so `_hidden` must return to zero with them or later text would stay
// suppressed.
void MarkdownHtmlTextNode::resetBase(const QTextCharFormat& base) {
  _stack.clear();
  _hidden = 0;
  _stack.append({QString(), base, false, false});
}

// `_hidden` counts the hidden entries on the stack, so text reappears only after the outermost
// hidden element is gone.
void MarkdownHtmlTextNode::push(const QString& tag, const QTextCharFormat& format, bool hidden) {
  _stack.append({tag, format, false, hidden});
  if (hidden) ++_hidden;
}

// Closes the innermost entry that came from push() with this tag. If there is none, nothing
// changes.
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
  // A line separator breaks the line within the current block, whereas "\n" would make the cursor
  // start a new block.
  _cursor->insertText(QString(QChar::LineSeparator), current());
}

// Applies only the tags in the source; text and comments between them are not inserted.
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
    // Searches only elements opened by HTML, then removes everything above the match. Pushed
    // elements may be among those, which is why `_hidden` is adjusted here.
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
      // The link format is laid over the inherited one, so properties it does not set, such as
      // bold from an enclosing strong, survive. An "a" without href keeps the surrounding format.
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

// Stops at the first entry that came from push(), so elements around it stay open. HTML entries
// are always stored as not hidden, hence `_hidden` needs no update.
void MarkdownHtmlTextNode::closeHtmlElements() {
  while (_stack.size() > 1 && _stack.last().fromHtml) _stack.removeLast();
}

void MarkdownHtmlTextNode::insertHtmlRun(const QString& html) {
  QString flat = html;
  flat.remove(u'\r');
  // Source newlines count as spaces, and removing "\r" first makes "\r\n" a single space. Visible
  // breaks come only from br and block tags.
  flat.replace(u'\n', u' ');
  bool atLineStart = true;
  for (const MarkdownHtmlToken& token : tokenizeMarkdownHtml(flat)) {
    if (token.kind == MarkdownHtmlToken::Kind::text) {
      const QString text = decodeMarkdownHtmlEntities(token.text);
      // Drops whitespace between blocks, which would otherwise indent the next line and cause an
      // extra break.
      if (atLineStart && text.trimmed().isEmpty()) continue;
      insertText(text);
      atLineStart = false;
    } else if (token.kind == MarkdownHtmlToken::Kind::tag) {
      // Opening and closing block tags both end a line, but never twice in a row.
      // "<p>a</p><p>b</p>" gives "a", break, "b", break: the first tag is at a line start, and the
      // second "<p>" finds the break already made.
      if (isBlockTag(token.tag.name) && !atLineStart) {
        insertLineBreak();
        atLineStart = true;
      }
      applyTag(token.tag);
      if (token.tag.name == u"br") atLineStart = true;
    }
  }
  // Elements the run left open must not format the text that follows it.
  closeHtmlElements();
}
