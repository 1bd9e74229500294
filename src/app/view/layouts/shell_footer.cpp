/*
 * Shows the legal line as one rich-text label whose links go to UrlService. The constructor sets
 * the label up once, and rebuild writes both style sheet and text from the current palette.
 * Nothing here listens for theme changes, so the owner has to call rebuild after one.
 */
#include "view/layouts/shell_footer.h"

#include "core/config.h"
#include "helpers/services/url_service.h"
#include "view/layouts/shell_palette.h"

ShellFooter::ShellFooter(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("legalFooter"));
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  // Makes the links react to the mouse, which linkActivated depends on.
  setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(this, &QLabel::linkActivated, this, [](const QString& link) { UrlService::goToUrl(link); });
  rebuild();
}

void ShellFooter::rebuild() {
  const ShellPalette& palette = shellPalette();
  // Black or white by theme at alpha 158 of 255, about 62 percent; the border uses 31, about 12
  // percent.
  const QColor text = palette.dark ? QColor(255, 255, 255, 158) : QColor(0, 0, 0, 158);
  const QColor border = palette.dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 31);
  setStyleSheet(QStringLiteral("#legalFooter{background:%1;border-top:1px solid %2;color:%3;font-size:11px;"
                               "padding:4px 8px;}")
                    .arg(cssColor(palette.contentBackground), cssColor(border), cssColor(text)));
  const QString linkCss = QStringLiteral("color:%1;text-decoration:underline;").arg(palette.primary.name());
  auto link = [&](const QString& target, const QString& title) {
    // Address and title are escaped because they land inside an HTML attribute and HTML text.
    return QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>").arg(target.toHtmlEscaped(), linkCss, title.toHtmlEscaped());
  };
  // The operator line is plain text and is escaped here, while link escapes its own arguments.
  const QStringList parts{
      config::operatorLine().toHtmlEscaped(),
      link(QStringLiteral("mailto:") + config::contactEmail(), config::contactEmail()),
      link(QStringLiteral("/docs/"), QStringLiteral("Документация")),
      link(QStringLiteral("/public_offer.html"), QStringLiteral("Оферта")),
      link(QStringLiteral("/privacy.html"), QStringLiteral("Политика")),
      link(QStringLiteral("/consent.html"), QStringLiteral("Согласие на ПДн")),
  };
  setText(parts.join(QStringLiteral(" · ")));
}
