#include "oauth_web_view_host.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <chrono>
#include <functional>

#include "display_name.h"

namespace {

constexpr int kWindowWidth = 520;
constexpr int kWindowHeight = 740;
// A first load still running after this long is stopped; the window stays open all the same.
constexpr std::chrono::seconds kLoadTimeout{60};

bool isWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https";
}

// Frames inside a page may also hold documents that the page makes itself; they open nothing
// outside the window.
bool isFrameDocument(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == u"about" || scheme == u"data" || scheme == u"blob";
}

}  // namespace

// The sign-in page: every navigation goes to the host for a decision while the page is attached.
class OAuthWebPage : public QWebEnginePage {
 public:
  OAuthWebPage(QWebEngineProfile* profile, OAuthWebViewHost* host, QObject* parent)
      : QWebEnginePage(profile, parent), _host(host) {
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
      // Not opening the request leaves the page without a new window.
      if (_host) _host->createWebViewWith(request.requestedUrl());
    });
  }

  void detach() { _host = nullptr; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return _host && _host->decidePolicyFor(url, isMainFrame);
  }

 private:
  QPointer<OAuthWebViewHost> _host;
};

// The sign-in window with its own off-the-record profile; closing it by hand reports to the host.
class OAuthWindow : public QWidget {
 public:
  OAuthWindow(QWidget* owner, OAuthWebViewHost* host, std::function<void()> onUserClose)
      : QWidget(owner, Qt::Window), _onUserClose(std::move(onUserClose)) {
    // A profile without a storage name is off the record: cookies, storage and cache stay in memory
    // and go with the window.
    _profile = new QWebEngineProfile(this);
    _page = new OAuthWebPage(_profile, host, this);
    _view = new QWebEngineView(this);
    _view->setPage(_page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);

    _loadTimeout.setSingleShot(true);
    _loadTimeout.setInterval(kLoadTimeout);
    connect(&_loadTimeout, &QTimer::timeout, _view, &QWebEngineView::stop);
    connect(_page, &QWebEnginePage::loadFinished, &_loadTimeout, &QTimer::stop);
  }

  ~OAuthWindow() override {
    // The page must go before its profile.
    delete _view;
    delete _page;
    delete _profile;
  }

  QWebEngineView* view() const { return _view; }

  void loadFirst(const QUrl& url) {
    _view->load(url);
    _loadTimeout.start();
  }

  // Cuts the window off from the host: nothing it does from now on reaches the host.
  void detach() {
    _onUserClose = nullptr;
    _page->detach();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (auto onUserClose = std::exchange(_onUserClose, nullptr)) onUserClose();
  }

 private:
  std::function<void()> _onUserClose;
  QWebEngineProfile* _profile = nullptr;
  OAuthWebPage* _page = nullptr;
  QWebEngineView* _view = nullptr;
  QTimer _loadTimeout;
};

OAuthWebViewHost::OAuthWebViewHost(QObject* parent) : QObject(parent) {}

OAuthWebViewHost::~OAuthWebViewHost() {
  destroyWindow();
  answerPending(std::nullopt);
}

bool OAuthWebViewHost::isBusy() const {
  return _window || _pending;
}

QWidget* OAuthWebViewHost::window() const {
  return _window;
}

QWebEngineView* OAuthWebViewHost::webView() const {
  return _window ? _window->view() : nullptr;
}

QCoro::Task<std::optional<QString>> OAuthWebViewHost::open(QString url, QString redirect,
                                                           std::optional<QString> title, QWidget* owner) {
  Answer answer;
  _pending = answer;
  _redirect = redirect;

  const QUrl start(url, QUrl::StrictMode);
  if (!start.isValid() || start.isRelative() || !isWebAddress(start)) {
    // Nothing to show: the sign-in ends at once without an address.
    answerPending(std::nullopt);
  } else {
    auto* window = new OAuthWindow(owner, this, [this]() { windowWillClose(); });
    window->setWindowTitle(title && !title->isEmpty() ? *title : hostDisplayName());
    window->resize(kWindowWidth, kWindowHeight);
    const QRect area =
        owner ? owner->frameGeometry()
              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                  : QRect(0, 0, kWindowWidth, kWindowHeight));
    QRect frame(QPoint(), window->size());
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
    window->show();
    window->raise();
    window->activateWindow();
    _window = window;
    window->loadFirst(start);
  }

  // From here on this object may be gone: only the answer is used.
  co_return co_await answer;
}

bool OAuthWebViewHost::decidePolicyFor(const QUrl& url, bool isMainFrame) {
  if (url.isEmpty() || !url.isValid()) return false;
  const QString address = url.toString(QUrl::FullyEncoded);
  if (!urlMatches(address, _redirect)) return isWebAddress(url) || (!isMainFrame && isFrameDocument(url));
  answerPending(address);
  destroyWindow();
  return false;
}

void OAuthWebViewHost::createWebViewWith(const QUrl& url) {
  if (url.isEmpty() || !url.isValid()) return;
  const QString address = url.toString(QUrl::FullyEncoded);
  if (urlMatches(address, _redirect)) {
    answerPending(address);
    destroyWindow();
    return;
  }
  if (_window) _window->view()->load(url);
}

void OAuthWebViewHost::windowWillClose() {
  if (_window) {
    _window->detach();
    _window->deleteLater();
  }
  _window = nullptr;
  answerPending(std::nullopt);
}

void OAuthWebViewHost::destroyWindow() {
  if (!_window) return;
  OAuthWindow* window = _window;
  _window = nullptr;
  // Detached first, so that closing it is not taken for the user closing it. It goes later: this may
  // run inside one of its own page's callbacks.
  window->detach();
  window->hide();
  window->deleteLater();
}

void OAuthWebViewHost::answerPending(std::optional<QString> answer) {
  if (!_pending) return;
  const Answer pending = std::move(*_pending);
  _pending.reset();
  pending.answer(std::move(answer));
}

QString OAuthWebViewHost::stripQuery(const QString& address) {
  QString stripped = address;
  for (qsizetype i = 0; i < stripped.size(); ++i) {
    if (stripped[i] == u'?' || stripped[i] == u'#') {
      stripped.truncate(i);
      break;
    }
  }
  while (stripped.size() > 1 && stripped.endsWith(u'/')) stripped.chop(1);
  return stripped;
}

bool OAuthWebViewHost::urlMatches(const QString& address, const QString& redirect) {
  const QString stripped = stripQuery(address);
  if (stripped.isEmpty()) return false;
  return stripped.compare(stripQuery(redirect), Qt::CaseInsensitive) == 0;
}
