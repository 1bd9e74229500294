#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

#include "controller/my_controller.h"
#include "domain/entities/legal.h"

// What the callback page is opened with: the query of its route, the parameters handed with the route
// (they fill what the query leaves empty), and the route's arguments (the inputs of the mobile VK and
// the native Yandex sign-ins, which the desktop never opens itself).
struct OAuthCallbackInputs {
  QMap<QString, QString> query;
  QMap<QString, QString> handedParameters;
  QVariant arguments;
};

// The OAuth callback page's state: it completes the sign-in once with what the provider sent back,
// asks for the legal acceptance when the service wants it first, and shows why a sign-in failed.
// Parts repaint on "page" (everything), "form" (the legal row) and "submit-btn" (the continue button).
class OAuthCallbackController : public MyController {
  Q_OBJECT
 public:
  static QString tagFor(const QString& provider) { return QStringLiteral("zenmor_oauth_") + provider; }

  OAuthCallbackController(QString provider, OAuthCallbackInputs inputs, QObject* parent = nullptr);

  // Starts the completion without waiting for it.
  void onInit();

  void toggleLegal(bool value);
  // Completes with the acceptance of the legal documents; asks for the tick while it is missing.
  QCoro::Task<> submitLegal();
  void goToLogin();

  const QString& provider() const { return _provider; }
  bool isBusy() const { return _busy; }
  bool needsLegal() const { return _needsLegal; }
  bool accepted() const { return _accepted; }
  const QString& pendingId() const { return _pendingId; }
  // Why the sign-in failed; nothing while it has not.
  const std::optional<QString>& errorMessage() const { return _errorMessage; }

  // The access token of the native Yandex sign-in waiting for the Yandex callback page; taking it
  // empties the slot.
  static void setPendingNativeAccessToken(std::optional<QString> token);
  static std::optional<QString> takePendingNativeAccessToken();

  // The parts of one completion; what is absent is not sent.
  struct Completion {
    std::optional<QString> code;
    std::optional<QString> state;
    std::optional<QString> deviceId;
    std::optional<QString> redirectUri;
    std::optional<QString> pendingId;
    std::optional<LegalAcceptance> legal;
  };

 private:
  struct VkAndroidCallback {
    QString code;
    QString state;
    QString redirectUri;
    std::optional<QString> deviceId;
  };

  QCoro::Task<> _completeFromCallback();
  QMap<QString, QString> _callbackParams() const;
  std::optional<VkAndroidCallback> _vkAndroidCallback() const;
  std::optional<QString> _nativeAccessToken() const;
  QCoro::Task<> _complete(Completion completion);
  void _setError(std::exception_ptr error = nullptr);
  QCoro::Task<> _ensureLegalBundle();
  void _repaintBusy();

  QString _provider;
  OAuthCallbackInputs _inputs;
  bool _busy = true;
  bool _needsLegal = false;
  bool _accepted = false;
  QString _pendingId;
  std::optional<QString> _errorMessage;
};
