#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QUrl;

// Waits until the application is in the foreground again (at most 3 s), then for the end of the
// current frame and 50 ms more; used after native dialogs close.
QCoro::Task<> awaitAppResumed();

// Opens links outside the program: in the browser, or in the platform's handler for mail and
// phone links.
class UrlService {
 public:
  enum class LaunchMode {
    PlatformDefault,      // the platform's own handler for the scheme (mail, phone)
    ExternalApplication,  // the browser
  };
  // Opens a URL; true when the platform opened it.
  using Opener = std::function<bool(const QUrl& url, LaunchMode mode)>;

  // Opens a link: a full URL as it stands, anything else as a path on the service origin (an empty
  // link opens the origin itself). True when the platform opened it.
  static QCoro::Task<bool> goToUrl(QString link);

  // The path that the left navigation bar compares with its items: the current route when it is
  // neither empty nor "/", else the application's base location (which no item has).
  static QString getCurrentUrl();

  // Replaces the platform's URL opening; an empty opener restores it.
  static void setOpenerForTesting(Opener opener);

 private:
  static QUrl _resolveUrl(const QString& link);
};
