/*
 * Builds the registration page: the name, e-mail and two password fields, the consent row, the
 * register button and the link back to sign-in. The controller is registered with the navigator
 * and receives the finished fields in onInit; rebuildForm and rebuildButton, subscribed under
 * "form" and "submit-btn", then copy its state back into the widgets. Submitting has two routes,
 * the form scope and the button, and both launch onLogin. The hint marks work apart from the
 * controller and turn a list of marked translation keys into a rich-text tooltip on each click.
 */
#include "view/auth/sign_up_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include "controller/auth/sign_up_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/auth/auth_page_parts.h"
#include "widgets/zenmor_text_field.h"

FieldHintButton::FieldHintButton(QStringList lines, QWidget* parent)
    : QAbstractButton(parent), _lines(std::move(lines)) {
  setCursor(Qt::PointingHandCursor);
  // Without focus, the mark is skipped by Tab and a click on it leaves the focus in the field
  // being filled in.
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(sizeHint());
  connect(this, &QAbstractButton::clicked, this, &FieldHintButton::showHint);
}

// Each entry is a translation key with an optional prefix: "*" for bold, "-" for a bullet, "--"
// for an indented bullet, two spaces for a plain indent. For example "-password_hint_length" gives
// a bullet followed by the translation of "password_hint_length". Keys are looked up on each call,
// so the hint follows the current language.
QString FieldHintButton::hintHtml() const {
  QStringList html;
  for (const QString& line : _lines) {
    if (line.isEmpty()) {
      // An empty entry becomes a blank row, because join puts a line break on both sides of it. It
      // also keeps an empty key away from the translator.
      html.append(QString());
    } else if (line.startsWith(u'*')) {
      // The translation is escaped before the tags go around it, so a "<" or "&" in the text shows
      // as written while the bold still works.
      html.append(QStringLiteral("<b>") + tr_(line.mid(1)).toHtmlEscaped() + QStringLiteral("</b>"));
    } else if (line.startsWith(QStringLiteral("--"))) {
      // This has to be tested before the single dash. Otherwise "--password_hint_lowercase" would
      // take that branch and be looked up with a dash still in front of the key.
      html.append(QStringLiteral("&nbsp;&nbsp;• ") + tr_(line.mid(2)).toHtmlEscaped());
    } else if (line.startsWith(u'-')) {
      html.append(QStringLiteral("• ") + tr_(line.mid(1)).toHtmlEscaped());
    } else if (line.startsWith(QStringLiteral("  "))) {
      html.append(QStringLiteral("&nbsp;&nbsp;") + tr_(line.mid(2)).toHtmlEscaped());
    } else {
      html.append(tr_(line).toHtmlEscaped());
    }
  }
  return html.join(QStringLiteral("<br>"));
}

void FieldHintButton::showHint() {
  const QString html = hintHtml();
  // Above the mark when the screen has room there, else below it.
  QTextDocument document;
  // The same HTML is laid out off screen to estimate the tooltip's height before it is shown; the
  // 12 added below leaves some slack.
  document.setHtml(html);
  const int height = int(document.size().height()) + 12;
  QPoint at = mapToGlobal(QPoint(0, 0));
  const QScreen* screen = this->screen();
  // With the mark at y = 200, a height of 132 and the screen's usable top at 0, the tooltip goes
  // to 68. With the mark at y = 100 the result would be -32, so it goes below the mark instead.
  // Without a screen it is placed above.
  if (!screen || at.y() - height >= screen->availableGeometry().top()) {
    at.ry() -= height;
  } else {
    at.ry() += this->height();
  }
  QToolTip::showText(at, html, this);
}

void FieldHintButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor ring = AppTheme::primaryColor();
  painter.setPen(QPen(ring, 1.2));
  painter.setBrush(Qt::NoBrush);
  // The inset of 1 keeps the 1.2-wide ring, which extends 0.6 to each side of its line, from being
  // clipped at the widget's border.
  painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}

namespace {
// A label with its hint mark beside it.
QWidget* labelWithHint(const QString& key, FieldHintButton* hint) {
  auto* row = new QWidget();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(authFieldLabel(key));
  layout->addWidget(hint);
  layout->addStretch(1);
  return row;
}
}  // namespace

