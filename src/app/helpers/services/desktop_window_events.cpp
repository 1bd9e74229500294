/*
 * Carries calls both ways over the window channel. The host's calls enter through one handler,
 * which picks the callback by method name. The application's calls pack their arguments into a
 * map, await the host's answer and check its type before using it. The receiver of notification
 * taps is kept apart from the handler, so it can be set before or after binding and stays set
 * after an unbind.
 */
#include "helpers/services/desktop_window_events.h"

#include <QVariantMap>

#include "core/dev_log.h"
#include "core/method_channel.h"

namespace {

// Bind and unbind each make their own channel object, so the code relies on the handler belonging
// to the channel's name and side, not to this object.
MethodChannel windowChannel() {
  return MethodChannel(MethodChannel::windowChannelName(), MethodChannel::Side::Application);
}

// Returned by reference so that the setter assigns to the same function object that the handler
// calls.
std::function<void(const QString&)>& tapReceiver() {
  static std::function<void(const QString&)> receiver;
  return receiver;
}

// The callback comes by value: the coroutine runs its own copy, even when the callback binds again
// and so replaces the handler that held the original.
QCoro::Task<QVariant> handleHostCall(std::function<void()> onIconified, QString method, QVariant arguments) {
  if (method == u"iconified") {
    if (onIconified) onIconified();
  } else if (method == u"notificationTapped") {
    // A payload that is not a string counts as empty and is dropped.
    const QString payload = arguments.typeId() == QMetaType::QString ? arguments.toString() : QString();
    if (!payload.isEmpty() && tapReceiver()) tapReceiver()(payload);
  }
  // An unknown method and a dropped tap get the same empty answer as a handled call.
  co_return QVariant();
}

QVariantMap notificationArguments(qint64 id, const QString& title, const QString& body,
                                  const QString& payload) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("title"), title},
          {QStringLiteral("body"), body},
          {QStringLiteral("payload"), payload}};
}

QVariantMap oauthArguments(const QString& url, const QString& redirectUri, const QString& title) {
  return {{QStringLiteral("url"), url},
          {QStringLiteral("redirectUri"), redirectUri},
          {QStringLiteral("title"), title}};
}

}  // namespace

void bindDesktopWindowEvents(std::function<void()> onIconified) {
  windowChannel().setMethodCallHandler(
      [onIconified = std::move(onIconified)](QString method, QVariant arguments) {
        return handleHostCall(onIconified, std::move(method), std::move(arguments));
      });
}

void unbindDesktopWindowEvents() {
  windowChannel().setMethodCallHandler({});
}

void setDesktopNotificationTapReceiver(std::function<void(const QString& payload)> receiver) {
  tapReceiver() = std::move(receiver);
}

QCoro::Task<bool> showNativeDesktopOsNotification(qint64 id, QString title, QString body, QString payload) {
  bool shown = false;
  try {
    auto call = windowChannel().invokeMethod(QStringLiteral("showNotification"),
                                             notificationArguments(id, title, body, payload));
    const QVariant answer = co_await call;
    // The type is tested first because QVariant would also convert a 1 or the text "true" to true;
    // only a real boolean counts as posted.
    shown = answer.typeId() == QMetaType::Bool && answer.toBool();
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "showNativeDesktopOsNotification failed: " + QString::fromUtf8(e.what());
  } catch (...) {
    qCWarning(lcApp).noquote() << "showNativeDesktopOsNotification failed: unknown error";
  }
  co_return shown;
}

QCoro::Task<> cancelLinuxOsNotifications() {
  try {
    auto call = windowChannel().invokeMethod(QStringLiteral("cancelNotifications"));
    co_await call;
  } catch (...) {
    // The host removes what it can; there is nothing to do about a failure here.
  }
}

QCoro::Task<std::optional<QString>> openNativeOAuthBrowser(QString url, QString redirectUri, QString title) {
  auto call =
      windowChannel().invokeMethod(QStringLiteral("openOAuth"), oauthArguments(url, redirectUri, title));
  const QVariant answer = co_await call;
  // Any answer that is not text means no callback; an empty string is passed on as it is, and the
  // caller has to deal with it.
  if (answer.typeId() != QMetaType::QString) co_return std::nullopt;
  co_return answer.toString();
}
