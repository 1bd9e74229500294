#include "widgets/custom_popup_menu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "helpers/theme/app_theme.h"

namespace {
constexpr double kEdge = 8;

// Covers the window behind the menu; a tap on it closes the menu.
class MenuBarrier : public QWidget {
 public:
  MenuBarrier(QWidget* window, std::function<void()> onTap) : QWidget(window), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("popupMenuBarrier"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor color = AppTheme::theme().onSurface;
    color.setAlpha(12);
    QPainter(this).fillRect(rect(), color);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (auto onTap = _onTap) onTap();
  }

 private:
  std::function<void()> _onTap;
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

  // The barrier first, then the menu above it, both above everything else in the window.
  _barrier = new MenuBarrier(_window, [this] { closeMenu(); });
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
  _open = true;
}

void CustomPopupMenu::placeMenu() {
  if (!_window || !_menu) return;
  if (_barrier) _barrier->setGeometry(_window->rect());
  const QSize wanted =
      _content
          ? _content->sizeHint().expandedTo(_content->minimumSizeHint()).expandedTo(_content->minimumSize())
          : QSize(0, 0);
  const QRectF placed = customPopupMenuRect(_buttonRect, _options.offsetX, _options.offsetY, QSizeF(wanted),
                                            QSizeF(_window->size()));
  _menu->setGeometry(placed.toRect());
}

bool CustomPopupMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Resize) placeMenu();
  return QWidget::eventFilter(watched, event);
}

void CustomPopupMenu::closeMenu() {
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
