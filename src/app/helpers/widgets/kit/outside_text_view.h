#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class ZenmorLogLines;
struct ZenmorLogPalette;

// A read-only, selectable view of a text from outside (a document, a support log, a markdown source
// beyond the renderer's caps) that opens and scrolls in time bounded by the text's length, whatever
// the shape of its lines.
//
// Qt lays out a paragraph whole, and a wrapping layout searches a line without a break opportunity
// to its end for every row it fills: one line of a megabyte took a minute. The view's document
// therefore holds the text in paragraphs of at most kMaxLinesPerParagraph lines and
// kMaxParagraphChars characters; a longer line is cut into pieces of about that length (after a space
// near the end when there is one), each a paragraph of its own, between two characters as the user sees
// them (never inside a surrogate pair, nor between a letter and its marks). The shaper takes a
// character with its marks whole, and a letter with thousands of them made every paragraph it fell in
// cost a second: a run of more marks than a label shows is shown as a label shows it (nextMarkRunCut),
// and the text goes on after it. Only the paragraphs on screen are laid out. The cuts are the view's
// own: copying gives the text as it stands, CR LF read as LF, every mark included.
class OutsideTextView : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr qsizetype kMaxLinesPerParagraph = 1024;
  static constexpr qsizetype kMaxParagraphChars = 4096;

  struct Options {
    std::optional<QFont> font;
    std::optional<int> lineHeightPercent;
    // Painted as a support log (ZenmorLogLines), each paragraph when it is first laid out; a line
    // longer than a paragraph keeps the text colour.
    bool highlight = false;
  };

  OutsideTextView(const QString& text, const Options& options, QWidget* parent = nullptr);

  // What the view makes of a text before any widget: the text as shown, the document's text with its
  // cuts, the lines of each paragraph and, for a support log, its highlighter. Made by prepare() on
  // any thread (it touches nothing of the UI thread), so that a long text costs the UI thread only
  // its document.
  struct Prepared;
  // `palette` paints a support log when `highlight` is set (take it on the UI thread, from the theme).
  static std::shared_ptr<const Prepared> prepare(const QString& text, bool highlight,
                                                 const ZenmorLogPalette& palette);
  // The view of a prepared text; it is painted as a log when it was prepared so (`options.highlight`
  // is not read).
  OutsideTextView(std::shared_ptr<const Prepared> prepared, const Options& options,
                  QWidget* parent = nullptr);

  // The text shown, CR LF read as LF: what a selection of all of it copies.
  const QString& shownText() const;
  // The offset in shownText() of a position of the view's document.
  qsizetype textOffset(int documentPosition) const;

  // Where the shown text and the document part: the text, and the view's own changes in the order
  // they stand. Each is one character of the document at `position`: a paragraph end the view added
  // (for no character of the text) or the ellipsis of a cut run of marks (for the `length` marks of the
  // text from `textStart` on).
  struct Cut {
    qsizetype position;
    qsizetype textStart;
    qsizetype length;
  };
  struct Cuts {
    QString text;
    std::vector<Cut> cuts;

    // The offset in `text` of a document position (an ellipsis's end stands after its marks).
    qsizetype textOffset(qsizetype documentPosition) const;
    // The document position of an offset in `text` (a mark cut away: after its ellipsis).
    qsizetype documentPosition(qsizetype textOffset) const;
  };

  struct Prepared {
    std::shared_ptr<const Cuts> cuts;
    QString documentText;
    std::vector<int> paragraphLines;                 // the lines of each paragraph of the document, in order
    std::shared_ptr<const ZenmorLogLines> logLines;  // a support log's highlighter, or none
  };

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  // A viewer's keys: Home and End go to the start and the end of the text, as Ctrl+Home and Ctrl+End
  // do (with Shift, selecting to there); Page Up and Page Down turn a page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::shared_ptr<const Cuts> _cuts;
};
