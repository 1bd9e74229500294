/*
 * Builds the legal line from configuration and translations and shows it as rich text in one
 * label. footerParts is the common source: parts, links and rebuild each call it anew, so they
 * agree on order and on which parts are left out. The constructor and each restyle run rebuild; an
 * activated link goes to openLink, which prefers the handler shared by all footers and otherwise
 * asks the desktop to open it.
 */
#include "widgets/legal_footer.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/config.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {
struct Part {
  QString text;
  QString link;  // empty: plain text
};

QList<Part> footerParts() {
  QList<Part> parts;
  // The year is filled in before the name is joined on, so a percent sign in the translated name
  // is not taken for a placeholder.
  parts.append(
      {QStringLiteral("© %1 ").arg(Clock::now().date().year()) + tr_(QStringLiteral("app_name")), {}});
  // An operator line that the build did not set leaves no empty part behind.
  if (!config::operatorLine().trimmed().isEmpty()) parts.append({config::operatorLine().trimmed(), {}});
  const QString email = config::contactEmail().trimmed();
  // A blank address adds no part, since a bare "mailto:" would be a link without a recipient.
  if (!email.isEmpty()) parts.append({email, QStringLiteral("mailto:") + email});
  parts.append({tr_(QStringLiteral("legal_footer_docs")), QStringLiteral("/docs/")});
  parts.append({tr_(QStringLiteral("legal_footer_offer")), QStringLiteral("/public_offer.html")});
  parts.append({tr_(QStringLiteral("legal_footer_privacy")), QStringLiteral("/privacy.html")});
  parts.append({tr_(QStringLiteral("legal_footer_consent")), QStringLiteral("/consent.html")});
  return parts;
}

// Returned by reference so that setLinkHandler can assign to the one static function, which is
// created on first use.
std::function<void(const QString&)>& linkHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

QColor foreground() {
  return AppTheme::theme().dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
}
}  // namespace

LegalFooter::LegalFooter(QWidget* parent) : QWidget(parent), _label(new QLabel(this)) {
  setObjectName(QStringLiteral("legalFooter"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 6, 12, 6);
  _label->setObjectName(QStringLiteral("legalFooterText"));
  _label->setTextFormat(Qt::RichText);
  _label->setAlignment(Qt::AlignCenter);
  _label->setWordWrap(true);
  // With this off, the label emits linkActivated instead of opening the link itself, so
  // activations pass through openLink.
  _label->setOpenExternalLinks(false);
  _label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(_label, &QLabel::linkActivated, this, &LegalFooter::openLink);
  layout->addWidget(_label);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &LegalFooter::rebuild);
  rebuild();
}

QStringList LegalFooter::parts() const {
  QStringList out;
  for (const Part& p : footerParts()) out << p.text;
  return out;
}

QStringList LegalFooter::links() const {
  QStringList out;
  for (const Part& p : footerParts()) {
    if (!p.link.isEmpty()) out << p.link;
  }
  return out;
}

void LegalFooter::rebuild() {
  QFont font(MyTextStyle::fontFamily());
  font.setPixelSize(11);
  _label->setFont(font);
  QColor text = foreground();
  // The palette colours the plain parts only; links carry their own colour in the HTML below, so a
  // restyle has to renew both.
  text.setAlphaF(0.62);
  QPalette palette = _label->palette();
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  _label->setPalette(palette);

  const QString primary = AppTheme::theme().primary.name();
  QStringList html;
  for (const Part& p : footerParts()) {
    if (p.link.isEmpty()) {
      html << p.text.toHtmlEscaped();
    } else {
      // The three values go in with a single arg call, so a "%1" or "%3" inside a link or text is
      // not replaced in turn. Escaping keeps quotes and ampersands from breaking the markup.
      html << QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline;\">%3</a>")
                  .arg(p.link.toHtmlEscaped(), primary, p.text.toHtmlEscaped());
    }
  }
  _label->setText(QStringLiteral("<div style=\"line-height:130%;\">") + html.join(QStringLiteral(" · ")) +
                  QStringLiteral("</div>"));
  // The label refreshes itself; this repaints the background and top line, which paintEvent takes
  // from the theme.
  update();
}

void LegalFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::theme().scaffoldBackground);
  QColor border = foreground();
  border.setAlphaF(0.12);
  // Drawn after the fill, because the translucent line blends with the background beneath it.
  painter.fillRect(QRect(0, 0, width(), 1), border);
}

// Setting an empty function brings back the default opening in openLink.
void LegalFooter::setLinkHandler(std::function<void(const QString&)> handler) {
  linkHandler() = std::move(handler);
}

void LegalFooter::openLink(const QString& link) {
  // The handler receives the link as written in the footer, before any resolving.
  if (linkHandler()) {
    linkHandler()(link);
    return;
  }
  QUrl url(link);
  // A "mailto:" link has a scheme and stays as it is; "/docs/" has none, so it is joined to the
  // service origin.
  if (url.isRelative()) url = QUrl(config::serviceOrigin()).resolved(url);
  QDesktopServices::openUrl(url);
}
