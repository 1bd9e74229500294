#pragma once

#include <QString>

class QUrl;

// Where an OAuth sign-in comes back to, and where the application routes what it brings.

// The provider as it goes into an address: trimmed and lower-cased ("yandex", "vk").
QString normalizeOAuthProvider(const QString& provider);

// The service's callback address for the provider: the service origin, "/app/auth/oauth/" and the
// provider.
QString oauthRedirectUri(const QString& provider);

// The in-app route of a callback: "/auth/oauth/<provider>", then "?" and the callback's query in its
// encoded form when it has one. A fragment is not carried over.
QString oauthDesktopCallbackRoute(const QString& provider, const QUrl& callbackUri);
