// The program's road to the sign-in window: the web engine is not in the process at start and comes
// with the first window, through the browser module. This executable, unlike the sign-in window's own
// tests, neither links the engine nor asks for shared OpenGL contexts before the application object.
#include <QFile>
#include <QOpenGLContext>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

#include "core/method_channel.h"
#include "main_window.h"
#include "oauth_web_view_host.h"
#include "support/run_task.h"

namespace {

bool mapped(const QByteArray& library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// A provider whose every page redirects to the callback with a code.
class RedirectingProvider {
 public:
  RedirectingProvider() {
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          _request += socket->readAll();
          if (!_request.contains("\r\n\r\n")) return;
          _request.clear();
          socket->write("HTTP/1.1 302 Found\r\nLocation: " + callback().toUtf8() +
                        "?code=c1&state=s1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
  QString callback() const { return origin() + QStringLiteral("/app/auth/oauth/yandex"); }

 private:
  QTcpServer _server;
  QByteArray _request;
};

TEST(OAuthBrowserOnDemandTest, TheWebEngineComesWithTheFirstSignInWindowAndTheRedirectAnswers) {
  auto window = std::make_unique<MainWindow>();
  window->resize(1000, 800);
  window->awake();
  window->show();
  ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); }));
  EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  EXPECT_FALSE(mapped("libQt6Quick"));
  EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);

  RedirectingProvider provider;
  MethodChannel app{MethodChannel::windowChannelName(), MethodChannel::Side::Application};
  const QVariantMap arguments{{u"url"_qs, provider.origin() + u"/authorize?client_id=zenmor"_qs},
                              {u"redirectUri"_qs, provider.callback()},
                              {u"title"_qs, u"Yandex"_qs}};
  const QVariant answer =
      test::runTask(app.invokeMethod(u"openOAuth"_qs, arguments), std::chrono::seconds(60));
  EXPECT_EQ(answer.toString(), provider.callback() + u"?code=c1&state=s1"_qs);
  EXPECT_TRUE(mapped("libQt6WebEngineCore"));
  EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
  EXPECT_EQ(window->oauth()->window(), nullptr);
  EXPECT_FALSE(window->oauth()->isBusy());

  window.reset();
  test::processEventsFor(std::chrono::milliseconds(50));
}

}  // namespace
