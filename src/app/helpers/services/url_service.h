#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QUrl;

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

  // Replaces the platform's URL opening; an empty opener restores it.
  static void setOpenerForTesting(Opener opener);

 private:
  static QUrl _resolveUrl(const QString& link);
};
