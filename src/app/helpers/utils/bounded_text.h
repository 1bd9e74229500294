#pragma once

// Texts from outside (a name another user gave, a service's message) cut to what can be seen before
// they reach Qt's text layout. Shaping, eliding and laying out cost time in proportion to the whole
// text even where only its start is shown: a name of ten megabytes took seconds per paint, a label of
// one unbroken megabyte many seconds, and a long word widened its dialog to the word's length.

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>

#include <optional>

class QLabel;
class QObject;

// The widest line a label lays out: wider than any screen.
inline constexpr qreal kMaxShownLineWidth = 8192;
// The most a label without a line limit shows of a text; a longer one ends with an ellipsis.
inline constexpr qsizetype kMaxLabelTextLength = 10000;

// What a widget shows of a text from outside is bounded here, in one place, by everything its layout
// pays for: characters, lines (a label of 5,000 lines of one letter each took seconds to lay out, and
// so did a list row that painted every line of its subtitle), bidirectional controls (each embedding,
// override, isolate or mark starts another run the layout itemises, shapes and reorders) and combining
// marks on one character (a cluster the shaper takes whole). Each bound lies far beyond ordinary text:
// a comment of two hundred lines, a name of a thousand characters, a hundred bidirectional controls, a
// character with thirty marks. A text within every bound is shown whole; a longer one is shown up to
// where it reaches a bound and ends with "…" there. Only what is shown is cut: what is saved back or
// copied is the whole text, which the caller keeps.
struct ShownBound {
  qsizetype length;  // code units, the ellipsis included
  int lines;
};
// A text of its own: a comment, a description, a note, a message.
inline constexpr ShownBound kShownTextBound{kMaxLabelTextLength, 200};
// One value among many: a name, a code, a title, an address, a file's name, a field of a view or a list's
// row. A title is one line of a value (shownOneLine): it needs no bound of its own.
inline constexpr ShownBound kShownValueBound{1000, 20};
// A message read at a glance: a snackbar's text, the service's refusal shown at a field (a service's
// list of reasons can be of any length; its start says what went wrong).
inline constexpr ShownBound kShownMessageBound{600, 8};
inline constexpr int kMaxShownBidiControls = 100;
inline constexpr int kMaxShownMarkRun = 30;

// What a shown field is, which gives its bound: a dialog of twenty values costs twenty small bounds, and
// only its texts of their own the large one.
enum class ShownTextKind { text, value, message };

constexpr ShownBound shownBoundOf(ShownTextKind kind) {
  switch (kind) {
    case ShownTextKind::value:
      return kShownValueBound;
    case ShownTextKind::message:
      return kShownMessageBound;
    case ShownTextKind::text:
      break;
  }
  return kShownTextBound;
}

// A widget shown with outside text carries the kind that text was bounded as, in this dynamic property,
// so that what it holds can be held to that kind's bound wherever it is read (the tests read every
// shown widget's text so, and hold a widget never marked to the strictest kind's bound, a message's,
// which no text of the program's own reaches). The functions that set a widget's text here, and the
// kit's labels, mark it.
inline constexpr char kShownKindProperty[] = "shownKind";
void markShownKind(QObject* widget, ShownTextKind kind);
// The widget holds a text of its own again (an edit the user fills), no longer one bounded as a kind.
void clearShownKind(QObject* widget);
// The kind the widget was marked with, if any.
std::optional<ShownTextKind> markedShownKind(const QObject* widget);

// The text as a widget shows it within `bound` (see above).
QString shownOutsideText(const QString& text, ShownBound bound = kShownTextBound);

// What a text carries of what the bounds above count: its code units, its lines (a carriage return and
// line feed are one break; a lone carriage return, a line or paragraph separator, a vertical tab and a
// form feed one each), its bidirectional controls and its longest run of combining marks on one
// character. The zero-width spaces a label's long runs get as places to break (boundedLabelText: at most
// one for each kUnbrokenRunPiece characters) are not the text's own and are not counted in its length.
// What a widget holds is within a bound when its length and lines are at most the bound's, and its
// controls and mark run at most kMaxShownBidiControls and kMaxShownMarkRun.
struct ShownTextMeasure {
  qsizetype length = 0;
  qsizetype lines = 1;
  qsizetype bidiControls = 0;
  qsizetype longestMarkRun = 0;
};
ShownTextMeasure measureShownText(QStringView text);

// What ends a shown text where it was cut.
inline constexpr QChar kShownCutMark{0x2026};

// A run of more than kMaxShownMarkRun combining marks on one character: where a label cuts the text (the
// first mark past the bound) and where the run ends. A view that shows a text of any length whole shows
// such a run as a label does, its first kMaxShownMarkRun marks and kShownCutMark, and goes on after it.
struct ShownMarkRunCut {
  qsizetype from;
  qsizetype to;
};
// The first such run that passes the bound at or after `from` (counted from `from`), if any.
std::optional<ShownMarkRunCut> nextMarkRunCut(QStringView text, qsizetype from = 0);

// A value shown on one line (a list row's subtitle joins several, one a line): shownOutsideText within
// kShownValueBound, or a shorter `maxLength` (a pill's code), with its line breaks read as spaces.
QString shownOneLine(const QString& text, qsizetype maxLength = kShownValueBound.length);
// The longest run of characters without a line break opportunity that a label keeps whole: longer than
// a word, a name or most links (whose copy from a label stays exact). A longer run gets a place to break
// after every kUnbrokenRunPiece characters, few enough for the narrowest label to hold.
inline constexpr qsizetype kMaxUnbrokenRun = 80;
inline constexpr qsizetype kUnbrokenRunPiece = 20;

// The start of a text that holds everything a label of at most `maxLines` lines, `lineWidth` pixels
// wide (at most kMaxShownLineWidth), can show: every visible character is at least a pixel wide, so a
// line never holds more characters than it has pixels. Texts within the bound come back whole.
QString lineLimitedText(const QString& text, int maxLines, qreal lineWidth = kMaxShownLineWidth);

// A text of outside data as a word-wrapped label shows it: with a line limit the start those lines can
// show, else shownOutsideText within `bound`; and in every run without a line break opportunity
// longer than kMaxUnbrokenRun a zero-width space after each kUnbrokenRunPiece characters, so that it
// wraps inside the label.
QString boundedLabelText(const QString& text, std::optional<int> maxLines = std::nullopt,
                         ShownBound bound = kShownTextBound);

// The label shows the text as boundedLabelText gives it within the kind's bound, and is marked with the
// kind.
void setShownText(QLabel* label, const QString& text, ShownTextKind kind);
// The label shows one line of a value (shownOneLine) cut with an ellipsis to `width` (elidedToWidth, in
// the label's font), and is marked as a value.
void setShownLine(QLabel* label, const QString& text, int width);

// The text cut with an ellipsis at the right to fit `width`, as QFontMetrics::elidedText does, after
// cutting it to the start that such a width can show, within the bounds of bidirectional controls and
// combining marks: eliding shapes the whole text first.
QString elidedToWidth(const QFontMetrics& metrics, const QString& text, int width);
QString elidedToWidth(const QFontMetricsF& metrics, const QString& text, qreal width);
