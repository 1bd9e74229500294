/*
 * Passes named calls with QVariant data between the two sides of a channel inside one process. A
 * call copies its arguments into a small set of plain types, then queues a delivery on the event
 * loop. The delivery looks up the handler that the opposite side registered under the same channel
 * name, awaits it, and queues the outcome back if the caller waits for one. Handlers live in
 * process-wide tables, so separate MethodChannel objects with equal name and side share one
 * registration.
 */
#include "core/method_channel.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include "core/pending_answer.h"
#include "core/task_attempt.h"

#include <limits>
#include <stdexcept>
#include <utility>

// The text is built from the members, because the parameters have already been moved from; _code
// and _message must therefore be declared before _what.
PlatformException::PlatformException(QString code, QString message)
    : _code(std::move(code)),
      _message(std::move(message)),
      _what((_code + QStringLiteral(": ") + _message).toUtf8()) {}

MissingPluginException::MissingPluginException(const QString& method, const QString& channel)
    : _what(QStringLiteral("No implementation found for method %1 on channel %2")
                .arg(method, channel)
                .toUtf8()) {}

namespace {

// The handlers of every endpoint in the process, by side and channel name; only the UI thread touches them.
QHash<QString, MethodChannel::Handler>& handlers(MethodChannel::Side side) {
  static QHash<QString, MethodChannel::Handler> application;
  static QHash<QString, MethodChannel::Handler> host;
  return side == MethodChannel::Side::Application ? application : host;
}

MethodChannel::Side otherSide(MethodChannel::Side side) {
  return side == MethodChannel::Side::Application ? MethodChannel::Side::Host
                                                  : MethodChannel::Side::Application;
}

using Outcome = Attempt<QVariant>;

template <typename F>
void postToEventLoop(F&& function) {
  // The queued connection defers the function even when the caller is already on the application
  // object's thread, so no handler runs inside the call that posted it.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(function), Qt::QueuedConnection);
}

// Runs one call on the receiving side and posts its outcome back to the caller, if one waits.
// A root task: it lets no exception out.
QCoro::Task<> deliver(QString channel, MethodChannel::Side receiver, QString method, QVariant arguments,
                      std::optional<PendingAnswer<Outcome>> answer) {
  Outcome outcome;
  // A copy of the handler lives in this frame, so a handler replaced meanwhile stays alive until it answers.
  const MethodChannel::Handler handler = handlers(receiver).value(channel);
  // The lookup happens at delivery, so a handler registered after the call was posted but before
  // this turn is still found. An absent name yields an empty handler.
  if (!handler) {
    outcome.error = std::make_exception_ptr(MissingPluginException(method, channel));
  } else {
    try {
      auto call = handler(method, std::move(arguments));
      const QVariant result = co_await call;
      // Copying inside the try block turns a result of an unsupported type into a
      // PlatformException with code "error", like other standard exceptions from the handler.
      outcome.value = MethodChannel::copyValue(result);
    } catch (const PlatformException&) {
      outcome.error = std::current_exception();
    } catch (const MissingPluginException&) {
      outcome.error = std::current_exception();
    } catch (const std::exception& e) {
      outcome.error =
          std::make_exception_ptr(PlatformException(QStringLiteral("error"), QString::fromUtf8(e.what())));
    } catch (...) {
      outcome.error = std::make_exception_ptr(
          PlatformException(QStringLiteral("error"), QStringLiteral("unknown error")));
    }
  }
  // Without a waiting caller the outcome is dropped, errors included.
  if (answer) postToEventLoop([answer = *answer, outcome = std::move(outcome)]() { answer.answer(outcome); });
}

void post(const QString& channel, MethodChannel::Side receiver, const QString& method,
          const QVariant& arguments, std::optional<PendingAnswer<Outcome>> answer) {
  // The lambda owns copies, and deliver takes its parameters by value, because the coroutine may
  // still be suspended after the lambda and the original caller's variables are gone.
  postToEventLoop([channel, receiver, method, arguments, answer = std::move(answer)]() {
    deliver(channel, receiver, method, arguments, answer);
  });
}

}  // namespace

QString MethodChannel::windowChannelName() {
  return QStringLiteral("zenmor/window");
}

MethodChannel::MethodChannel(QString name, Side side) : _name(std::move(name)), _side(side) {}

// Replaces an earlier handler of the same name and side; an empty handler unregisters it.
void MethodChannel::setMethodCallHandler(Handler handler) const {
  if (handler) {
    handlers(_side).insert(_name, std::move(handler));
  } else {
    handlers(_side).remove(_name);
  }
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
  // Copying comes first, so an unsupported argument fails this task before anything is posted.
  const QVariant copied = copyValue(arguments);
  PendingAnswer<Outcome> answer;
  post(_name, otherSide(_side), method, copied, answer);
  Outcome outcome = co_await answer;
  co_return outcome.take();
}

// Not a coroutine: an unsupported argument throws straight to the caller, while later failures go
// unreported.
void MethodChannel::invokeMethodNoReply(const QString& method, const QVariant& arguments) const {
  post(_name, otherSide(_side), method, copyValue(arguments), std::nullopt);
}

// Normalises as it copies: integers become qint64, float becomes double, string lists become
// variant lists and hashes become maps. Containers are copied recursively, so one unsupported item
// at any depth rejects the whole value.
QVariant MethodChannel::copyValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
      return {};
    case QMetaType::Bool:
      return QVariant(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong v = value.toULongLong();
      // 9223372036854775807 still passes; one more would turn negative in the cast below, so it
      // throws.
      if (v > qulonglong(std::numeric_limits<qint64>::max())) {
        throw std::invalid_argument("integer out of the channel's range");
      }
      return QVariant(qint64(v));
    }
    case QMetaType::Float:
    case QMetaType::Double:
      return QVariant(value.toDouble());
    case QMetaType::QString:
      return QVariant(QString(value.toString()));
    case QMetaType::QByteArray:
      return QVariant(QByteArray(value.toByteArray()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      QVariantList list;
      for (const QVariant& item : value.toList()) list.append(copyValue(item));
      return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
      QVariantMap map;
      if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
          map.insert(it.key(), copyValue(it.value()));
      } else {
        const QVariantHash source = value.toHash();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
          map.insert(it.key(), copyValue(it.value()));
      }
      return map;
    }
    default:
      throw std::invalid_argument(std::string("value of type ") +
                                  (value.typeName() ? value.typeName() : "?") +
                                  " cannot be sent over a method channel");
  }
}
