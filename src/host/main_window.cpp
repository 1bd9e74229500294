/*
 * Connects the widget's life cycle to a two-way method channel. awake() has to run once the window
 * exists: it creates the channel, then hands it to the delegate. From then on incoming calls pass
 * through a weakly bound handler into one coroutine, which checks the arguments and passes the
 * work to the sign-in host or the notification delegate. Results return as a QVariant, failures as
 * exceptions. Window events go the other way, or adjust the minimum size.
 */
#include "main_window.h"

#include <QEvent>
#include <QVariantMap>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <limits>

#include "app_delegate.h"
#include "oauth_web_view_host.h"

namespace {

// No conversion is made: a number such as 5 gives an empty string, so a required field of the
// wrong type is refused like a missing one.
QString textOrEmpty(const QVariant& value) {
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// An integer as it is; another number without its fraction; anything else 0.
qint64 integerOrZero(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double: {
      // Truncation is towards zero: 7.9 gives 7 and -2.7 gives -2. The upper test is >= because
      // the largest qint64 rounds up to 2^63 as a double, which the cast could not hold; the
      // lowest, -2^63, is exact and passes.
      const double number = std::trunc(value.toDouble());
      // Beyond what an integer holds there is no id to post.
      if (!std::isfinite(number) || number < double(std::numeric_limits<qint64>::min()) ||
          number >= double(std::numeric_limits<qint64>::max())) {
        return 0;
      }
      return qint64(number);
    }
    default:
      return 0;
  }
}

// The co_return is never reached, but it makes this a coroutine, so the exception travels in the
// task to whoever awaits it instead of leaving the handler directly.
QCoro::Task<QVariant> notImplemented(QString method) {
  throw MissingPluginException(method, MethodChannel::windowChannelName());
  co_return QVariant();
}

}  // namespace

MainWindow::MainWindow(AppDelegate* appDelegate, QWidget* parent)
    : QMainWindow(parent), _oauth(new OAuthWebViewHost(this)), _appDelegate(appDelegate) {}

MainWindow::~MainWindow() {
  // The channel's handler refers to this window only weakly; the handler goes with it.
  if (_windowChannel) _windowChannel->setMethodCallHandler({});
}

void MainWindow::awake() {
  applyMinimumContentSize();
  attachWindowChannel();
  if (_appDelegate) {
    _appDelegate->setWindowChannel(_windowChannel);
    _appDelegate->setMainWindow(this);
    AppDelegate::setShared(_appDelegate);
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The minimum follows the shape: from 1280 x 800 the width stops at 400, but at 400 x 500 the
  // window counts as portrait and may narrow to 300.
  applyMinimumContentSize();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // Other state changes arrive here too, so the old state is compared to report only the step into
  // minimised.
  const bool minimised = isMinimized() && !(change->oldState() & Qt::WindowMinimized);
  if (minimised && _windowChannel) _windowChannel->invokeMethodNoReply(QStringLiteral("iconified"));
}

void MainWindow::applyMinimumContentSize() {
  setMinimumSize(width() >= height() ? minLandscapeSize : minPortraitSize);
}

void MainWindow::attachWindowChannel() {
  _windowChannel.emplace(MethodChannel::windowChannelName(), MethodChannel::Side::Host);
  _windowChannel->setMethodCallHandler(
      [window = QPointer<MainWindow>(this)](QString method, QVariant arguments) {
        if (!window) return notImplemented(std::move(method));
        return window->handleWindowMethod(std::move(method), std::move(arguments));
      });
}

AppDelegate* MainWindow::findDelegate() const {
  // The shared delegate wins; once it is cleared, the window's own is used, which is null after
  // that delegate is destroyed.
  if (AppDelegate* shared = AppDelegate::shared()) return shared;
  return _appDelegate;
}

QCoro::Task<QVariant> MainWindow::handleWindowMethod(QString method, QVariant arguments) {
  if (method == u"openOAuth") {
    if (arguments.typeId() != QMetaType::QVariantMap) {
      throw PlatformException(QStringLiteral("bad_args"), QStringLiteral("openOAuth expects a map"));
    }
    const QVariantMap map = arguments.toMap();
    const QString url = textOrEmpty(map.value(QStringLiteral("url")));
    const QString redirect = textOrEmpty(map.value(QStringLiteral("redirectUri")));
    if (url.isEmpty() || redirect.isEmpty()) {
      throw PlatformException(QStringLiteral("bad_args"), QStringLiteral("url and redirectUri are required"));
    }
    const QVariant titleValue = map.value(QStringLiteral("title"));
    const std::optional<QString> title =
        titleValue.typeId() == QMetaType::QString ? std::optional(titleValue.toString()) : std::nullopt;
    // Checked before open(), which overwrites the pending answer and redirect address of a sign-in
    // still running.
    if (_oauth->isBusy()) {
      throw PlatformException(QStringLiteral("oauth_busy"), QStringLiteral("OAuth window is already open"));
    }
    // The window may be gone when the answer comes; only the answer is used from here on.
    auto signIn = _oauth->open(url, redirect, title, this);
    const std::optional<QString> answer = co_await signIn;
    // A sign-in that ends without an address yields a null value, not an error.
    co_return answer ? QVariant(*answer) : QVariant();
  }

  if (method == u"showNotification") {
    if (arguments.typeId() != QMetaType::QVariantMap) {
      throw PlatformException(QStringLiteral("bad_args"), QStringLiteral("showNotification expects a map"));
    }
    const QVariantMap map = arguments.toMap();
    const qint64 id = integerOrZero(map.value(QStringLiteral("id")));
    const QString title = textOrEmpty(map.value(QStringLiteral("title")));
    const QString body = textOrEmpty(map.value(QStringLiteral("body")));
    const QString payload = textOrEmpty(map.value(QStringLiteral("payload")));
    AppDelegate* delegate = findDelegate();
    if (!delegate) co_return QVariant(false);
    auto posting = delegate->showInboxNotification(id, title, body, payload);
    const bool posted = co_await posting;
    co_return QVariant(posted);
  }

  if (method == u"cancelNotifications") {
    if (AppDelegate* delegate = findDelegate()) delegate->cancelInboxNotifications();
    co_return QVariant();
  }

  throw MissingPluginException(method, MethodChannel::windowChannelName());
}
