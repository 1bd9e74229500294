#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// A named method channel between the application library and the host program, both in this
// process. Each side is an endpoint of the channel; either side sets a handler for the calls that
// the other side makes and invokes methods on the other side.
//
// The channel behaves like a message channel between two processes would:
// - arguments and results are copied values: null, booleans, integers (64-bit), doubles, texts,
//   bytes, lists and maps with text keys; anything else is refused when it is sent;
// - a call is delivered through the event loop, never from inside the caller's own code, and its
//   answer comes back through the event loop too;
// - a call that finds no handler on the other side fails with MissingPluginException;
// - a handler fails a call with PlatformException (a code and a message); any other exception
//   becomes a PlatformException with the code "error".

// A call that the other side failed with an error code and a message.
class PlatformException : public std::exception {
 public:
  PlatformException(QString code, QString message);
  const QString& code() const { return _code; }
  const QString& message() const { return _message; }
  const char* what() const noexcept override { return _what.constData(); }

 private:
  QString _code;
  QString _message;
  QByteArray _what;
};

// A call that no handler on the other side answered.
class MissingPluginException : public std::exception {
 public:
  MissingPluginException(const QString& method, const QString& channel);
  const char* what() const noexcept override { return _what.constData(); }

 private:
  QByteArray _what;
};

class MethodChannel {
 public:
  // The one channel between the application library and the host program: "zenmor/window".
  static QString windowChannelName();

  enum class Side { Application, Host };

  // Answers one call: the result (a null QVariant for "nothing"), or throws PlatformException or
  // MissingPluginException. Takes its arguments by value because it runs as a coroutine.
  using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

  MethodChannel(QString name, Side side);

  const QString& name() const { return _name; }
  Side side() const { return _side; }

  // Installs this side's handler, replacing the one before; an empty handler removes it.
  // Endpoints with the same name and side share one handler.
  void setMethodCallHandler(Handler handler) const;

  // Calls a method on the other side and waits for its answer.
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

  // Calls a method on the other side without waiting for an answer: a missing handler or a failure
  // over there goes unnoticed.
  void invokeMethodNoReply(const QString& method, const QVariant& arguments = {}) const;

  // The value as the channel carries it (see above); throws std::invalid_argument for a value that
  // the channel cannot carry.
  static QVariant copyValue(const QVariant& value);

 private:
  QString _name;
  Side _side;
};
