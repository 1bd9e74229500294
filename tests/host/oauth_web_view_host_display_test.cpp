// The sign-in window with the real web engine, against a small web server on the loopback interface.
#include "oauth_web_view_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/method_channel.h"
#include "main_window.h"
#include "support/run_task.h"

namespace {

// The web engine shares its GPU contexts with the widgets; this must be set before the application
// object exists.
const bool kSharedContexts = [] {
  // Runs during static initialisation, before `main`, which is what puts it ahead of the
  // application object. The returned value exists only to give the constant an initialiser.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  return true;
}();

const QString kCallbackPath = QStringLiteral("/app/auth/oauth/yandex");

// An OAuth provider's pages, one response per path; it remembers what it was asked.
class ProviderServer {
 public:
  // What is kept of one request. Tests read it to prove that an address was never fetched or that
  // no cookie came along.
  struct Request {
    QByteArray path;  // with the query
    QByteArray cookie;
  };

  ProviderServer() {
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The number is
    // known only after this call, which is why `origin` reads it from the server.
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
      // One signal may stand for several waiting connections, so the queue is drained. The socket
      // is the context object of its own handlers, which therefore end with it.
      while (QTcpSocket* socket = _server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
  QString callback() const { return origin() + kCallbackPath; }

  // Answers `path` (without its query) with a page, or with a redirect when `location` is given.
  void page(const QByteArray& path, const QByteArray& html) { _routes[path] = {html, {}, {}}; }
  // `setCookie` is the bare header value; when empty, no such header is sent. A later `page` or
  // `redirect` for the same path replaces the earlier route.
  void redirect(const QByteArray& path, const QString& location, const QByteArray& setCookie = {}) {
    _routes[path] = {{}, location.toUtf8(), setCookie};
  }

  QList<Request> requests;

  // Compares by prefix so that a query does not matter: `/other` also finds `/other?x=1`, but
  // equally `/otherwise`.
  bool wasAsked(const QString& path) const {
    for (const Request& r : requests) {
      if (r.path.startsWith(path.toUtf8())) return true;
    }
    return false;
  }

 private:
  struct Route {
    QByteArray html;
    QByteArray location;
    QByteArray setCookie;
  };

  // Called each time bytes arrive. A request may come in pieces, so they gather per socket until
  // the blank line that ends the headers; only then is one response written and the connection
  // closed. A request body is not read.
  void serve(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // `buffer` refers into this hash and must not be used after the removal. `lines` holds its own
    // copies and stays valid.
    _buffers.remove(socket);
    // For `GET /login?x=1 HTTP/1.1` the second word is the path with its query. `value` gives an
    // empty array when a word is missing, where indexing would be out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request{first.value(1), {}};
    for (const QByteArray& line : lines) {
      // Header names are case-insensitive, so only a lowered copy is compared; the value is taken
      // from the original line to keep its case. 7 is the length of `cookie:`.
      if (line.toLower().startsWith("cookie:")) request.cookie = line.mid(7).trimmed();
    }
    requests.append(request);

    // Routes are keyed without the query, so `/authorize?client_id=x` is looked up as
    // `/authorize`, while the recorded request keeps the full path.
    const QByteArray path =
        request.path.left(request.path.indexOf('?') < 0 ? request.path.size() : request.path.indexOf('?'));
    QByteArray response;
    const auto route = _routes.find(path);
    if (route == _routes.end()) {
      response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
    } else if (!route->second.location.isEmpty()) {
      response = "HTTP/1.1 302 Found\r\nLocation: " + route->second.location + "\r\nContent-Length: 0\r\n";
      if (!route->second.setCookie.isEmpty()) response += "Set-Cookie: " + route->second.setCookie + "\r\n";
    } else {
      response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(route->second.html.size()) + "\r\n";
    }
    response += "Connection: close\r\n\r\n";
    // A redirect route has empty `html`, so this adds nothing there and agrees with its zero
    // content length.
    if (route != _routes.end()) response += route->second.html;
    socket->write(response);
    // Closes only after the pending response bytes are written; an abort here could cut the page
    // short.
    socket->disconnectFromHost();
  }

  QTcpServer _server;
  // Keyed by path without query.
  std::map<QByteArray, Route> _routes;
  // Unfinished requests by connection, since the engine may open several at once and their bytes
  // must not mix.
  QHash<QTcpSocket*, QByteArray> _buffers;
};

// The script is inserted as it stands, so it must not contain a closing script tag.
QByteArray scriptPage(const QString& script) {
  return "<!doctype html><html><body><p>provider</p><script>" + script.toUtf8() + "</script></body></html>";
}

class OAuthWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kSharedContexts);
    // The title matters: `showsPage` waits for a non-empty one along with the path.
    server.page("/landing",
                "<!doctype html><html><head><title>landing</title></head><body>landing</body></html>");
    window = std::make_unique<MainWindow>();
    window->resize(1000, 800);
    window->awake();
    window->show();
  }

