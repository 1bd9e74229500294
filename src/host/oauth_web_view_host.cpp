#include "oauth_web_view_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QUrl>

#include "display_name.h"
#include "oauth_browser_window.h"

QT_BEGIN_NAMESPACE
// Qt's application-wide shared OpenGL context, which the web engine renders through.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

Q_LOGGING_CATEGORY(lcOAuthWindow, "zenmor.host.oauth")

constexpr int kWindowWidth = 520;
constexpr int kWindowHeight = 740;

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

QOpenGLContext*& ownShareContext() {
  static QOpenGLContext* context = nullptr;
  return context;
}

void deleteOwnShareContext() {
  QOpenGLContext*& context = ownShareContext();
  if (qt_gl_global_share_context() == context) qt_gl_set_global_share_context(nullptr);
  delete context;
  context = nullptr;
}

// The web engine shares its GPU contexts with the widgets. A program that embeds it from the start sets
// Qt::AA_ShareOpenGLContexts before the application object; this one loads it later, so it makes the
// shared context here, just before the engine is loaded, as the engine itself would.
void shareOpenGlContexts() {
  if (qt_gl_global_share_context()) return;
  auto* context = new QOpenGLContext;
  context->setFormat(QSurfaceFormat::defaultFormat());
  context->create();
  ownShareContext() = context;
  qAddPostRoutine(deleteOwnShareContext);
  qt_gl_set_global_share_context(context);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The browser module, loaded once, with the first sign-in window; null when it cannot be loaded.
MakeOAuthBrowserWindow browserModule() {
  static const MakeOAuthBrowserWindow make = []() -> MakeOAuthBrowserWindow {
    shareOpenGlContexts();
    QLibrary module(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zenmor_oauth_browser")));
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load()) {
      qCWarning(lcOAuthWindow).noquote() << "cannot load the sign-in browser:" << module.errorString();
      return nullptr;
    }
    auto entry = reinterpret_cast<MakeOAuthBrowserWindow>(module.resolve(kMakeOAuthBrowserWindow));
    if (!entry) qCWarning(lcOAuthWindow).noquote() << "the sign-in browser has no entry point";
    return entry;
  }();
  return make;
}

}  // namespace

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
  OAuthBrowserWindow* window = nullptr;
  if (start.isValid() && !start.isRelative() && isWebAddress(start)) {
    // Callbacks reach this host only while it lives; the window drops them when it is detached.
    const QPointer<OAuthWebViewHost> self(this);
    OAuthBrowserCallbacks callbacks;
    callbacks.decidePolicyFor = [self](const QUrl& address, bool isMainFrame) {
      return self && self->decidePolicyFor(address, isMainFrame);
    };
    callbacks.createWebViewWith = [self](const QUrl& address) {
      if (self) self->createWebViewWith(address);
    };
    callbacks.userClosed = [self]() {
      if (self) self->windowWillClose();
    };
    if (const MakeOAuthBrowserWindow make = browserModule()) window = make(owner, &callbacks);
  }
  if (!window) {
    // Nothing to show: the sign-in ends at once without an address.
    answerPending(std::nullopt);
  } else {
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
  if (_window) _window->load(url);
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
  OAuthBrowserWindow* window = _window;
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
