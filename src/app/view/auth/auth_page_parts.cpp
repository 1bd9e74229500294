/*
 * Builds the pieces that the sign-in pages put together: text labels, the e-mail field, text
 * links, the column and its frame, the password eye and the legal line. The builder functions
 * return widgets without a parent, so the caller has to place them in a layout, which then owns
 * them. Text is passed as translation keys, while the e-mail field receives a string already
 * translated. Most pieces are set up once and left to their page, but the legal line listens for
 * restyling and writes its own text, links and colours again.
 */
#include "view/auth/auth_page_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dev_log.h"
#include "core/launch_in.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/url_service.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_text.h"
#include "view/layouts/auth_layout.h"
#include "widgets/zenmor_text_field.h"

MyText* authTitle(const QString& key) {
  MyTextOptions options;
  options.fontWeight = 700;
  options.textAlign = Qt::AlignHCenter;
  auto* title = new MyText(key, MyTextType::titleLarge, options);
  title->setObjectName(QStringLiteral("authTitle"));
  return title;
}

MyText* authSubtitle(const QString& key) {
  MyTextOptions options;
  options.textAlign = Qt::AlignHCenter;
  options.muted = true;
  auto* subtitle = new MyText(key, MyTextType::bodyMedium, options);
  subtitle->setObjectName(QStringLiteral("authSubtitle"));
  return subtitle;
}

MyText* authFieldLabel(const QString& key) {
  MyTextOptions options;
  options.fontWeight = 600;
  return new MyText(key, MyTextType::labelLarge, options);
}

MyText* authButtonLabel(const QString& key) {
  MyTextOptions options;
  options.fontWeight = 600;
  options.color = QColor(Qt::white);
  // One line without wrapping, so a long translation cannot make the button taller.
  options.maxLines = 1;
  options.softWrap = false;
  return new MyText(key, MyTextType::bodyMedium, options);
}

QVBoxLayout* authStack(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// The hint text is translated here, once, so a page that outlives a language change has to set the
// placeholder again, as the sign-in and reset pages do in their subscriptions.
ZenmorTextField* authEmailField(bool autofocus) {
  ZenmorTextFieldOptions options;
  // This is only a hint to the input method about which keyboard to show; it does not validate the
  // address.
  options.keyboardType = Qt::ImhEmailCharactersOnly;
  options.autofocus = autofocus;
  auto* field = new ZenmorTextField(tr_(QStringLiteral("email_address")), options);
  field->setObjectName(QStringLiteral("emailField"));
  return field;
}

MyButton* authTextLink(const QString& key, std::function<void()> onPressed) {
  MyTextOptions textOptions;
  textOptions.fontWeight = 600;
  textOptions.color = AppTheme::primaryColor();
  MyButtonOptions options;
  options.buttonType = MyButtonType::text;
  options.padding = QMargins(8, 6, 8, 6);
  auto* button = new MyButton(new MyText(key, MyTextType::bodyMedium, textOptions), options);
  button->setOnPressed(std::move(onPressed));
  return button;
}

// Only the height is raised. With a hint of 400 by 300 and a minimum height of 340 the result is
// 400 by 340; a minimum of 280 would leave the hint as it is.
QSize AuthColumn::sizeHint() const {
  const QSize hint = QWidget::sizeHint();
  return {hint.width(), std::max(hint.height(), minimumSizeHint().height())};
}

QWidget* authFrame(QWidget* column, QWidget* page) {
  auto* frame = new AuthLayout(column, page);
  // Both attributes are cleared after the AuthLayout constructor has received the column, so these
  // values replace any set on it during construction.
  column->setAttribute(Qt::WA_TranslucentBackground, false);
  column->setAttribute(Qt::WA_NoSystemBackground, false);
  return frame;
}

namespace {
// Event filter that turns Enter into a click on the watched check box and lets every other event
// through.
class EnterToggles : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the keypad; both count.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // click() also emits clicked, so handlers run as they do for the mouse. Holding the key down
    // toggles once, because repeats are skipped here yet still consumed below.
    if (auto* box = qobject_cast<QCheckBox*>(watched); box && !key->isAutoRepeat()) box->click();
    // Consuming the key keeps it from travelling up to the parent widgets, where Enter could
    // submit the form.
    return true;
  }
};
}  // namespace

