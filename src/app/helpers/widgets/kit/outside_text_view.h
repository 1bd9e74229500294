#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

// A read-only, selectable view of a text from outside (a document, a support log, a markdown source
// beyond the renderer's caps) that opens and scrolls in time bounded by the text's length, whatever
// the shape of its lines.
//
// Qt lays out a paragraph whole, and a wrapping layout searches a line without a break opportunity
// to its end for every row it fills: one line of a megabyte took a minute. The view's document
// therefore holds the text in paragraphs of at most kMaxLinesPerParagraph lines and
// kMaxParagraphChars characters; a longer line is cut into pieces of about that length (after a space
// near the end when there is one), each a paragraph of its own. Only the paragraphs on screen are laid
// out. The cuts are the view's own: copying gives the text as it stands, CR LF read as LF.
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

  // The text shown, CR LF read as LF: what a selection of all of it copies.
  const QString& shownText() const;
  // The offset in shownText() of a position of the view's document.
  qsizetype textOffset(int documentPosition) const;

  // Where the shown text and the document part: the text, and the document positions of the
  // paragraph ends the view added.
  struct Cuts {
    QString text;
    std::vector<qsizetype> positions;
  };

 protected:
  QMimeData* createMimeDataFromSelection() const override;

 private:
  std::shared_ptr<const Cuts> _cuts;
};
