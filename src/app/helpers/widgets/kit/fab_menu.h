#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// One entry of an expanding add button: a label chip and a small round button beside it. While the
// menu opens, the entry fades in, grows from its bottom-right corner and slides up from
// (1 − v) × position × 40 px below its place, where v is the menu's animation value taken through
// the entry's interval with an ease-out curve.
struct FabMenuEntry {
  QString name;      // object name of the entry, for tests
  QString labelKey;  // translation key of the chip's text
  QByteArray glyph;  // outline glyph of the small button (see strokeIcon)
  double from = 0;   // the interval of the menu's animation that drives the entry
  double to = 1;
  int position = 1;  // how far below its place the entry starts, in steps of 40 px
  std::function<void()> action;
};

// The look of the chips and small buttons.
struct FabMenuStyle {
  int columnWidth = 220;
  double chipElevation = 2;
  int chipRadius = 8;
  QMargins chipPadding{12, 6, 12, 6};
  bool chipSmallText = true;  // small body text, else body text
  int miniIconSize = 18;
  int rowGapBelow = 12;  // space below each entry row
  // Space around the main button, so that it keeps its distance from the frame's corner.
  QMargins outerMargins{};
};

// The round main button of the menu: a plus sign turned by `turn` radians (a cross at about 0.75).
class FabMainButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kDiameter = 56;
  explicit FabMainButton(QWidget* parent = nullptr);
  void setTurn(double radians);
  double turn() const { return _turn; }
  QSize sizeHint() const override { return {kDiameter, kDiameter}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _turn = 0;
};

// A floating add button that opens a column of entries above itself, right-aligned. The main button
// toggles the menu (a 250 ms animation forward or back) and is disabled while the owner says it is
// submitting. Pressing an entry of the open menu closes it and runs the entry's action once the
// closing animation has finished. While closed, the entries are invisible and clicks there reach the
// widgets below.
class FabMenu : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 250;
  static constexpr int kMiniDiameter = 40;
  static constexpr double kTurn = 0.75;

  FabMenu(QList<FabMenuEntry> entries, FabMenuStyle style = {}, QWidget* parent = nullptr);
  ~FabMenu() override;

  FabMainButton* mainButton() const { return _main; }
  bool isOpen() const { return _open; }
  // The animation value, 0 closed to 1 open.
  double value() const { return _value; }
  // The animation value of one entry (its interval, eased).
  double entryValue(int index) const;
  const QList<FabMenuEntry>& entries() const { return _entries; }
  // Where entry `index` is drawn when fully open (chip and small button), in this widget.
  QRect entryRect(int index) const;

  void setSubmitting(bool submitting);
  void toggle();
  // Presses entry `index`: with the menu open it closes it and runs the action after the closing
  // animation; with the menu closed the action runs at once.
  void pressEntry(int index);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setValue(double value);
  void runAnimation(bool forward);
  void updateMask();
  int rowHeight() const;
  QFont chipFont() const;

  QList<FabMenuEntry> _entries;
  FabMenuStyle _style;
  FabMainButton* _main;
  QVariantAnimation* _animation;
  bool _open = false;
  bool _submitting = false;
  double _value = 0;
  std::function<void()> _afterClose;
};
