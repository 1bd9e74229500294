/*
 * Lays out the sign-in page and connects its widgets to the controller. Presses, Enter in the form
 * and the provider buttons call the controller, mostly as tasks started through launch(). State
 * comes back the other way: "form" notifications run rebuildForm(), "login-btn" ones run
 * rebuildButton(), and "oauth" ones retranslate the provider buttons. The controller holds what is
 * shown, such as the hidden password and remember-me, and the rebuild methods copy it into the
 * widgets. They run once at the end of construction too, after onInit() has received the fields.
 */
#include "view/auth/login_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "controller/auth/login_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/auth/auth_page_parts.h"
#include "view/auth/oauth_login_buttons.h"
#include "widgets/zenmor_text_field.h"

namespace {
// A one-pixel rule in the theme's divider colour.
class DividerRule : public QWidget {
 public:
  DividerRule() {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  // The colour is read at each paint, so a theme change shows with the next repaint and nothing
  // has to be stored.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::theme().dividerColor); }
};

// The divider between the password sign-in and the providers: a rule, "or", a rule.
QWidget* oauthDivider() {
  auto* row = new QWidget();
  row->setObjectName(QStringLiteral("oauthDivider"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  MyTextOptions options;
  options.muted = true;
  options.softWrap = false;
  options.maxLines = 1;
  auto* label = new MyText(QStringLiteral("oauth_or"), MyTextType::bodySmall, options);
  // A fixed width leaves all the spare room to the two rules. In a row of 300 with a label of 20
  // and two gaps of 12, each rule gets 128.
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  layout->addWidget(new DividerRule(), 1, Qt::AlignVCenter);
  layout->addWidget(label);
  layout->addWidget(new DividerRule(), 1, Qt::AlignVCenter);
  return row;
}
}  // namespace

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loginScreen"));
  _controller = new LoginController();
  NavigationService::navigatorKey().put(_controller, LoginController::tag);
  // The plain pointer serves only within this constructor. Callbacks that run later wrap it in a
  // QPointer and check it, since the controller may be destroyed before they fire.
  LoginController* controller = _controller;

  auto* content = new AuthColumn();
  auto* column = authStack(content, 0);

  // 1. The title.
  column->addWidget(authTitle(QStringLiteral("zenmor_login_title")));
  column->addSpacing(24);

  // 2. The form: fields, remember-me and the reset link.
  auto* fields = new QWidget();
  auto* fieldColumn = authStack(fields, 6);
  fieldColumn->addWidget(authFieldLabel(QStringLiteral("email_address")));
  _email = authEmailField(true);
  fieldColumn->addWidget(_email);
  fieldColumn->addSpacing(10);
  fieldColumn->addWidget(authFieldLabel(QStringLiteral("password")));
  ZenmorTextFieldOptions passwordOptions;
  // The field starts obscured, so nothing is readable before rebuildForm() applies the
  // controller's own state.
  passwordOptions.obscureText = true;
  passwordOptions.suffixIcon = passwordVisibilityIcon(true);
  passwordOptions.onSuffixTap = [controller = QPointer<LoginController>(controller)] {
    if (controller) controller->showPasswordToggle();
  };
  _password = new ZenmorTextField(tr_(QStringLiteral("password")), passwordOptions);
  _password->setObjectName(QStringLiteral("passwordField"));
  fieldColumn->addWidget(_password);

  auto* rememberRow = new QHBoxLayout();
  rememberRow->setContentsMargins(0, 4, 0, 0);
  _remember = new QCheckBox();
  _remember->setObjectName(QStringLiteral("rememberMeCheckBox"));
  // Without this, Enter on the check box would be left to the form around it rather than toggling
  // the box.
  takeEnterForToggle(_remember);
  // Listens to clicked, not toggled: clicked comes from the user, including the click() sent for
  // Enter, while the setChecked() in rebuildForm() does not emit it. With toggled, each refresh
  // from the controller would launch another toggle.
  connect(_remember, &QCheckBox::clicked, this,
          [controller = QPointer<LoginController>(controller)](bool checked) {
            if (controller) controller->launch(controller->toggleRememberMe(checked));
          });
  rememberRow->addWidget(_remember);
  MyButtonOptions labelOptions;
  labelOptions.buttonType = MyButtonType::text;
  labelOptions.padding = QMargins(2, 4, 2, 4);
  labelOptions.tapTargetSize = MaterialTapTargetSize::shrinkWrap;
  auto* rememberLabel =
      new MyButton(new MyText(QStringLiteral("remember_me"), MyTextType::bodyMedium), labelOptions);
  rememberLabel->setObjectName(QStringLiteral("rememberMeLabel"));
  // The label repeats the check box's action, so it stays out of the tab order and the keyboard
  // stops once for both.
  rememberLabel->setFocusPolicy(Qt::NoFocus);
  rememberLabel->setOnPressed([controller = QPointer<LoginController>(controller)] {
    // The new value is the opposite of the controller's state, not of the check box: if
    // rememberMe() is false, true is requested. The box itself follows in rebuildForm().
    if (controller) controller->launch(controller->toggleRememberMe(!controller->rememberMe()));
  });
  rememberRow->addWidget(rememberLabel);
  // The stretch takes the free width and pushes the reset link to the far end of the row.
  rememberRow->addStretch(1);
  auto* forgot =
      authTextLink(QStringLiteral("forgot_password"), [controller = QPointer<LoginController>(controller)] {
        if (controller) controller->gotoForgotPasswordScreen();
      });
  forgot->setObjectName(QStringLiteral("forgotPasswordButton"));
  rememberRow->addWidget(forgot);
  fieldColumn->addLayout(rememberRow);

  // Wraps only the fields and the remember-me row, so Enter there launches the same onLogin() as
  // the button below.
  auto* form = new FormSubmitScope(fields, [controller = QPointer<LoginController>(controller)] {
    if (controller) controller->launch(controller->onLogin());
  });
  form->setObjectName(QStringLiteral("loginForm"));
  column->addWidget(form);
  column->addSpacing(20);

  // 3. The sign-in button.
  _loginButton = new FormPrimaryButton(authButtonLabel(QStringLiteral("login")));
  _loginButton->setObjectName(QStringLiteral("loginButton"));
  column->addWidget(_loginButton);
  column->addSpacing(16);

  // 4. Signing in through a provider.
  column->addWidget(oauthDivider());
  column->addSpacing(12);
  // Makes one press handler per provider. The inner lambda copies both the guarded pointer and the
  // provider name, because it is called long after this constructor has returned.
  const auto startOAuth = [controller = QPointer<LoginController>(controller)](const QString& provider) {
    return [controller, provider] {
      if (controller) controller->launch(controller->startOAuth(provider));
    };
  };
  auto* yandex = new OAuthYandexLoginButton(startOAuth(QStringLiteral("yandex")));
  column->addWidget(yandex);
  column->addSpacing(10);
  auto* vk = new OAuthVkLoginButton(startOAuth(QStringLiteral("vk")));
  column->addWidget(vk);
  column->addSpacing(16);

  // 5. Registration and the legal line.
  auto* registerLink =
      authTextLink(QStringLiteral("i_haven_t_account"), [controller = QPointer<LoginController>(controller)] {
        if (controller) controller->goToRegisterScreen();
      });
  registerLink->setObjectName(QStringLiteral("registerLink"));
  column->addWidget(registerLink, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addWidget(new AuthLegalLine(QStringLiteral("legal_view_prefix")));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(authFrame(content, this));

  // Comes before the subscriptions and the first rebuilds, so the controller already has its
  // fields when its state is read.
  controller->onInit(fields, _email, _password);
  controller->subscribe(fields, QStringLiteral("form"), [this] { rebuildForm(); });
  controller->subscribe(_loginButton, QStringLiteral("login-btn"), [this] { rebuildButton(); });
  // The two buttons have different types, and the casts bring them to their common base so that
  // one loop can subscribe both.
  for (OAuthBrandChip* chip : {static_cast<OAuthBrandChip*>(yandex), static_cast<OAuthBrandChip*>(vk)}) {
    controller->subscribe(chip, QStringLiteral("oauth"), [chip] { chip->retranslate(); });
  }
  // Notifications only report later changes, so the first state is applied by hand. Until
  // rebuildButton() runs, the sign-in button has no press handler.
  rebuildForm();
  rebuildButton();
}

// Copies the controller's state into the fields. It can run any number of times, as it only sets
// values and starts no task.
void LoginScreen::rebuildForm() {
  if (!_controller) return;
  // The placeholders were translated when the fields were created; setting them here again lets
  // them follow the language.
  _email->lineEdit()->setPlaceholderText(tr_(QStringLiteral("email_address")));
  _password->lineEdit()->setPlaceholderText(tr_(QStringLiteral("password")));
  const bool hidden = _controller->passwordHidden();
  _password->setObscureText(hidden);
  // The field may have no suffix action, in which case there is no icon to update.
  if (QAction* toggle = _password->suffixAction()) {
    toggle->setIcon(passwordVisibilityIcon(hidden));
    // The tooltip names what a click will do, not the present state: a hidden password offers
    // "show_password", while the crossed-out eye shows that it is hidden.
    toggle->setToolTip(tr_(hidden ? QStringLiteral("show_password") : QStringLiteral("hide_password")));
    // A remembered password is never revealed.
    toggle->setVisible(!_controller->rememberMe());
  }
  _remember->setChecked(_controller->rememberMe());
}

// Shows the loading state and swaps the press handler to match it.
void LoginScreen::rebuildButton() {
  if (!_controller) return;
  _loginButton->setLoading(_controller->isSubmitting());
  if (_controller->isSubmitting()) {
    // An empty handler makes further presses do nothing while a sign-in is running; the next
    // "login-btn" notification after it ends puts the real one back.
    _loginButton->setOnPressed({});
  } else {
    // Captures a copy of the QPointer member rather than the screen, so the handler depends only
    // on the controller still being there.
    _loginButton->setOnPressed([controller = _controller] {
      if (controller) controller->launch(controller->onLogin());
    });
  }
}

LoginController* LoginScreen::controller() const {
  return _controller.data();
}