  void TearDown() override {
    // The window goes while the event loop can still run, so that deletions queued by it are
    // carried out before the next test.
    window.reset();
    // Pages and profiles go on the next turns of the event loop.
    test::processEventsFor(std::chrono::milliseconds(50));
  }

  // Returns the running task without waiting, so a test can inspect the window while the sign-in
  // is open. An invalid `title` leaves the key out, whereas an empty text is sent as an empty
  // title.
  QCoro::Task<QVariant> openOAuth(const QString& url, const QString& redirect, const QVariant& title = {}) {
    QVariantMap arguments{{u"url"_qs, url}, {u"redirectUri"_qs, redirect}};
    if (title.isValid()) arguments.insert(u"title"_qs, title);
    return app.invokeMethod(u"openOAuth"_qs, arguments);
  }

  // Waits until the sign-in window shows the page at `path`.
  bool showsPage(const QString& path) {
    return test::waitUntil(
        [&] {
          // Null until the sign-in window exists, so the view is fetched anew on each try; a
          // pointer kept from before could also be stale after a close.
          QWebEngineView* view = window->oauth()->webView();
          return view && view->url().path() == path && !view->title().isEmpty();
        },
        std::chrono::seconds(30));
  }

  ProviderServer server;
  MethodChannel app{MethodChannel::windowChannelName(), MethodChannel::Side::Application};
  std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(OAuthWindowTest, AServerRedirectToTheCallbackIsAnsweredWithTheFullAddress) {
  server.redirect("/authorize", server.callback() + u"?code=302code&state=s1"_qs);
  const QVariant answer = test::runTask(
      openOAuth(server.origin() + u"/authorize?client_id=zenmor"_qs, server.callback(), u"Yandex"_qs),
      std::chrono::seconds(60));
  // The answer carries the query that the comparison ignores, since the application needs the code
  // and state from it.
  EXPECT_EQ(answer.toString(), server.callback() + u"?code=302code&state=s1"_qs);
  // The navigation to the callback was stopped: the code never left the window.
  EXPECT_FALSE(server.wasAsked(kCallbackPath));
  EXPECT_EQ(window->oauth()->window(), nullptr);
  EXPECT_FALSE(window->oauth()->isBusy());
}

TEST_F(OAuthWindowTest, APageNavigationMatchesRegardlessOfCaseAndTrailingSlashes) {
  const QString target = server.callback() + u"?code=abc&state=xyz#frag"_qs;
  // The short delay lets the page load first, so the callback is reached by a navigation from the
  // page and not by a server redirect.
  server.page("/login", scriptPage(u"setTimeout(() => { location.href = '%1'; }, 50);"_qs.arg(target)));
  // Upper-case host and mixed-case path with two slashes at the end, against a lower-case target.
  // The answer must be the address as navigated, not the normalised form used for matching.
  const QString redirect = server.origin().toUpper() + u"/APP/Auth/OAuth/Yandex//"_qs;
  const QVariant answer =
      test::runTask(openOAuth(server.origin() + u"/login"_qs, redirect), std::chrono::seconds(60));
  EXPECT_EQ(answer.toString(), target);
  EXPECT_FALSE(server.wasAsked(kCallbackPath));
}

TEST_F(OAuthWindowTest, AStartAddressThatIsTheRedirectEndsAtOnce) {
  // The start address equals the redirect once its query is cut, so it is answered as it stands
  // and never requested from the server.
  const QString start = server.callback() + u"?code=direct"_qs;
  EXPECT_EQ(test::runTask(openOAuth(start, server.callback()), std::chrono::seconds(60)).toString(), start);
  EXPECT_FALSE(server.wasAsked(kCallbackPath));
}

TEST_F(OAuthWindowTest, OneSignInAtATimeAndClosingTheWindowAnswersNothing) {
  // The task is held unfinished while the window is examined. The empty title passed here is what
  // makes the window fall back to the display name.
  auto first = openOAuth(server.origin() + u"/landing"_qs, server.callback(), u""_qs);
  ASSERT_TRUE(showsPage(u"/landing"_qs));
  // A guarded pointer, because the window is deleted some time after closing; it turns null then,
  // which is waited for below.
  QPointer<QWidget> signInWindow = window->oauth()->window();
  ASSERT_TRUE(signInWindow);
  EXPECT_EQ(signInWindow->windowTitle(), QStringLiteral("Зенмор"));
  EXPECT_EQ(signInWindow->size(), QSize(520, 740));
  EXPECT_TRUE(signInWindow->isVisible());
  EXPECT_EQ(signInWindow->parentWidget(), window.get());
  // An off-the-record profile keeps cookies and cache in memory only, so nothing of the sign-in is
  // written to disk.
  EXPECT_TRUE(window->oauth()->webView()->page()->profile()->isOffTheRecord());

  try {
    test::runTask(openOAuth(server.origin() + u"/other"_qs, server.callback(), u"Second"_qs));
    ADD_FAILURE() << "the second sign-in was not refused";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), QStringLiteral("oauth_busy"));
    EXPECT_EQ(e.message(), QStringLiteral("OAuth window is already open"));
  }
  // The refused call must not disturb the first sign-in: same window, still visible, and no
  // request for the second address.
  EXPECT_EQ(window->oauth()->window(), signInWindow.data());
  EXPECT_TRUE(signInWindow->isVisible());
  EXPECT_FALSE(server.wasAsked(u"/other"_qs));

  signInWindow->close();
  // Closing by hand ends the pending call with an invalid variant, not with an error, so the
  // application can tell it from a busy or bad call.
  EXPECT_FALSE(test::runTask(std::move(first)).isValid());
  EXPECT_FALSE(window->oauth()->isBusy());
  // The answer may arrive before the window is gone, so its deletion is awaited separately.
  ASSERT_TRUE(test::waitUntil([&] { return signInWindow.isNull(); }));

  // The next sign-in opens again, titled as asked.
  auto next = openOAuth(server.origin() + u"/landing"_qs, server.callback(), u"VK"_qs);
  ASSERT_TRUE(showsPage(u"/landing"_qs));
  EXPECT_EQ(window->oauth()->window()->windowTitle(), QStringLiteral("VK"));
  window->oauth()->window()->close();
  EXPECT_FALSE(test::runTask(std::move(next)).isValid());
}

