#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

// The outcome of one OAuth window of the host program: the callback address at which it stopped;
// nothing when the user closed it; or nothing and `unavailable` when no window could be shown.
struct DesktopOAuthBrowserResult {
  std::optional<QUrl> callbackUri;
  bool unavailable = false;

  static DesktopOAuthBrowserResult callback(QUrl uri) { return {std::move(uri), false}; }
  static DesktopOAuthBrowserResult closed() { return {std::nullopt, false}; }
  static DesktopOAuthBrowserResult notAvailable() { return {std::nullopt, true}; }
};

// Shows the authorisation page in the host's OAuth window until the provider redirects to
// `redirectUri`. Never fails: an empty page address, a host without a handler and every error of the
// host ("bad_args", "oauth_busy", …) answer unavailable; the errors are written to the developer log.
QCoro::Task<DesktopOAuthBrowserResult> openDesktopOAuthBrowser(QString authorizeUrl, QString redirectUri,
                                                               QString title);
