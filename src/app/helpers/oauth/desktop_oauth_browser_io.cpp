/*
 * Runs the host's OAuth window and folds every way it can end into one result value. The trimmed
 * page address goes out through openNativeOAuthBrowser, and the text that comes back becomes the
 * callback address. No exception of that call leaves the coroutine: it is caught, and the result
 * is chosen after the try block.
 */
#include "helpers/oauth/desktop_oauth_browser_io.h"

#include "core/dev_log.h"
#include "core/method_channel.h"
#include "helpers/services/desktop_window_events.h"

namespace {
void logFailure(const QString& error) {
  qCWarning(lcSession).noquote() << QStringLiteral("openNativeOAuthBrowser failed: ") + error;
}
}  // namespace

QCoro::Task<DesktopOAuthBrowserResult> openDesktopOAuthBrowser(QString authorizeUrl, QString redirectUri,
                                                               QString title) {
  const QString url = authorizeUrl.trimmed();
  if (url.isEmpty()) co_return DesktopOAuthBrowserResult::notAvailable();
  std::optional<QString> answer;
  // Starts true so that every catch, even the silent one, ends in notAvailable; an empty `answer`
  // alone could not tell an exception from a closed window.
  bool failed = true;
  try {
    auto window = openNativeOAuthBrowser(url, std::move(redirectUri), std::move(title));
    answer = co_await std::move(window);
    failed = false;
  } catch (const MissingPluginException&) {
    // A host without the OAuth window: nothing to report beyond the event the caller shows.
  } catch (const PlatformException& e) {
    logFailure(QStringLiteral("PlatformException(%1, %2)").arg(e.code(), e.message()));
  } catch (const std::exception& e) {
    logFailure(QString::fromUtf8(e.what()));
  } catch (...) {
    logFailure(QStringLiteral("unknown error"));
  }
  if (failed) co_return DesktopOAuthBrowserResult::notAvailable();
  if (!answer || answer->isEmpty()) co_return DesktopOAuthBrowserResult::closed();
  const QUrl callback(*answer);
  if (!callback.isValid()) {
    logFailure(QStringLiteral("not an address: ") + callback.errorString());
    co_return DesktopOAuthBrowserResult::notAvailable();
  }
  co_return DesktopOAuthBrowserResult::callback(callback);
}
