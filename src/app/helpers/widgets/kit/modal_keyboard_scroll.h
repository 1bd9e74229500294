#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

// Keeping the focused field in view, keeping the bottom of a scroll view in place when its viewport
// changes height, and taking the focus from a text field when the user taps an empty spot.

// Scrolls the nearest scroll area around the focused widget so that the widget's top edge meets the
// viewport's top edge, as far as the scroll range allows. Nothing when no widget has the focus or
// the focused widget lies in no scroll area.
void ensureFocusedImeFieldVisible();

// The offset that keeps what was at the viewport's bottom edge there after the viewport changed
// height; nothing when it changed by 0.5 px or less.
std::optional<double> anchoredScrollOffset(double oldOffset, double oldViewportHeight, double viewportHeight,
                                           double maxScrollExtent);
// Re-anchors a scroll area after its viewport changed height.
void keepScrollViewportBottom(QAbstractScrollArea* area, double oldOffset, double oldViewportHeight);

// Takes the keyboard focus from whatever holds it, giving it to `keeper` (which then holds it without
// showing a caret) when one is given.
void dismissKeyboardOnEmptyTap(QWidget* keeper = nullptr);

// Whether a point (global coordinates) lies on the frame of the focused field: the field itself or
// the box around it that draws its outline, label and icons.
bool focusedFieldChromeContains(const QPoint& globalPos);

// Watches the pointer over its area without taking events from the widgets inside: a tap (press and
// release within 18 px, no scrolling between) that does not land on an editable spot takes the focus
// away from the focused text field.
class DismissKeyboardOnEmptyTap : public QWidget {
  Q_OBJECT
 public:
  explicit DismissKeyboardOnEmptyTap(QWidget* child = nullptr, QWidget* parent = nullptr);
  ~DismissKeyboardOnEmptyTap() override;

  void setChild(QWidget* child);
  QWidget* child() const { return _child; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool hitEditable(const QPoint& globalPos) const;

  QPointer<QWidget> _child;
  std::optional<QPointF> _down;
  bool _dragged = false;
};

// The wrapper of every modal body, the shell's content, the sign-in card and the data table.
class PortraitImeScope : public DismissKeyboardOnEmptyTap {
  Q_OBJECT
 public:
  using DismissKeyboardOnEmptyTap::DismissKeyboardOnEmptyTap;
};

// Keeps a scroll area's bottom in place whenever its viewport changes height: the change is noted
// before the area lays out, and the offset re-anchored once the event loop has run.
class PinScrollBottomOnShrink : public QObject {
  Q_OBJECT
 public:
  explicit PinScrollBottomOnShrink(QAbstractScrollArea* area);
  bool isPending() const { return _pending; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QAbstractScrollArea> _area;
  bool _pending = false;
  double _viewportHeight = 0;
  double _offset = 0;
};

// A vertical scroll area whose content is at least as tall as the viewport, wrapped so that a tap on
// an empty spot takes the focus from the text fields, and whose bottom stays in place when the
// window changes height.
class ModalKeyboardScroll : public DismissKeyboardOnEmptyTap {
  Q_OBJECT
 public:
  explicit ModalKeyboardScroll(QWidget* content, QWidget* parent = nullptr);
  QScrollArea* scrollArea() const { return _scroll; }
  // The height the content is given at least: the viewport's height.
  int minHeight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* _scroll;
  QPointer<QWidget> _content;
};

// A column in a vertical scroll area whose bottom stays in place when the viewport shrinks.
class PortraitImeFillScroll : public QScrollArea {
  Q_OBJECT
 public:
  explicit PortraitImeFillScroll(QWidget* column, QWidget* parent = nullptr);
};
