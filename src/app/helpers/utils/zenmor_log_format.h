#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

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

// A log file or another file travelling with the logs.
struct ZenmorLogEntry {
  QByteArray bytes;
  QString name;
};

// ".log" files (any letter case) that do not start with a marker of any version get the marker line in
// front; everything else passes unchanged.
QList<ZenmorLogEntry> prefixZenmorLogEntries(const QList<ZenmorLogEntry>& entries);
