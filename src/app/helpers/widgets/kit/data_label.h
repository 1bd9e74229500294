#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>
#include <cstddef>

#include "helpers/widgets/kit/my_text.h"

// A word-wrapped label of outside text. A layout asks its height for one width several times (its
// minimum and its preferred height, each nested layout again), and each answer of QLabel lays out and
// shapes the whole text: the last widths asked are kept with what they were measured with (the text,
// the font, the margins).
class MeasuredLabel : public QLabel {
  Q_OBJECT
 public:
  explicit MeasuredLabel(const QString& text = {}, QWidget* parent = nullptr) : QLabel(text, parent) {}

  int heightForWidth(int width) const override;

 private:
  struct MeasuredHeight {
    int width = -1;
    int height = 0;
  };
  mutable QString _measuredText;
  mutable QFont _measuredFont;
  mutable QMargins _measuredMargins;
  mutable std::array<MeasuredHeight, 4> _measured{};
  mutable std::size_t _nextMeasured = 0;
};

// A label for the user's own data (names, paths) and other outside text in a text role of the kit; unlike
// MyText it never takes its text for a translation key. It follows the theme. It holds the text as
// boundedLabelText gives it: with a line limit in the options only the start that many lines can show,
// and it asks for no more height than those lines; else a bounded length. Long unbroken runs wrap. A
// long wrapped text asks for the width of eighty average characters (at least one break's piece) and
// the height its layout needs there. A word-wrapped one with a line limit and the ellipsis overflow
// shows the lines it has room for at its width, the last ending with "…" where the text goes on.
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
  // Whether its size hints are taken from the font and one layout (see kEstimatedHintsLength).
  bool estimatesHints() const;
  // The height within the line limit, if there is one.
  int limitedHeight(int height) const;
  MyTextType _type;
  MyTextOptions _options;
  QString _bounded;  // the text as the label holds it before its last line is cut
};

// One line of the user's own data cut with an ellipsis to the width it gets; the whole text is its
// tooltip (escaped, so markup in it shows as typed).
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
};
