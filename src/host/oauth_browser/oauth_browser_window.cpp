// The browser module: the sign-in window with the web engine. Only the host loads it, on the first
// sign-in (see oauth_web_view_host.cpp).
#include "oauth_browser_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <chrono>
#include <utility>

namespace {

// A first load still running after this long is stopped; the window stays open all the same.
constexpr std::chrono::seconds kLoadTimeout{60};

// The sign-in page: every navigation goes to the host for a decision while the page is attached.
class OAuthWebPage : public QWebEnginePage {
 public:
  OAuthWebPage(QWebEngineProfile* profile, const OAuthBrowserCallbacks& callbacks, QObject* parent)
      : QWebEnginePage(profile, parent), _callbacks(callbacks) {
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
      // Not opening the request leaves the page without a new window.
      if (_callbacks.createWebViewWith) _callbacks.createWebViewWith(request.requestedUrl());
    });
  }

  void detach() { _callbacks = {}; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return _callbacks.decidePolicyFor && _callbacks.decidePolicyFor(url, isMainFrame);
  }

 private:
  OAuthBrowserCallbacks _callbacks;
};

class OAuthWindow : public OAuthBrowserWindow {
 public:
  OAuthWindow(QWidget* owner, const OAuthBrowserCallbacks& callbacks)
      : OAuthBrowserWindow(owner, Qt::Window), _onUserClose(callbacks.userClosed) {
    // A profile without a storage name is off the record: cookies, storage and cache stay in memory
    // and go with the window.
    _profile = new QWebEngineProfile(this);
    _page = new OAuthWebPage(_profile, callbacks, this);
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

  QWebEngineView* view() const override { return _view; }

  void loadFirst(const QUrl& url) override {
    _view->load(url);
    _loadTimeout.start();
  }

  void load(const QUrl& url) override { _view->load(url); }

  void detach() override {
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

}  // namespace

extern "C" Q_DECL_EXPORT OAuthBrowserWindow* zenmorMakeOAuthBrowserWindow(
    QWidget* owner, const OAuthBrowserCallbacks* callbacks) {
  return new OAuthWindow(owner, *callbacks);
}
