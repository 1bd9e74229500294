#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text.h"

class QTextDocument;

// A label of outside text. A layout asks a word-wrapped label's height for one width several times (its
// minimum and its preferred height, each nested layout again), and QLabel answers each by laying the
// whole text out, twice where the text is selectable (at the width asked, then back at its own width);
// its size hints lay the text out three times more, once at no width at all, where the text breaks at
// every chance it has. A word-wrapped label of plain text measures a width once, as QLabel would, apart
// from what it shows (a selectable text in a document of its own), and keeps the last widths with what
// they were measured with (the text, the font, the margins), a selectable one with the range of widths at
// which its lines break where they broke (a wrapped text of thousands of characters costs a layout a
// width, and a window's layouts ask for a few widths some pixels apart as they settle); a text past
// kEstimatedHintsLength takes its hints from its font and the height for one width, and its heights are
// estimated from its characters' advances until it is shown; a change of its height alone lays nothing
// out again.
class MeasuredLabel : public QLabel {
  Q_OBJECT
 public:
  explicit MeasuredLabel(const QString& text = {}, QWidget* parent = nullptr);
  // The text, plain, as boundedLabelText gives it within the kind's bound, the label marked with the kind.
  MeasuredLabel(ShownTextKind kind, const QString& text, QWidget* parent = nullptr);
  ~MeasuredLabel() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

  // Past this length a wrapped label's hints come from its font and its height for one width: QLabel lays
  // the whole text out three times for them, once at no width at all (0.1 s a label of ten thousand
  // characters in the optimised build, and the issue card has fifty comments; a journal entry's twenty
  // fields of a thousand characters each held the window 0.1-0.2 s). A text this long wraps to five lines
  // or more at the eighty characters QLabel tries first, so that its hint is the width QLabel gives it.
  // Until it is shown in its window its heights are estimated: one layout of a comment of ten thousand
  // signs is 35 ms in the plain tree, and a window is laid out at several widths before it shows.
  static constexpr qsizetype kEstimatedHintsLength = 400;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Whether its size hints are taken from the font and one width (see above).
  bool estimatesHints() const;

 private:
  // The width a height was measured at; a selectable text's lines (and so its height) also stay the same
  // for every width whose text width lies in [sameFrom, sameTo].
  struct MeasuredHeight {
    int width = -1;
    int height = 0;
    int sameFrom = 1;
    int sameTo = 0;
  };
  // The width the text is laid out at when the label is `width` wide.
  int textWidthFor(int width) const;
  // Whether it measures its heights itself: word-wrapped plain text, without a buddy's shortcut.
  bool measuresItself() const;
  MeasuredHeight measuredHeight(int width) const;
  // Forgets its measures when what they were measured with (the text, the font, the margins) changed.
  void keepMeasuresOfNow() const;
  // The document a selectable text is measured (and, long, drawn) in.
  QTextDocument& document() const;
  // Whether it draws its text from that document (see paintEvent).
  bool drawsItsDocument() const;
  int estimatedHeight(int width) const;
  // The text's pieces between the places a line may break, measured by their characters' advances: the
  // letters, the spaces after them, and whether a line break ends them.
  struct EstimatedPiece {
    qreal letters = 0;
    qreal spaces = 0;
    bool forced = false;
  };
  const std::vector<EstimatedPiece>& estimatedPieces() const;
  // The width its hints give a long text (see kEstimatedHintsLength).
  int hintWidth() const;

  mutable QString _measuredText;
  mutable QFont _measuredFont;
  mutable QMargins _measuredMargins;
  mutable bool _measuredSelectable = false;
  mutable std::array<MeasuredHeight, 8> _measured{};
  mutable std::size_t _nextMeasured = 0;
  // The width a height was last estimated at, or kEstimatedUnshown while the label was not shown (see
  // heightForWidth); -1 when a measure has followed.
  static constexpr int kEstimatedUnshown = -2;
  mutable int _estimatedWidth = -1;
  // A selectable text is measured in a document of its own, laid out as the label's is: the label's own
  // stays laid out at the width it is shown at.
  mutable std::unique_ptr<QTextDocument> _document;
  // The text widths at which the document's lines are the ones it is laid out in now.
  mutable std::pair<int, int> _documentLines{1, 0};
  mutable std::vector<EstimatedPiece> _pieces;
};

// A label for the user's own data (names, paths) and other outside text in a text role of the kit; unlike
// MyText it never takes its text for a translation key. It follows the theme. It holds the text as
// boundedLabelText gives it within the bound of the options' kind (a value, or a text of its own), and is
// marked with that kind: with a line limit in the options only the start that many lines can show, and it
// asks for no more height than those lines. Long unbroken runs wrap. A long wrapped text asks for the
// width of eighty average characters (at least one break's piece) and the height its layout needs there.
// A word-wrapped one with a line limit and the ellipsis overflow shows the lines it has room for at its
// width, the last ending with "…" where the text goes on.
class DataLabel : public MeasuredLabel {
  Q_OBJECT
 public:
  DataLabel(const QString& text, MyTextType type, const MyTextOptions& options, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyle();
  // Ends the last line with an ellipsis where the text goes on past the line limit (see above).
  void fitLines();
  // The height within the line limit, if there is one.
  int limitedHeight(int height) const;
  MyTextType _type;
  MyTextOptions _options;
  QString _bounded;  // the text as the label holds it before its last line is cut
};

// One line of the user's own data (a value, its line breaks read as spaces) cut with an ellipsis to the
// width it gets; the whole text is its tooltip (escaped, so markup in it shows as typed).
class ElidedDataLabel : public DataLabel {
  Q_OBJECT
 public:
  ElidedDataLabel(const QString& text, MyTextType type, const MyTextOptions& options,
                  QWidget* parent = nullptr);

  QString fullText() const { return _full; }
  void setFullText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  QString _full;
  QString _line;  // the value as one line
};
