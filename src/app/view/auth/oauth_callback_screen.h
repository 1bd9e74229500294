#pragma once

#include <QPointer>
#include <QWidget>

class BusySpinner;
class FormPrimaryButton;
class QLabel;
class OAuthCallbackController;
class QCheckBox;
struct OAuthCallbackInputs;

// The page an OAuth provider's callback opens ("/auth/oauth/yandex", "/auth/oauth/vk"): a spinner
// while the sign-in completes, the legal step when the service asks for it, or why it failed with the
// way back to the sign-in page. Its controller is registered for the route under
// OAuthCallbackController::tagFor(provider).
class OAuthCallbackScreen : public QWidget {
  Q_OBJECT
 public:
  OAuthCallbackScreen(const QString& provider, const OAuthCallbackInputs& inputs, QWidget* parent = nullptr);

  OAuthCallbackController* controller() const;

 private:
  void rebuildPage();
  void rebuildForm();
  void rebuildButton();

  QPointer<OAuthCallbackController> _controller;
  QWidget* _working;
  BusySpinner* _spinner;
  QWidget* _failed;
  QLabel* _errorText;
  QWidget* _legal;
  QCheckBox* _legalCheck;
  QLabel* _legalError;
  FormPrimaryButton* _continueButton;
};