void takeEnterForToggle(QCheckBox* checkBox) {
  // The check box is the filter's parent, so the filter lives exactly as long as the box it
  // watches.
  checkBox->installEventFilter(new EnterToggles(checkBox));
}

QIcon passwordVisibilityIcon(bool obscured) {
  QColor color = AppTheme::theme().onSurface;
  color.setAlphaF(0.6f);
  // One icon per look, handed out again: a sign-in page is built at every sign-out, and each new icon
  // left its scaled copy in Qt's pixmap cache under a key no later paint looked up.
  const QByteArray key = QByteArrayLiteral("password-eye:") + (obscured ? "shut:" : "open:") +
                         QByteArray::number(color.rgba(), 16);
  // Whatever the drawing depends on must be part of the key, or one look would be handed out for
  // another. With a black onSurface the alpha of 0.6 becomes 0x99, so the hidden state has the key
  // "password-eye:shut:99000000".
  return cachedIcon(key, [&] {
    const int size = 20;
    // The pixmap has 40 by 40 pixels at a ratio of 2, so the coordinates below run from 0 to 20
    // and the lines stay sharp on dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The eye: two arcs meeting at the corners, and the pupil.
    QPainterPath eye;
    eye.moveTo(2, 10);
    // A quadratic curve reaches only halfway to its control point: from y 10 towards 2 it peaks at
    // 6, and the lower arc at 14. The pupil, from 7.4 to 12.6, therefore fits between them.
    eye.quadTo(10, 2, 18, 10);
    eye.quadTo(10, 18, 2, 10);
    painter.drawPath(eye);
    painter.drawEllipse(QPointF(10, 10), 2.6, 2.6);
    if (obscured) painter.drawLine(QPointF(3.5, 16.5), QPointF(16.5, 3.5));
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
  });
}

AuthLegalLine::AuthLegalLine(QString prefixKey, QWidget* parent)
    : QWidget(parent), _prefixKey(std::move(prefixKey)) {
  setObjectName(QStringLiteral("authLegalLine"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _label = new QLabel(this);
  _label->setWordWrap(true);
  _label->setTextFormat(Qt::RichText);
  _label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  layout->addWidget(_label);
  // QLabel leaves external links closed by default and emits this signal instead. The link carries
  // just the path from linkPaths(), which goes to UrlService as it stands.
  connect(_label, &QLabel::linkActivated, this, [this](const QString& link) {
    launchIn(this, UrlService::goToUrl(link), QStringLiteral("opening a legal page"));
  });
  // The link colour is written into the HTML, so a new theme needs the text built again, not just
  // a repaint.
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &AuthLegalLine::rebuild);
  rebuild();
}

// rebuild() picks these by index, 0 for the terms, 1 for privacy and 2 for the consent, so order
// and count must match the labels there.
QStringList AuthLegalLine::linkPaths() {
  return {QStringLiteral("/public_offer.html"), QStringLiteral("/privacy.html"),
          QStringLiteral("/consent.html")};
}

void AuthLegalLine::rebuild() {
  const QString link = AppTheme::primaryColor().name();
  const QStringList paths = linkPaths();
  const auto anchor = [&](const QString& path, const QString& key) {
    // The three values go in with a single arg() call, so a percent sign followed by a digit in a
    // translation is not taken for another placeholder.
    return QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:none;\">%3</a>")
        .arg(path, link, tr_(key).toHtmlEscaped());
  };
  // Translations are escaped because the label reads rich text. No space is added around the
  // prefix or the connecting words, so any spacing there has to come from the translations.
  _label->setText(tr_(_prefixKey).toHtmlEscaped() + anchor(paths[0], QStringLiteral("legal_terms")) +
                  QStringLiteral(", ") + anchor(paths[1], QStringLiteral("legal_privacy")) +
                  tr_(QStringLiteral("legal_and_also")).toHtmlEscaped() +
                  anchor(paths[2], QStringLiteral("legal_consent")) + QStringLiteral("."));
  // Starting from the label's current palette keeps its other roles. WindowText colours the plain
  // words, while the links have their own inline colour.
  QPalette palette = _label->palette();
  const TextStyle style = MyText::styleFor(MyTextType::bodySmall, MyTextOptions{});
  palette.setColor(QPalette::WindowText, style.color);
  _label->setPalette(palette);
  _label->setFont(style.font);
}
