#include "helpers/services/url_service.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

#include "core/config.h"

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
