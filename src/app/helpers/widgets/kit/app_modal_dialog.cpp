#include "helpers/widgets/kit/app_modal_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace {
// Black at 54 %, the usual dim of a modal barrier.
const QColor kDefaultBarrier(0, 0, 0, 138);

// Reports once that a dialog has closed or is gone, a turn of the event loop later, with the result it
// closed with.
class DialogCloseWatcher : public QObject {
  Q_OBJECT
 public:
  explicit DialogCloseWatcher(AppModalDialog* dialog) : _dialog(dialog) {
    connect(dialog, &QDialog::finished, this, [this] {
      if (_dialog) _result = _dialog->resultValue();
      report();
    });
    connect(dialog, &QObject::destroyed, this, &DialogCloseWatcher::report);
  }
  std::any result() const { return _result; }
  AppModalDialog* dialog() const { return _dialog; }

 signals:
  void closed();

 private:
  void report() {
    if (_reported) return;
    _reported = true;
    QTimer::singleShot(0, this, &DialogCloseWatcher::closed);
  }

  QPointer<AppModalDialog> _dialog;
  std::any _result;
  bool _reported = false;
};
}  // namespace

AppModalDialog::AppModalDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      _host(parent ? parent->window() : nullptr),
      _barrierColor(kDefaultBarrier) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (_host) _host->installEventFilter(this);
  followHost();
}

AppModalDialog::~AppModalDialog() {
  if (_host) _host->removeEventFilter(this);
}

void AppModalDialog::setContent(QWidget* content) {
  if (_content) {
    layout()->removeWidget(_content);
    _content->deleteLater();
  }
  _content = content;
  if (_content) layout()->addWidget(_content);
}

void AppModalDialog::setBarrierColor(const QColor& color) {
  _barrierColor = color;
  update();
}

void AppModalDialog::followHost() {
  if (_host) {
    setGeometry(_host->geometry());
    if (isVisible()) pictureHost();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(screen->availableGeometry());
  }
}

void AppModalDialog::showEvent(QShowEvent* event) {
  followHost();
  pictureHost();
  QDialog::showEvent(event);
}

void AppModalDialog::done(int result) {
  // Asked before hiding: once hidden, the dialog is no longer the active window. A display without a
  // window manager gives the activation back to no window, and a window manager that activates a window
  // on a click may take the click for it: the click on the language flag after Escape did nothing. The
  // activation goes to the dialog still open beneath, else to the window; a dialog that closes while
  // the user is elsewhere leaves it where it is.
  const bool wasActive = isActiveWindow();
  QDialog::done(result);
  if (!wasActive) return;
  QWidget* next = QApplication::activeModalWidget();
  if (!next && _host && _host->isVisible()) next = _host;
  if (next) next->activateWindow();
}

bool AppModalDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _host) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) followHost();
    // A message on the window whose time ran out goes from the window; the picture the barrier dims
    // would otherwise keep it for as long as the dialog stays open.
    if (event->type() == QEvent::ChildRemoved && isVisible()) pictureHostLater();
  }
  return QDialog::eventFilter(watched, event);
}

// Once per turn of the event loop, however many children went.
void AppModalDialog::pictureHostLater() {
  if (_picturePending) return;
  _picturePending = true;
  QTimer::singleShot(0, this, [this] {
    _picturePending = false;
    if (isVisible()) pictureHost();
  });
}

// A translucent window shows what lies under it only where a compositing manager blends it; without
// one it is black. The barrier therefore draws the host window itself and dims that.
void AppModalDialog::pictureHost() {
  if (!_host || !_host->isVisible()) {
    _hostPicture = QPixmap();
    return;
  }
  _hostPicture = _host->grab();
  update();
}

void AppModalDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_hostPicture.isNull()) painter.drawPixmap(0, 0, _hostPicture);
  painter.fillRect(rect(), _barrierColor);
}

void AppModalDialog::mousePressEvent(QMouseEvent* event) {
  // Presses that no content widget took landed on the barrier.
  _barrierPressed = event->button() == Qt::LeftButton;
  event->accept();
}

void AppModalDialog::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = _barrierPressed && event->button() == Qt::LeftButton;
  _barrierPressed = false;
  event->accept();
  if (tap && _barrierDismissible) reject();
}

namespace {
constexpr char kKeptClearOfMessages[] = "zenmorKeptClearOfMessages";
}

void keepClearOfMessages(QWidget* part) {
  part->setProperty(kKeptClearOfMessages, true);
}

bool keptClearOfMessages(const QWidget* part) {
  return part->property(kKeptClearOfMessages).toBool();
}

QCoro::Task<std::any> runModalDialog(AppModalDialog* dialog) {
  auto watcher = std::make_unique<DialogCloseWatcher>(dialog);
  dialog->open();
  co_await qCoro(watcher.get(), &DialogCloseWatcher::closed);
  if (AppModalDialog* still = watcher->dialog()) still->deleteLater();
  co_return watcher->result();
}

#include "app_modal_dialog.moc"