TEST_F(OAuthWindowTest, PopUpsOpenInTheSignInWindowAndAMatchingOneEndsTheSignIn) {
  server.page("/popup-other", scriptPage(u"window.open('/landing?from=popup');"_qs));
  server.page("/popup-match", scriptPage(u"window.open('%1?code=popup');"_qs.arg(server.callback())));

  auto other = openOAuth(server.origin() + u"/popup-other"_qs, server.callback());
  ASSERT_TRUE(showsPage(u"/landing"_qs));
  // The query comes only from the `window.open` call, so finding it in the host's own view proves
  // the pop-up was loaded there and not in a second window.
  EXPECT_EQ(window->oauth()->webView()->url().query(), QStringLiteral("from=popup"));
  window->oauth()->window()->close();
  EXPECT_FALSE(test::runTask(std::move(other)).isValid());

  const QVariant answer = test::runTask(openOAuth(server.origin() + u"/popup-match"_qs, server.callback()),
                                        std::chrono::seconds(60));
  // The pop-up address goes through the same redirect check as an ordinary navigation and ends the
  // sign-in.
  EXPECT_EQ(answer.toString(), server.callback() + u"?code=popup"_qs);
  EXPECT_EQ(window->oauth()->window(), nullptr);
}

TEST_F(OAuthWindowTest, TheProvidersCookiesDoNotOutliveASignIn) {
  // The cookie covers every path and lasts an hour, so in a shared profile it would still be sent
  // by the second sign-in a moment later.
  server.redirect("/set-cookie", server.callback() + u"?code=1"_qs,
                  "sid=provider-session; Path=/; Max-Age=3600");
  server.redirect("/cookie-check", server.callback() + u"?code=2"_qs);
  test::runTask(openOAuth(server.origin() + u"/set-cookie"_qs, server.callback()), std::chrono::seconds(60));
  test::runTask(openOAuth(server.origin() + u"/cookie-check"_qs, server.callback()),
                std::chrono::seconds(60));
  const auto check = std::find_if(server.requests.cbegin(), server.requests.cend(),
                                  [](const ProviderServer::Request& r) { return r.path == "/cookie-check"; });
  // Guards the check below: without a recorded request there is no cookie header to judge, and the
  // iterator must not be read.
  ASSERT_NE(check, server.requests.cend());
  EXPECT_TRUE(check->cookie.isEmpty()) << check->cookie.toStdString();
}
