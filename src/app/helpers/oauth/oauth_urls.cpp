/*
 * Builds both addresses on the same normalised provider, so " VK " ends in "/app/auth/oauth/vk"
 * for the service and "/auth/oauth/vk" in the application.
 */
#include "helpers/oauth/oauth_urls.h"

#include <QUrl>

#include "core/config.h"

QString normalizeOAuthProvider(const QString& provider) {
  return provider.trimmed().toLower();
}

QString oauthRedirectUri(const QString& provider) {
  return config::serviceOrigin() + QStringLiteral("/app/auth/oauth/") + normalizeOAuthProvider(provider);
}

QString oauthDesktopCallbackRoute(const QString& provider, const QUrl& callbackUri) {
  QString route = QStringLiteral("/auth/oauth/") + normalizeOAuthProvider(provider);
  // The encoded form keeps a "%26" inside a value from turning into a separator.
  const QString query = callbackUri.query(QUrl::FullyEncoded).trimmed();
  if (!query.isEmpty()) route += u'?' + query;
  return route;
}
