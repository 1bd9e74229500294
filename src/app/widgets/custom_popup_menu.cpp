#include "widgets/custom_popup_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "helpers/theme/app_theme.h"

namespace {
constexpr double kEdge = 8;

// Covers the window behind the menu. A press on it closes the menu and, unless the menu says it was
// meant for the menu itself, goes on to what lies under the pointer: a click outside an open menu
// still does what it was aimed at.
class MenuBarrier : public QWidget {
 public:
  // Closes the menu; answers whether the press goes on to the window.
  using OnPress = std::function<bool(const QPoint& windowPos)>;

  MenuBarrier(QWidget* window, OnPress onPress) : QWidget(window), _onPress(std::move(onPress)) {
    setObjectName(QStringLiteral("popupMenuBarrier"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor color = AppTheme::theme().onSurface;
    color.setAlpha(12);
    QPainter(this).fillRect(rect(), color);
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    const QPoint at = event->position().toPoint();
    const QPointer<QWidget> window = parentWidget();
    hide();
    const bool passOn = _onPress ? _onPress(at) : false;
    if (!passOn || !window) return;
    QWidget* target = window->childAt(at);
    _target = target ? target : window.data();
    forward(event, QEvent::MouseButtonPress);
  }
  // The release of a press that went on follows it (the press made this barrier its receiver).
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    forward(event, QEvent::MouseButtonRelease);
    _target = nullptr;
  }

 private:
  void forward(QMouseEvent* event, QEvent::Type type) {
    if (!_target) return;
    const QPointF local = _target->mapFromGlobal(event->globalPosition());
    QMouseEvent passed(type, local, event->scenePosition(), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(_target, &passed);
  }

  OnPress _onPress;
  QPointer<QWidget> _target;
};

// The panel holding the menu's content; presses on it stay on it.
class MenuPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};
}  // namespace

PopupMenuGeometry customPopupMenuGeometry(const QRectF& button, double offsetX, double offsetY,
                                          const QSizeF& window, const QMarginsF& windowPadding) {
  const double W = window.width();
  const double H = window.height();
  const double desiredTop = button.top() + button.height() + offsetY;
  const double desiredLeft = button.left() + offsetX;
  const double top = std::max(desiredTop, windowPadding.top() + kEdge);
  const double left = std::clamp(desiredLeft, kEdge, std::max(kEdge, W - kEdge));
  const double maxWidth = std::clamp(W - left - kEdge, 0.0, std::max(0.0, W));
  const double maxHeight = std::clamp(H - top - (windowPadding.bottom() + kEdge), 0.0, std::max(0.0, H));
  return {{left, top}, {maxWidth, maxHeight}};
}

QRectF customPopupMenuRect(const QRectF& button, double offsetX, double offsetY, const QSizeF& content,
                           const QSizeF& window, const QMarginsF& windowPadding) {
  const PopupMenuGeometry g = customPopupMenuGeometry(button, offsetX, offsetY, window, windowPadding);
  const double W = window.width();
  const double width = std::clamp(content.width(), 0.0, std::max(0.0, W - 2 * kEdge));
  const double left = std::max(kEdge, std::min(g.topLeft.x(), W - kEdge - width));
  const double height = std::clamp(content.height(), 0.0, g.maxSize.height());
  return {left, g.topLeft.y(), width, height};
}

CustomPopupMenu::CustomPopupMenu(QWidget* child, Builder builder, const CustomPopupMenuOptions& options,
                                 QWidget* parent)
    : QWidget(parent), _child(child), _builder(std::move(builder)), _options(options) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (_child) {
    // The whole button takes the tap, also its transparent parts.
    _child->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_child);
  }
  setCursor(Qt::PointingHandCursor);
  if (_options.closeRegistration) {
    QPointer<CustomPopupMenu> self(this);
    _options.closeRegistration([self] {
      if (self) self->closeMenu();
    });
  }
}

CustomPopupMenu::~CustomPopupMenu() {
  closeMenu();
}

void CustomPopupMenu::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void CustomPopupMenu::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap =
      _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  event->accept();
  if (!tap) return;
  if (_open) {
    closeMenu();
    if (auto onChange = _options.onChange) onChange(false);
  } else {
    openMenu();
    if (_open) {
      if (auto onChange = _options.onChange) onChange(true);
    }
  }
}

void CustomPopupMenu::openMenu() {
  if (_open || !isVisible() || !window() || !window()->isVisible()) return;
  _window = window();
  _buttonRect = QRectF(mapTo(_window, QPoint(0, 0)), size());

  // The barrier first, then the menu above it, both above everything else in the window. A press on
  // the menu's own button only closes the menu, as a tap on the button does.
  _barrier = new MenuBarrier(_window, [this](const QPoint& windowPos) {
    const bool onButton = _buttonRect.contains(QPointF(windowPos));
    closeMenu();
    return !onButton;
  });
  _barrier->setGeometry(_window->rect());
  _barrier->show();
  _barrier->raise();

  _menu = new MenuPanel(_window);
  _menu->setObjectName(QStringLiteral("popupMenuPanel"));
  auto* layout = new QVBoxLayout(_menu);
  layout->setContentsMargins(0, 0, 0, 0);
  _content = _builder ? _builder(_menu) : nullptr;
  if (_content) layout->addWidget(_content, 0, Qt::AlignTop | Qt::AlignLeft);
  placeMenu();
  _menu->show();
  _menu->raise();

  _window->installEventFilter(this);
  // Escape closes the menu wherever the keyboard focus is in its window.
  qApp->installEventFilter(this);
  _open = true;
}

void CustomPopupMenu::placeMenu() {
  if (!_window || !_menu) return;
  if (_barrier) _barrier->setGeometry(_window->rect());
  // Within the content's own bounds: a panel of a fixed width keeps it, whatever its parts ask for.
  const QSize wanted = _content ? _content->sizeHint()
                                      .expandedTo(_content->minimumSizeHint())
                                      .boundedTo(_content->maximumSize())
                                      .expandedTo(_content->minimumSize())
                                : QSize(0, 0);
  const QRectF placed = customPopupMenuRect(_buttonRect, _options.offsetX, _options.offsetY, QSizeF(wanted),
                                            QSizeF(_window->size()));
  _menu->setGeometry(placed.toRect());
}

bool CustomPopupMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Resize) placeMenu();
  if (_open && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == _window) {
    closeMenu();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CustomPopupMenu::closeMenu() {
  if (qApp) qApp->removeEventFilter(this);
  if (_window) _window->removeEventFilter(this);
  if (_menu) {
    _menu->hide();
    _menu->deleteLater();
  }
  if (_barrier) {
    _barrier->hide();
    _barrier->deleteLater();
  }
  _menu = nullptr;
  _barrier = nullptr;
  _content = nullptr;
  _open = false;
}
