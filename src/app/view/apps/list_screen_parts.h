#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <QWidget>

#include "helpers/theme/stroke_icon.h"

class MyText;
class QToolButton;
class QVBoxLayout;

// Pieces shared by the list screens.
namespace list_screen {

// The horizontal page padding for a window of this logical width: 24 from 1200 (the width rounded to a
// multiple of 20, halves away from zero), else 12; -1 for a width that is no number.
int pageGapFor(double logicalWidth);

// A 36 px icon button of a page header or selection toolbar.
QToolButton* iconButton(const QString& objectName, const QString& tooltipKey);

// Enables or disables a toolbar button and draws its glyph in `color` when enabled, else in the text
// colour at alpha 60.
void paintToolbarButton(QToolButton* button, const QByteArray& glyph, const QColor& color, bool enabled);

// The holder the page frame places at its lower right corner: `button` 44 px from the page's right and
// 56 px from its bottom; only the button takes clicks.
QWidget* floatingButtonHolder(QWidget* button);

inline const QColor kGreen(0x4C, 0xAF, 0x50);
inline const QColor kOrange(0xFF, 0x98, 0x00);
inline const QColor kAmber700(0xFF, 0xA0, 0x00);
inline const QColor kRed600(0xE5, 0x39, 0x35);

// The gap between the parts of a list page, and the size of its floating button.
inline constexpr int kPageSpacing = 24;
inline constexpr int kFabSize = 56;

// The frame puts its floating button 16 px from its corner; these insets make the 44 and 56.
inline constexpr int kFloatingRightInset = 28;
inline constexpr int kFloatingBottomInset = 40;

// The space a list page keeps below its table.
inline constexpr int kSpaceBelowTable = 10;

// Where the frame's floating button stands over a list page: its height, how far its holder lifts it
// above the frame's own place at the corner, and whether it keeps clear of the table's whole card. A
// round button may stand in the card's margin below the rows; a button as wide as its label (the
// converter's) covered the card's rounded corner there.
struct FloatingButtonPlace {
  int height = kFabSize;
  int lift = 0;
  bool clearOfCard = false;
};
// The round button at the frame's corner (the users and tariffs lists), and lifted to 56 px from the
// bottom by the holders above (the other lists).
inline constexpr FloatingButtonPlace kButtonAtCorner{kFabSize, 0, false};
inline constexpr FloatingButtonPlace kButtonLifted{kFabSize, kFloatingBottomInset, false};

// The space below a list's table that keeps the frame's floating button under the table's rows and
// its scroll bars (and their corner), 8 px apart: the height the button reaches above the page's lower
// edge, over `pageBottomInset` (the frame's room under the page), less what the table keeps under its
// grid at `tableWidth` (nothing for a button clear of the card); never less than kSpaceBelowTable.
int spaceBelowTable(FloatingButtonPlace place, int pageBottomInset, int tableWidth);

// The space below a list's table, in the column that holds the table (so as wide as the table): as
// high as spaceBelowTable for the frame it is shown in, in either of its arrangements and at every
// width; clicks go through it to the page.
class SpaceBelowTable : public QWidget {
 public:
  explicit SpaceBelowTable(FloatingButtonPlace place, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void follow();

  FloatingButtonPlace _place;
};

// The small bold "<selected> - N" text of a selection toolbar and the row holding it and the buttons.
MyText* selectedCountText(const QString& objectName);
QWidget* selectionRow(const QString& objectName, MyText* count, const QList<QToolButton*>& buttons);
void showSelectedCount(MyText* count, qsizetype selected);

// The frame of the workspace list screens: a page column (header, toolbar, table) inside the
// application's page frame, with the horizontal padding following the window's width, a repaint after
// each theme or language change, and no actions in the top bar.
class ScreenFrame : public QWidget {
  Q_OBJECT
 public:
  int pageGap() const { return _pageGap; }

 protected:
  explicit ScreenFrame(QWidget* parent = nullptr);
  ~ScreenFrame() override;

  // The column the screen fills, top to bottom.
  QVBoxLayout* pageColumn() const { return _column; }
  // Puts the page into the application's frame with the floating button (may be null), standing at
  // `place`, and keeps the space below the table that the button needs (the table is the column's last
  // part); call once, at the end of the screen's constructor.
  void finishFrame(QWidget* floatingButton, FloatingButtonPlace place = kButtonLifted);
  // Repaints what follows the theme and the language.
  virtual void repaintForTheme() = 0;

  void resizeEvent(QResizeEvent* event) override;

 private:
  void recomputeMetrics();

  QWidget* _page = nullptr;
  QVBoxLayout* _column = nullptr;
  int _pageGap = 0;
  int _bottom = kSpaceBelowTable;
  int _themeListener = 0;
};

}  // namespace list_screen
