#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The support log's marker line, which names the syntax of a log text, and the highlighter that paints
// log texts of a known syntax.

// The first line of every support log file handed out of the program.
inline constexpr char kZenmorLogMarkerLine[] = "{zenmor=\"1.5.3\"}\n";

// The log syntaxes the highlighter knows.
enum class ZenmorLogSyntax { v1 };

// The syntax of a marker version: "1.5.3" is v1; any other version has none.
std::optional<ZenmorLogSyntax> zenmorLogSyntaxFor(const QString& version);

// The version named by the marker at the very start of the text (one U+FEFF before it allowed).
std::optional<QString> parseZenmorLogMarker(const QString& text);

// True when the text starts with a marker whose version has a syntax.
bool isZenmorHighlightableLog(const QString& text);

// The highlighter's colours. Only `text` and `muted` follow the theme.
struct ZenmorLogPalette {
  QColor text;
  QColor muted;
  QColor marker;
  QColor req;
  QColor res;
  QColor err;
  QColor msg;
  QColor fail;
  QColor jsonKey;
  QColor jsonString;
  QColor jsonNumber;
  QColor jsonLiteral;
  QColor jsonPunctuation;
  QColor call;

  // The palette over the content text colour of the current theme.
  static ZenmorLogPalette fromContentTheme();
  // The fixed colours over the given text colour.
  static ZenmorLogPalette withTextColor(const QColor& text);
};

// A piece of painted text. No weight means the base style's regular weight.
struct ZenmorLogRun {
  QString text;
  QColor color;
  std::optional<int> weight;

  bool operator==(const ZenmorLogRun&) const = default;
};

// The runs of a log text; read in order they give back the text exactly.
QList<ZenmorLogRun> highlightZenmorLog(const QString& text, const ZenmorLogPalette& palette);

// A painted stretch of one line, placed by its offset within the line.
struct ZenmorLogSpan {
  qsizetype start = 0;
  qsizetype length = 0;
  QColor color;
  std::optional<int> weight;

  bool operator==(const ZenmorLogSpan&) const = default;
};

// The highlighter for a view that paints a long log a screen at a time. The constructor reads the text
// once and keeps the state each line starts in (a line's colours depend on the lines before it), so any
// line can then be painted alone, exactly as highlightZenmorLog paints it. Lines are split at LF; a text
// that is not a highlightable log gives each line in `text` colour.
class ZenmorLogLines {
 public:
  ZenmorLogLines(QString text, ZenmorLogPalette palette);

  const QString& text() const { return _text; }
  qsizetype lineCount() const { return qsizetype(_states.size()); }
  // Where line `n` starts in the text, and its length without the LF.
  qsizetype lineStart(qsizetype n) const { return _starts[size_t(n)]; }
  qsizetype lineLength(qsizetype n) const { return _starts[size_t(n) + 1] - _starts[size_t(n)] - 1; }
  // The line that holds the character at `offset` (an LF belongs to the line it ends).
  qsizetype lineAt(qsizetype offset) const;
  // The spans of line `n`, left to right; they cover the whole line.
  QList<ZenmorLogSpan> spans(qsizetype n) const;

 private:
  QString _text;
  ZenmorLogPalette _palette;
  bool _v1 = false;
  std::vector<qsizetype> _starts;  // one more than the lines: the end of the text plus one
  std::vector<quint16> _states;    // the JSON depth shifted left by one, the after-entry flag in bit 0
};

// A log file or another file travelling with the logs.
struct ZenmorLogEntry {
  QByteArray bytes;
  QString name;
};

// ".log" files (any letter case) that do not start with a marker of any version get the marker line in
// front; everything else passes unchanged.
QList<ZenmorLogEntry> prefixZenmorLogEntries(const QList<ZenmorLogEntry>& entries);
