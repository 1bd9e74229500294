/*
 * Wraps a button so that a left click on its area opens or closes a pop-up panel. Content is built
 * anew by the builder at each opening, and the panel deletes itself on closing.
 */
#include "view/layouts/shell_popup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

ShellPopupButton::ShellPopupButton(QWidget* button, Builder builder, QPoint offset, QWidget* parent)
    : QFrame(parent), _button(button), _builder(std::move(builder)), _offset(offset) {
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(button);
  // The whole area toggles the menu, transparent parts included.
  button->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The panel belongs to the window, not to this widget, so it would outlive the button if it
// weren't closed here.
ShellPopupButton::~ShellPopupButton() { close(); }

void ShellPopupButton::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (isOpen()) {
    close();
    if (onChange) onChange(false);
  } else {
    open();
    if (onChange) onChange(true);
  }
}

void ShellPopupButton::open() {
  if (isOpen() || !isVisible()) return;
  auto* panel = new QFrame(window(), Qt::Popup | Qt::FramelessWindowHint);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setAttribute(Qt::WA_TranslucentBackground);
  panel->setObjectName(QStringLiteral("shellPopupPanel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  if (QWidget* content = _builder ? _builder() : nullptr) column->addWidget(content);
  // Must come before the position is worked out, which uses the panel's width.
  panel->adjustSize();
  // Below the button, shifted by the offset, kept 8 pixels inside the window.
  const QRect area = window()->geometry();
  QPoint at = mapToGlobal(QPoint(0, height())) + _offset;
  // With a window from x 100 to 899 and a panel 300 wide, x stays between 108 and 591. The inner
  // max keeps the upper bound from falling below the lower one, which std::clamp doesn't allow; a
  // panel too wide for the window starts at the left margin.
  at.setX(std::clamp(at.x(), area.left() + 8, std::max(area.left() + 8, area.right() - 8 - panel->width())));
  at.setY(std::max(at.y(), area.top() + 8));
  panel->move(at);
  _panel = panel;
  panel->show();
}

void ShellPopupButton::close() {
  if (_panel) _panel->close();
  _panel = nullptr;
}
