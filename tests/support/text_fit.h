#pragma once

// Whether the interface's own texts are shown whole. Every shown widget is painted once more into a
// recording device that keeps each text as drawn (its characters, where it stands, the clip it was
// drawn under), so the check sees what the user sees: a title cut with an ellipsis by a column too
// narrow, a chip's label clipped at both ends by a fixed width, a painted badge, a dialog title.
//
// A text counts as the interface's own when it is one of the shipped texts (translations, messages,
// role names) in any language, placeholders filled in; names, addresses and other data may be cut
// with an ellipsis where the layout says so, and are not reported.
//
//   for (const test::CutText& cut : test::cutInterfaceTexts(window)) ADD_FAILURE() << cut.describe();

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace test {

struct CutText {
  QString widget;              // class, object name and the named widgets around it
  QString text;                // as drawn ("Выберите склад-постав…")
  QString how;                 // "elided" or "clipped"
  QRectF drawn;                // where the whole text lies, in the widget
  QRectF shown;                // the part of it left visible
  std::optional<QRectF> clip;  // the clip the widget drew it under

  std::string describe() const;
};

// The shipped texts that are cut where `root` and its shown descendants (dialogs included) draw them.
std::vector<CutText> cutInterfaceTexts(QWidget* root);

// A text as a widget paints it (its runs of one line joined), and where it stands in the widget.
struct PaintedText {
  QString text;
  QRectF rect;
};
// The texts the widget paints itself (its children not included), in the order painted: what a user
// reads of a view's cells, say, which a delegate draws.
std::vector<PaintedText> paintedTexts(QWidget* widget);

// Every shipped text as it is stored (translations in each language, messages, events, role names),
// placeholders unfilled.
QStringList interfaceTexts();

// Whether the text is one of the shipped texts of the interface (any language, placeholders filled).
bool isInterfaceText(const QString& text);
// Whether an ellipsis-cut text ("Заблокиро…") is the start of one of them.
bool isCutInterfaceText(const QString& elided);

}  // namespace test
