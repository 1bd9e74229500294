#pragma once

#include <QWidget>

#include <functional>

class QUrl;
class QWebEngineView;

// What the sign-in window's browser asks of its host while the window is attached to it.
struct OAuthBrowserCallbacks {
  // A navigation of the sign-in page (the first load included): true to allow it.
  std::function<bool(const QUrl& url, bool isMainFrame)> decidePolicyFor;
  // A page asked for a new window.
  std::function<void(const QUrl& url)> createWebViewWith;
  // The user closed the window.
  std::function<void()> userClosed;
};

// The sign-in window: a web view with an off-the-record profile of its own. It is made by the browser
// module (oauth_browser/), which the host loads with the first sign-in, so that the web engine, Qt Quick
// and OpenGL stay out of the process until a sign-in window is asked for.
class OAuthBrowserWindow : public QWidget {
 public:
  using QWidget::QWidget;

  virtual QWebEngineView* view() const = 0;
  // Loads the first page; a first load still running after a minute is stopped.
  virtual void loadFirst(const QUrl& url) = 0;
  virtual void load(const QUrl& url) = 0;
  // Cuts the window off from the host: nothing it does from now on reaches the host.
  virtual void detach() = 0;
};

// The module's one entry point, resolved by name: a new sign-in window over `owner` (may be null).
using MakeOAuthBrowserWindow = OAuthBrowserWindow* (*)(QWidget* owner,
                                                       const OAuthBrowserCallbacks* callbacks);
inline constexpr char kMakeOAuthBrowserWindow[] = "zenmorMakeOAuthBrowserWindow";
