#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

enum class CustomPopupMenuPlacement { bottom };

// Where a menu opens below its button: the content's top-left corner and the largest size it may take.
struct PopupMenuGeometry {
  QPointF topLeft;
  QSizeF maxSize;
};

// The menu's top is the button's bottom + offsetY but at least 8 below the window's top inset; its left
// is the button's left + offsetX, kept 8 from both window edges; the content fits between there and 8
// from the right and bottom edges (inside the bottom inset).
PopupMenuGeometry customPopupMenuGeometry(const QRectF& button, double offsetX, double offsetY,
                                          const QSizeF& window, const QMarginsF& windowPadding = {});

// The menu's rect for content of the given size: placed as above, but moved left as far as needed to
// keep the whole content inside the window's 8-pixel edges; narrowed only when the window itself is
// narrower than the content, and cut at the bottom edge.
QRectF customPopupMenuRect(const QRectF& button, double offsetX, double offsetY, const QSizeF& content,
                           const QSizeF& window, const QMarginsF& windowPadding = {});

struct CustomPopupMenuOptions {
  // Called with true after the button opened the menu, with false after the button closed it.
  std::function<void(bool)> onChange;
  CustomPopupMenuPlacement placement = CustomPopupMenuPlacement::bottom;
  double offsetX = 0;
  double offsetY = 0;
  // Called once, at construction, with a function that closes the menu (safe to call at any time).
  std::function<void(std::function<void()>)> closeRegistration;
};

// A button that opens a panel over the window, below the button, with a dimmed barrier behind it.
// A press on the barrier closes the menu and goes on to what lies under it (a press on the button
// itself only closes); so do Escape, the registered close function and the button's removal.
class CustomPopupMenu : public QWidget {
  Q_OBJECT
 public:
  // Makes the menu's content under the given parent.
  using Builder = std::function<QWidget*(QWidget* parent)>;

  CustomPopupMenu(QWidget* child, Builder builder, const CustomPopupMenuOptions& options = {},
                  QWidget* parent = nullptr);
  ~CustomPopupMenu() override;

  void openMenu();
  void closeMenu();
  bool isOpen() const { return _open; }

  QWidget* child() const { return _child; }
  // The overlay parts while open: the barrier over the window and the panel holding the content.
  QWidget* barrier() const { return _barrier; }
  QWidget* menu() const { return _menu; }
  QWidget* content() const { return _content; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeMenu();

  QWidget* _child;
  Builder _builder;
  CustomPopupMenuOptions _options;
  bool _open = false;
  bool _pressed = false;
  QRectF _buttonRect;  // in window coordinates, taken when the menu opens
  QPointer<QWidget> _window;
  QPointer<QWidget> _barrier;
  QPointer<QWidget> _menu;
  QPointer<QWidget> _content;
};
