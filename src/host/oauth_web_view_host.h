#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/pending_answer.h"

class QUrl;
class QWebEngineView;
class QWidget;
class OAuthBrowserWindow;

// The OAuth sign-in window: shows the provider's pages and stops at the first page whose address
// matches the redirect address that the application gave. One sign-in at a time.
//
// The window and its web engine come from the browser module, loaded with the first sign-in window.
// Each sign-in gets a private, off-the-record browser profile of its own, so nothing of the
// provider's session (cookies, storage, cache) outlives the window. Only web pages are shown:
// navigations to other schemes (files, external-application links) are refused.
class OAuthWebViewHost : public QObject {
  Q_OBJECT

 public:
  explicit OAuthWebViewHost(QObject* parent = nullptr);
  // A sign-in still running is answered with nothing.
  ~OAuthWebViewHost() override;

  // True while a sign-in window is open or a sign-in is not yet answered.
  bool isBusy() const;

  // Opens the sign-in window over `owner` (may be null) and answers with the full address of the
  // page that matched `redirect`, query and fragment included; nothing when the user closed the
  // window or `url` is not a web address that can be loaded.
  QCoro::Task<std::optional<QString>> open(QString url, QString redirect, std::optional<QString> title,
                                           QWidget* owner);

  // The open sign-in window and its web view, or null.
  QWidget* window() const;
  QWebEngineView* webView() const;

  // The address cut at its first "?" or "#", without trailing "/" (a lone "/" stays).
  static QString stripQuery(const QString& address);
  // Whether the address is the redirect address: both stripped, compared without regard to case;
  // an address that strips to nothing never matches.
  static bool urlMatches(const QString& address, const QString& redirect);

 private:
  using Answer = PendingAnswer<std::optional<QString>>;

  // A navigation of the sign-in page (the first load included): true to allow it.
  bool decidePolicyFor(const QUrl& url, bool isMainFrame);
  // A page asked for a new window: the address is shown in the sign-in window itself.
  void createWebViewWith(const QUrl& url);
  // The user closed the sign-in window.
  void windowWillClose();
  // Closes the sign-in window without answering.
  void destroyWindow();
  // Answers the running sign-in once; later answers find nothing to answer.
  void answerPending(std::optional<QString> answer);

  QPointer<OAuthBrowserWindow> _window;
  QString _redirect;
  std::optional<Answer> _pending;
};
