#include "helpers/services/messages/app_snackbar.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "helpers/utils/bounded_text.h"

namespace {
QLabel* makeLabel(const QString& text, const QString& objectName, qreal pointSize, QFont::Weight weight,
                  QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  // Service texts are shown as they are: markup in them is never interpreted, and their length is bounded.
  label->setTextFormat(Qt::PlainText);
  label->setText(boundedLabelText(text));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}
}  // namespace

AppSnackbar::AppSnackbar(AppMessageStatus status, const QString& title, const QString& text, QWidget* window,
                         int displayMsec)
    : QFrame(window), _status(status), _window(window) {
  setObjectName(QStringLiteral("appSnackbar"));
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(4);
  if (!title.isEmpty())
    layout->addWidget(makeLabel(title, QStringLiteral("appSnackbarTitle"), 16, QFont::ExtraBold, this));
  layout->addWidget(makeLabel(text, QStringLiteral("appSnackbarText"), 14, QFont::Light, this));

  _timer = new QTimer(this);
  _timer->setSingleShot(true);
  // A coarse timer may fire up to 5 % early; the message stays its full time.
  _timer->setTimerType(Qt::PreciseTimer);
  connect(_timer, &QTimer::timeout, this, &AppSnackbar::dismiss);
  _timer->start(displayMsec);

  if (window) window->installEventFilter(this);
  place();
  raise();
  show();
}

QColor AppSnackbar::backgroundFor(AppMessageStatus status) {
  QColor color;
  switch (status) {
    case AppMessageStatus::error:
      color = QColor(0xD3, 0x2F, 0x2F);
      color.setAlphaF(0.92f);
      break;
    case AppMessageStatus::info:
      color = QColor(0x38, 0x8E, 0x3C);
      color.setAlphaF(0.92f);
      break;
    case AppMessageStatus::warn:
      color = QColor(0xFF, 0x8F, 0x00);
      color.setAlphaF(0.95f);
      break;
  }
  return color;
}

void AppSnackbar::dismiss() {
  _timer->stop();
  hide();
  deleteLater();
}

bool AppSnackbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window) {
    if (event->type() == QEvent::Resize) place();
    // A dialog that closes while its message shows hands the message to the window under it: the
    // message outlives the dialog, as "saved" after a form closes.
    // The move waits a turn: a dialog hidden because it is being destroyed (with its window) takes the
    // message with it, and the move is dropped with the message.
    if (event->type() == QEvent::Hide && _window->parentWidget()) {
      const QPointer<QWidget> dialog = _window;
      const QPointer<QWidget> under = _window->parentWidget()->window();
      QTimer::singleShot(0, this, [this, dialog, under] {
        if (dialog && dialog == _window && !dialog->isVisible() && under) moveTo(under);
      });
      return false;
    }
    // A widget put on the window later (a new screen) would otherwise cover the message.
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this) raise();
  }
  return QFrame::eventFilter(watched, event);
}

void AppSnackbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(backgroundColor());
  painter.drawRoundedRect(rect(), 4, 4);
}

// Taking the press makes the release come here too.
void AppSnackbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QFrame::mousePressEvent(event);
}

void AppSnackbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    dismiss();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void AppSnackbar::moveTo(QWidget* window) {
  if (_window) _window->removeEventFilter(this);
  _window = window;
  if (!window) {
    dismiss();
    return;
  }
  setParent(window);
  window->installEventFilter(this);
  place();
  raise();
  show();
}

void AppSnackbar::place() {
  if (!_window) return;
  const int width = qMax(0, _window->width() - 2 * kMargin);
  const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
  setGeometry(kMargin, _window->height() - kMargin - height, width, height);
}
