#include "helpers/services/url_service.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>

#include <qcoro/qcorotimer.h>
#include <QRegularExpression>
#include <QUrl>

#include "core/config.h"
#include "core/next_turn.h"
#include "helpers/navigation/navigator.h"

namespace {

UrlService::Opener& testOpener() {
  static UrlService::Opener opener;
  return opener;
}

bool openWithPlatform(const QUrl& url, UrlService::LaunchMode mode) {
  if (testOpener()) return testOpener()(url, mode);
  // The desktop hands every scheme to its registered handler, the browser for web pages.
  return QDesktopServices::openUrl(url);
}

}  // namespace

QCoro::Task<bool> UrlService::goToUrl(QString link) {
  const QUrl url = _resolveUrl(link);
  const QString scheme = url.scheme().toLower();
  const LaunchMode mode = (scheme == u"mailto" || scheme == u"tel") ? LaunchMode::PlatformDefault
                                                                    : LaunchMode::ExternalApplication;
  co_return openWithPlatform(url, mode);
}

void UrlService::setOpenerForTesting(Opener opener) {
  testOpener() = std::move(opener);
}

QUrl UrlService::_resolveUrl(const QString& link) {
  const QString trimmed = link.trimmed();
  if (trimmed.isEmpty()) return QUrl(config::serviceOrigin());
  static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
  if (schemePrefix.match(trimmed).hasMatch()) return QUrl(trimmed);
  const QString path = trimmed.startsWith(u'/') ? trimmed : u'/' + trimmed;
  return QUrl(config::serviceOrigin() + path);
}

QString UrlService::getCurrentUrl() {
  const QString route = NavigationService::navigatorKey().currentRoute();
  if (!route.isEmpty() && route != u"/") return route;
  // The desktop application's base location: the program's own directory, never a route.
  return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + u'/').path();
}

QCoro::Task<> awaitAppResumed() {
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
    co_await nextEventLoopTurn();
    co_return;
  }
  // The first change to the foreground, or 3 s; the connection goes with the awaiter.
  auto* app = qGuiApp;
  QTimer deadline;
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.setSingleShot(true);
  deadline.start(3000);
  QObject scope;
  // Becoming active cuts the wait short: the deadline fires on the next turn of the event loop.
  QObject::connect(app, &QGuiApplication::applicationStateChanged, &scope,
                   [&deadline](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) deadline.start(0);
                   });
  // The timer itself is awaited: awaiting its timeout signal would copy Qt's private signal tag, which
  // is never constructed (undefined behaviour).
  co_await deadline;
  co_await nextEventLoopTurn();
  QTimer pause;
  pause.setTimerType(Qt::PreciseTimer);
  pause.setSingleShot(true);
  pause.start(50);
  co_await pause;
}
