/*
 * Builds the e-mail verification form and ties its two actions to a controller. The constructor
 * creates the controller, registers it with the navigator, hands it the field container and the
 * code field, and lays out the form inside the shared sign-in frame. The press handlers and the
 * form's submit action pass a controller task to the controller's own launch. Busy state comes
 * back through the two subscriptions, whose callbacks set the loading look and press handler of
 * one button each.
 */
#include "view/auth/verify_email_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "controller/auth/verify_email_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/auth/auth_page_parts.h"
#include "widgets/zenmor_text_field.h"

VerifyEmailScreen::VerifyEmailScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("verifyEmailScreen"));
  _controller = new VerifyEmailController();
  NavigationService::navigatorKey().put(_controller, VerifyEmailController::tag);
  // The handlers below capture this guarded copy instead of the page, so a submit that arrives
  // after the controller is destroyed does nothing.
  const QPointer<VerifyEmailController> controller = _controller;

  auto* content = new AuthColumn();
  auto* column = authStack(content, 0);
  column->addWidget(authTitle(QStringLiteral("zenmor_email_verification_title")));
  column->addSpacing(8);
  column->addWidget(authSubtitle(QStringLiteral("zenmor_email_verification_subtitle")));
  column->addSpacing(24);

  // 1. Where the code went, and the code.
  auto* fields = new QWidget();
  auto* fieldColumn = authStack(fields, 6);
  fieldColumn->addWidget(authFieldLabel(QStringLiteral("zenmor_code_will_be_sent_to_email")));
  ZenmorTextFieldOptions codeOptions;
  codeOptions.keyboardType = Qt::ImhDigitsOnly;
  codeOptions.autofocus = true;
  _code = new ZenmorTextField(QStringLiteral("123456"), codeOptions);
  _code->setObjectName(QStringLiteral("codeField"));
  // Digits only, six at most: anything else typed is dropped.
  _code->lineEdit()->setMaxLength(6);
  // The line edit is the validator's parent and so deletes it. The lower bound of 0 makes an empty
  // or short code acceptable to the validator as well. QLineEdit emits returnPressed only for
  // acceptable input, so Return works at any length and the length is not enforced here.
  _code->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), _code->lineEdit()));
  _controller->onInit(fields, _code);

  MyTextOptions addressOptions;
  addressOptions.fontWeight = 700;
  addressOptions.literal = true;
  // The address is read once, after onInit has run; an empty one is shown as "-".
  auto* address = new MyText(controller->email().isEmpty() ? QStringLiteral("-") : controller->email(),
                             MyTextType::bodyLarge, addressOptions);
  address->setObjectName(QStringLiteral("verifyAddress"));
  fieldColumn->addWidget(address);
  fieldColumn->addSpacing(10);
  fieldColumn->addWidget(authFieldLabel(QStringLiteral("code")));
  fieldColumn->addWidget(_code);

  // Submitting the form runs the same onVerify task as the verify button.
  auto* form = new FormSubmitScope(fields, [controller] {
    if (controller) controller->launch(controller->onVerify());
  });
  form->setObjectName(QStringLiteral("verifyForm"));
  column->addWidget(form);
  column->addSpacing(8);

  // 2. Resend, then verify.
  MyTextOptions resendLabel;
  resendLabel.fontWeight = 600;
  resendLabel.color = AppTheme::primaryColor();
  _resend = new FormTextActionButton(
      new MyText(QStringLiteral("zenmor_resend_code"), MyTextType::bodyMedium, resendLabel));
  _resend->setObjectName(QStringLiteral("resendButton"));
  column->addWidget(_resend, 0, Qt::AlignRight);
  column->addSpacing(16);
  _verify = new FormPrimaryButton(authButtonLabel(QStringLiteral("zenmor_verify_email")));
  _verify->setObjectName(QStringLiteral("verifyButton"));
  column->addWidget(_verify);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(authFrame(content, this));

  _controller->subscribe(_verify, QStringLiteral("verify-btn"), [this] { rebuildVerify(); });
  _controller->subscribe(_resend, QStringLiteral("resend-btn"), [this] { rebuildResend(); });
  // The buttons were created without a press handler. These first calls give them one, and later
  // calls come from the subscriptions.
  rebuildVerify();
  rebuildResend();
}

// While a verification runs the button gets an empty function, so a second press has nothing to
// start. When the busy flag clears, the next rebuild puts the real handler back.
void VerifyEmailScreen::rebuildVerify() {
  if (!_controller) return;
  const bool busy = _controller->isVerifyBusy();
  _verify->setLoading(busy);
  _verify->setOnPressed(busy ? std::function<void()>() : [controller = _controller] {
    if (controller) controller->launch(controller->onVerify());
  });
}

// Works like rebuildVerify but reads its own flag, so a running resend leaves the verify button
// usable.
void VerifyEmailScreen::rebuildResend() {
  if (!_controller) return;
  const bool busy = _controller->isResendBusy();
  _resend->setLoading(busy);
  _resend->setOnPressed(busy ? std::function<void()>() : [controller = _controller] {
    if (controller) controller->launch(controller->onResendCode());
  });
}

VerifyEmailController* VerifyEmailScreen::controller() const {
  return _controller.data();
}
