/*
 * Shows the progress of a provider sign-in by switching between three blocks that all exist from
 * construction: a spinner, a failure text with a way back, and a consent step. The state lives in
 * the controller, which the constructor creates, registers with the navigator and subscribes to
 * under the ids "page", "form" and "submit-btn". Clicks go to the controller, and the rebuild
 * methods copy its state back into the widgets. A page rebuild ends by running the other two, so
 * it refreshes the whole page.
 */
#include "view/auth/oauth_callback_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controller/auth/oauth_callback_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/auth/auth_page_parts.h"

namespace {
// A message of the service or of the catalogue, shown as it stands: never looked up as a translation
// key, never read as markup.
QLabel* messageLabel(const QString& objectName, bool error) {
  auto* label = new QLabel();
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter);
  const auto restyle = [label, error] {
    const TextStyle style = MyText::styleFor(MyTextType::bodyMedium, MyTextOptions{});
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, error ? formDestructiveColor() : style.color);
    label->setPalette(palette);
    label->setFont(style.font);
  };
  // The label is the context object of this connection, so Qt drops the connection when the label
  // is destroyed and the captured pointer is not used after that. The direct call below gives the
  // first look, before any restyle has happened.
  QObject::connect(AppStyle::notifier(), &StyleNotifier::restyled, label, restyle);
  restyle();
  return label;
}
}  // namespace

OAuthCallbackScreen::OAuthCallbackScreen(const QString& provider, const OAuthCallbackInputs& inputs,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("oauthCallbackScreen"));
  _controller = new OAuthCallbackController(provider, inputs);
  NavigationService::navigatorKey().put(_controller, OAuthCallbackController::tagFor(provider));
  // The button and check box handlers capture this guarded pointer instead of the raw one. It
  // turns null when the controller is destroyed, and a later click then does nothing.
  const QPointer<OAuthCallbackController> controller = _controller;

  auto* content = new AuthColumn();
  auto* column = authStack(content, 0);

  // 1. The title.
  column->addWidget(authTitle(QStringLiteral("oauth_continue_title")));
  column->addSpacing(24);

  // 2. Working: the spinner.
  _working = new QWidget();
  auto* workingRow = new QHBoxLayout(_working);
  workingRow->setContentsMargins(0, 8, 0, 8);
  _spinner = new BusySpinner(32, 3);
  _spinner->setObjectName(QStringLiteral("oauthSpinner"));
  workingRow->addWidget(_spinner, 0, Qt::AlignHCenter);
  column->addWidget(_working);

  // 3. Failed: the reason and the way back.
  _failed = new QWidget();
  auto* failedColumn = new QVBoxLayout(_failed);
  failedColumn->setContentsMargins(0, 0, 0, 0);
  failedColumn->setSpacing(16);
  _errorText = messageLabel(QStringLiteral("oauthErrorText"), false);
  failedColumn->addWidget(_errorText);
  auto* back = new FormPrimaryButton(authButtonLabel(QStringLiteral("back_to_log_in")));
  back->setObjectName(QStringLiteral("backToLoginButton"));
  back->setOnPressed([controller] {
    if (controller) controller->goToLogin();
  });
  failedColumn->addWidget(back);
  column->addWidget(_failed);

  // 4. The legal step: the consent row, a failure of the last attempt, and the continue button.
  _legal = new QWidget();
  auto* legalColumn = new QVBoxLayout(_legal);
  legalColumn->setContentsMargins(0, 0, 0, 0);
  legalColumn->setSpacing(12);
  auto* legalRow = new QHBoxLayout();
  legalRow->setContentsMargins(0, 0, 0, 0);
  _legalCheck = new QCheckBox();
  _legalCheck->setObjectName(QStringLiteral("legalCheckBox"));
  takeEnterForToggle(_legalCheck);
  connect(_legalCheck, &QCheckBox::clicked, this, [controller](bool checked) {
    if (controller) controller->toggleLegal(checked);
  });
  legalRow->addWidget(_legalCheck, 0, Qt::AlignTop);
  legalRow->addWidget(new AuthLegalLine(QStringLiteral("legal_accept_prefix")), 1);
  legalColumn->addLayout(legalRow);
  _legalError = messageLabel(QStringLiteral("oauthLegalError"), true);
  legalColumn->addWidget(_legalError);
  _continueButton = new FormPrimaryButton(authButtonLabel(QStringLiteral("oauth_continue")));
  _continueButton->setObjectName(QStringLiteral("oauthContinueButton"));
  legalColumn->addWidget(_continueButton);
  column->addWidget(_legal);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(authFrame(content, this));

  // Subscribing and the first rebuild come before onInit, so whatever state onInit changes finds
  // the rebuild methods already connected and the widgets already in a consistent state.
  _controller->subscribe(content, QStringLiteral("page"), [this] { rebuildPage(); });
  _controller->subscribe(_legalCheck, QStringLiteral("form"), [this] { rebuildForm(); });
  _controller->subscribe(_continueButton, QStringLiteral("submit-btn"), [this] { rebuildButton(); });
  rebuildPage();
  _controller->onInit();
}

void OAuthCallbackScreen::rebuildPage() {
  if (!_controller) return;
  const bool legalStep = _controller->needsLegal();
  // The legal step wins over a failure. With needsLegal() true and an error set, this is false,
  // the failure block stays hidden, and rebuildButton shows the error inside the legal block
  // instead. When the controller is idle with no error and no legal step, all three blocks are
  // hidden and only the title remains.
  const bool failed = !legalStep && _controller->errorMessage().has_value();
  _working->setVisible(!legalStep && !failed && _controller->isBusy());
  _failed->setVisible(failed);
  // The optional is dereferenced only when failed is true, which already implies that it holds a
  // value. In the other states the text is cleared, so an old reason does not linger.
  setShownText(_errorText, failed ? *_controller->errorMessage() : QString(), ShownTextKind::message);
  _legal->setVisible(legalStep);
  rebuildForm();
  rebuildButton();
}

void OAuthCallbackScreen::rebuildForm() {
  if (!_controller) return;
  // setChecked does not emit clicked, the signal the constructor connects, so copying the state
  // back here cannot call toggleLegal again.
  _legalCheck->setChecked(_controller->accepted());
}

void OAuthCallbackScreen::rebuildButton() {
  if (!_controller) return;
  const bool busy = _controller->isBusy();
  _continueButton->setLoading(busy);
  // The handler is replaced on every rebuild. While a request runs or consent is missing it is
  // empty, so a press cannot start a submission; ticking the box has to lead to another rebuild
  // before the button acts.
  if (busy || !_controller->accepted()) {
    _continueButton->setOnPressed({});
  } else {
    _continueButton->setOnPressed([controller = _controller] {
      if (controller) controller->launch(controller->submitLegal());
    });
  }
  // A failed attempt of the legal step shows here: the step itself stays for another try.
  const std::optional<QString>& error = _controller->errorMessage();
  // A retry hides the previous message while it is busy. The error is tested here before it is
  // dereferenced on the next line.
  const bool showError = _controller->needsLegal() && error && !busy;
  setShownText(_legalError, showError ? *error : QString(), ShownTextKind::message);
  _legalError->setVisible(showError);
}

// Null once the controller has been destroyed, so callers have to check the result.
OAuthCallbackController* OAuthCallbackScreen::controller() const {
  return _controller.data();
}