SignUpScreen::SignUpScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("signUpScreen"));
  _controller = new SignUpController();
  NavigationService::navigatorKey().put(_controller, SignUpController::tag);
  // The handlers below hold this guarded pointer and test it on use, because they belong to
  // widgets and may run after the controller is gone.
  const QPointer<SignUpController> controller = _controller;

  auto* content = new AuthColumn();
  auto* column = authStack(content, 0);
  column->addWidget(authTitle(QStringLiteral("zenmor_registration_title")));
  column->addSpacing(24);

  // 1. The fields and the legal row.
  auto* fields = new QWidget();
  auto* fieldColumn = authStack(fields, 6);
  const auto toggle = [controller] {
    if (controller) controller->showPasswordToggle();
  };
  // Makes the same options for both password fields, which therefore share one toggle. Capturing
  // toggle by reference works because this helper is called only within the constructor; the
  // assignment copies it into the options.
  const auto passwordOptions = [&toggle] {
    ZenmorTextFieldOptions options;
    options.obscureText = true;
    options.suffixIcon = passwordVisibilityIcon(true);
    options.onSuffixTap = toggle;
    return options;
  };

  fieldColumn->addWidget(authFieldLabel(QStringLiteral("full_name")));
  ZenmorTextFieldOptions nameOptions;
  nameOptions.autofocus = true;
  _name = new ZenmorTextField(tr_(QStringLiteral("full_name")), nameOptions);
  _name->setObjectName(QStringLiteral("nameField"));
  fieldColumn->addWidget(_name);
  fieldColumn->addSpacing(8);

  auto* emailHint = new FieldHintButton(
      {QStringLiteral("*email_hint_title"), QString(), QStringLiteral("-email_hint_format"),
       QStringLiteral("-email_hint_ru_domain"), QStringLiteral("  email_hint_domains")});
  emailHint->setObjectName(QStringLiteral("emailHint"));
  fieldColumn->addWidget(labelWithHint(QStringLiteral("email_address"), emailHint));
  _email = authEmailField(false);
  fieldColumn->addWidget(_email);
  fieldColumn->addSpacing(8);

  auto* passwordHint = new FieldHintButton(
      {QStringLiteral("*password_hint_title"), QString(), QStringLiteral("-password_hint_length"), QString(),
       QStringLiteral("password_hint_complexity"), QStringLiteral("--password_hint_lowercase"),
       QStringLiteral("--password_hint_mixed_case"), QStringLiteral("--password_hint_alphanumeric"),
       QStringLiteral("--password_hint_with_special")});
  passwordHint->setObjectName(QStringLiteral("passwordHint"));
  fieldColumn->addWidget(labelWithHint(QStringLiteral("password"), passwordHint));
  _password = new ZenmorTextField(tr_(QStringLiteral("password")), passwordOptions());
  _password->setObjectName(QStringLiteral("passwordField"));
  fieldColumn->addWidget(_password);
  fieldColumn->addSpacing(8);

  fieldColumn->addWidget(authFieldLabel(QStringLiteral("confirm_password")));
  _confirm = new ZenmorTextField(tr_(QStringLiteral("confirm_password")), passwordOptions());
  _confirm->setObjectName(QStringLiteral("confirmPasswordField"));
  fieldColumn->addWidget(_confirm);
  fieldColumn->addSpacing(8);

  auto* legalRow = new QHBoxLayout();
  legalRow->setContentsMargins(0, 0, 0, 0);
  _legal = new QCheckBox();
  _legal->setObjectName(QStringLiteral("legalCheckBox"));
  takeEnterForToggle(_legal);
  // clicked reports only the user's own changes. With toggled, the setChecked in rebuildForm would
  // be sent back to the controller as if the user had made it.
  connect(_legal, &QCheckBox::clicked, this, [controller](bool checked) {
    if (controller) controller->toggleLegal(checked);
  });
  legalRow->addWidget(_legal, 0, Qt::AlignTop);
  legalRow->addWidget(new AuthLegalLine(QStringLiteral("legal_accept_prefix")), 1);
  fieldColumn->addLayout(legalRow);

  auto* form = new FormSubmitScope(fields, [controller] {
    if (controller) controller->launch(controller->onLogin());
  });
  form->setObjectName(QStringLiteral("signUpForm"));
  column->addWidget(form);
  column->addSpacing(20);

  // 2. The register button and the way back.
  _submit = new FormPrimaryButton(authButtonLabel(QStringLiteral("register_account")));
  _submit->setObjectName(QStringLiteral("registerButton"));
  column->addWidget(_submit);
  column->addSpacing(12);
  auto* back = authTextLink(QStringLiteral("already_have_an_account"), [controller] {
    if (controller) controller->gotoLogin();
  });
  back->setObjectName(QStringLiteral("loginLink"));
  column->addWidget(back, 0, Qt::AlignHCenter);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(authFrame(content, this));

  // The fields must all exist by now, since the controller is given their pointers. It runs before
  // the subscriptions, so the two direct rebuilds at the end are what bring the widgets in line
  // with the state it leaves.
  _controller->onInit(fields, _name, _email, _password, _confirm);
  _controller->subscribe(fields, QStringLiteral("form"), [this] { rebuildForm(); });
  _controller->subscribe(_submit, QStringLiteral("submit-btn"), [this] { rebuildButton(); });
  rebuildForm();
  rebuildButton();
}

void SignUpScreen::rebuildForm() {
  if (!_controller) return;
  const bool hidden = _controller->passwordHidden();
  // One flag drives both fields, so the eye icon in either of them shows or hides the password and
  // its confirmation together.
  for (ZenmorTextField* field : {_password, _confirm}) {
    field->setObscureText(hidden);
    // The field may have no suffix action, in which case only the text masking changes.
    if (QAction* toggle = field->suffixAction()) {
      toggle->setIcon(passwordVisibilityIcon(hidden));
      toggle->setToolTip(tr_(hidden ? QStringLiteral("show_password") : QStringLiteral("hide_password")));
    }
  }
  // The constructor translated these texts once. Setting them again here lets the placeholders
  // pick up the current language whenever the form is rebuilt.
  _name->lineEdit()->setPlaceholderText(tr_(QStringLiteral("full_name")));
  _email->lineEdit()->setPlaceholderText(tr_(QStringLiteral("email_address")));
  _password->lineEdit()->setPlaceholderText(tr_(QStringLiteral("password")));
  _confirm->lineEdit()->setPlaceholderText(tr_(QStringLiteral("confirm_password")));
  _legal->setChecked(_controller->accepted());
}

void SignUpScreen::rebuildButton() {
  if (!_controller) return;
  _submit->setLoading(_controller->isBusy());
  // The button gets a handler only when the box is accepted and nothing is running, which also
  // stops a second press from starting another registration once the busy state has been rebuilt.
  // The handler captures its own guarded copy of the controller pointer, not the screen.
  if (_controller->isBusy() || !_controller->accepted()) {
    _submit->setOnPressed({});
  } else {
    _submit->setOnPressed([controller = _controller] {
      if (controller) controller->launch(controller->onLogin());
    });
  }
}

// Returns null after the controller has been destroyed, even if the screen still exists.
SignUpController* SignUpScreen::controller() const {
  return _controller.data();
}
