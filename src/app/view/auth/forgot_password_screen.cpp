/*
 * Lays out the password reset page and ties it to its controller. Enter in the form and a press on
 * the send button both launch the controller's onLogin(), which is the send action here. The
 * controller reports back through its subscriptions: "submit-btn" refreshes the button, and
 * another one renews the e-mail hint. The widgets must exist before onInit() and the
 * subscriptions, which take them as arguments.
 */
#include "view/auth/forgot_password_screen.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "controller/auth/forgot_password_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/auth/auth_page_parts.h"
#include "widgets/zenmor_text_field.h"

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("forgotPasswordScreen"));
  _controller = new ForgotPasswordController();
  NavigationService::navigatorKey().put(_controller, ForgotPasswordController::tag);
  // The callbacks below hold a QPointer, which becomes null once the controller is destroyed, so a
  // late press does nothing.
  const QPointer<ForgotPasswordController> controller = _controller;

  auto* content = new AuthColumn();
  auto* column = authStack(content, 0);
  column->addWidget(authTitle(QStringLiteral("zenmor_reset_password_title")));
  column->addSpacing(8);
  column->addWidget(authSubtitle(QStringLiteral("zenmor_reset_password_subtitle")));
  column->addSpacing(24);

  // The fields have a container of their own because both the submit scope and onInit() take it,
  // without the buttons.
  auto* fields = new QWidget();
  auto* fieldColumn = authStack(fields, 6);
  fieldColumn->addWidget(authFieldLabel(QStringLiteral("email_address")));
  _email = authEmailField(true);
  fieldColumn->addWidget(_email);
  auto* form = new FormSubmitScope(fields, [controller] {
    if (controller) controller->launch(controller->onLogin());
  });
  form->setObjectName(QStringLiteral("forgotPasswordForm"));
  column->addWidget(form);
  column->addSpacing(20);

  _send = new FormPrimaryButton(authButtonLabel(QStringLiteral("send")));
  _send->setObjectName(QStringLiteral("sendButton"));
  column->addWidget(_send);
  column->addSpacing(12);
  auto* back = authTextLink(QStringLiteral("back_to_log_in"), [controller] {
    if (controller) controller->gotoLogIn();
  });
  back->setObjectName(QStringLiteral("backToLoginButton"));
  column->addWidget(back, 0, Qt::AlignHCenter);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(authFrame(content, this));

  _controller->onInit(fields, _email);
  _controller->subscribe(_send, QStringLiteral("submit-btn"), [this] { rebuildButton(); });
  // The hint follows the language with the rest of the page.
  _controller->subscribe(_email, QString(), [this] {
    _email->lineEdit()->setPlaceholderText(tr_(QStringLiteral("email_address")));
  });
  // The button has no press handler until this first call.
  rebuildButton();
}

void ForgotPasswordScreen::rebuildButton() {
  // The controller can be gone before the screen is, and then the button keeps its last state.
  if (!_controller) return;
  const bool busy = _controller->isBusy();
  _send->setLoading(busy);
  // While busy the handler is empty, so pressing the button again starts no second request.
  // Spelling out std::function gives both branches of the conditional a common type.
  _send->setOnPressed(busy ? std::function<void()>() : [controller = _controller] {
    if (controller) controller->launch(controller->onLogin());
  });
}

ForgotPasswordController* ForgotPasswordScreen::controller() const {
  return _controller.data();
}
