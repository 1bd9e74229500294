#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

// The inline HTML of the markdown dialect. Nothing of an HTML text reaches Qt's own HTML reader
// except through sanitizeMarkdownHtmlTable: style spans, emphasis, code, deletions, links and line
// breaks are written into the document by MarkdownHtmlTextNode (the blocks of an HTML run by the
// markdown renderer), every other tag is dropped and its text kept.

struct MarkdownHtmlTag {
  QString name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  QList<QPair<QString, QString>> attributes;  // names lower case, values with entities decoded

  QString attribute(const QString& name) const;
};

struct MarkdownHtmlToken {
  enum class Kind { text, tag, other };  // other: a comment, declaration or processing instruction
  Kind kind = Kind::text;
  QString text;  // the source of the token
  MarkdownHtmlTag tag;
};

// Splits an HTML text into text, tags and the rest, in one pass. A tag that never ends (no ">", or
// an attribute's quote never closes) makes the rest of the input text.
QList<MarkdownHtmlToken> tokenizeMarkdownHtml(QStringView html);

// Decodes character references ("&amp;", "&#65;", "&#x41;"); an unknown name stays as written.
QString decodeMarkdownHtmlEntities(QStringView text);

// The HTML of a table run rewritten for Qt's rich text: only the tags the renderer knows, no
// attribute but a span's two style declarations and a cell's spans, tables nested at most three deep,
// and a bounded number of cells. Text is escaped; unknown tags leave their text.
QString sanitizeMarkdownHtmlTable(const QString& html);

// The format of a style span: its colour and font size over the parent's format; any other
// declaration, a colour name or a size outside 10..48 has no effect.
QTextCharFormat markdownStyleSpanFormat(const QString& styleAttribute, const QTextCharFormat& parent);

// Writes one text run with inline HTML into a document at a cursor: keeps the stack of open inline
// formats (those the markdown parser opens and those of HTML tags) and inserts text under the top one.
class MarkdownHtmlTextNode {
 public:
  MarkdownHtmlTextNode(QTextCursor* cursor, const QTextCharFormat& base, const QTextCharFormat& link);

  // A markdown inline element; a hidden one (an image) suppresses its text.
  void push(const QString& tag, const QTextCharFormat& format, bool hidden = false);
  void pop(const QString& tag);
  QTextCharFormat current() const { return _stack.last().format; }
  const QTextCharFormat& linkFormat() const { return _link; }

  void insertText(const QString& text);
  void insertLineBreak();
  // One inline tag as the markdown parser delivers it, or as a tokenizer gives it.
  void applyTag(const QString& source);
  void applyTag(const MarkdownHtmlTag& tag);
  // Closes what HTML tags left open (at the end of a block).
  void closeHtmlElements();

  void resetBase(const QTextCharFormat& base);

 private:
  struct Entry {
    QString tag;
    QTextCharFormat format;
    bool fromHtml = false;
    bool hidden = false;
  };

  QTextCursor* _cursor;
  QTextCharFormat _link;
  QList<Entry> _stack;
  int _hidden = 0;
};
