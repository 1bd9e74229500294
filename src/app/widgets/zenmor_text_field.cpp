#include "widgets/zenmor_text_field.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/kit/outside_text_edit.h"

namespace {
// The error colour of the light and dark schemes of the seed.
QColor errorColor() {
  return AppTheme::theme().dark ? QColor::fromRgb(0xFFB4AB) : QColor::fromRgb(0xBA1A1A);
}
}  // namespace

QColor ZenmorTextField::fillColor() {
  QColor fill = AppTheme::theme().primary;
  fill.setAlpha(qRound(0.06 * 255));
  return fill;
}

ZenmorTextField::ZenmorTextField(const QString& hint, const ZenmorTextFieldOptions& options, QWidget* parent)
    : QWidget(parent), _options(options) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  // The filled box is painted behind a frameless input, so no style sheet touches the form.
  _box = new QWidget(this);
  _box->setObjectName(QStringLiteral("zenmorFieldBox"));
  _box->installEventFilter(this);
  auto* row = new QHBoxLayout(_box);
  row->setContentsMargins(12, 0, 8, 0);
  _edit = new QLineEdit(_box);
  _edit->setFrame(false);
  _edit->setPlaceholderText(hint);
  _edit->setReadOnly(false);
  _edit->setInputMethodHints(options.keyboardType);
  _edit->setEchoMode(options.obscureText.value_or(false) ? QLineEdit::Password : QLineEdit::Normal);
  _edit->setMinimumHeight(48);
  _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  boundOneLineField(_edit);
  row->addWidget(_edit);
  if (!options.suffixIcon.isNull()) {
    _suffix = _edit->addAction(options.suffixIcon, QLineEdit::TrailingPosition);
    connect(_suffix, &QAction::triggered, this, [this] {
      if (auto onTap = _options.onSuffixTap) onTap();
    });
  }
  column->addWidget(_box);

  MyTextOptions errorOptions;
  errorOptions.color = errorColor();
  // A check's worded text or the service's refusal: shown as it is, as far as a message is read.
  errorOptions.literal = true;
  errorOptions.kind = ShownTextKind::message;
  _error = new MyText(QString(), MyTextType::bodySmall, errorOptions, this);
  _error->setObjectName(QStringLiteral("zenmorFieldError"));
  _error->hide();
  column->addWidget(_error);

  connect(_edit, &QLineEdit::textChanged, this, &ZenmorTextField::textChanged);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &ZenmorTextField::restyle);
  restyle();
  _initialText = _edit->text();
}

QString ZenmorTextField::text() const {
  return _edit->text();
}
void ZenmorTextField::setText(const QString& text) {
  _edit->setText(text);
}

void ZenmorTextField::setObscureText(bool obscure) {
  _options.obscureText = obscure;
  _edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

QString ZenmorTextField::errorText() const {
  return _error->isVisibleTo(this) ? _error->text() : QString();
}

void ZenmorTextField::restyle() {
  // Body medium at weight 600 for the text; the hint in the same style, muted.
  const TextStyle style = MyTextStyle::bodyMedium(std::nullopt, 600);
  _edit->setFont(style.font);
  QPalette palette = _edit->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, style.color);
  palette.setColor(QPalette::PlaceholderText, MyTextStyle::bodyMedium(std::nullopt, 600, {}, true).color);
  _edit->setPalette(palette);
  _error->setColor(errorColor());
  _box->update();
  // An error under the field is made again after a switch of language (the kit restyles then): the
  // check's words and the service's refusal both read in the language now shown.
  if (!_error->isHidden()) validate();
}

bool ZenmorTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _box && event->type() == QEvent::Paint) {
    QPainter painter(_box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(QRectF(_box->rect()), kRadius, kRadius);
    return false;
  }
  return QWidget::eventFilter(watched, event);
}

void ZenmorTextField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_shownOnce) return;
  _shownOnce = true;
  if (_options.autofocus) _edit->setFocus(Qt::OtherFocusReason);
}

void ZenmorTextField::showError(const std::optional<QString>& error) {
  // The service's refusal of the field may be among the errors: shown as far as a message is read.
  _error->setText(shownOutsideText(error.value_or(QString()), kShownMessageBound));
  _error->setVisible(error.has_value() && !error->isEmpty());
}

bool ZenmorTextField::validate() {
  if (!_options.validator) {
    showError(std::nullopt);
    return true;
  }
  const std::optional<QString> error = _options.validator(_edit->text());
  showError(error);
  return !error || error->isEmpty();
}

void ZenmorTextField::reset() {
  _edit->setText(_initialText);
  showError(std::nullopt);
}
