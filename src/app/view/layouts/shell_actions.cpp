#include "view/layouts/shell_actions.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "app_notifier.h"
#include "core/app_paths.h"
#include "core/config.h"
#include "core/dev_log.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/auth_service.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "view/layouts/about_info.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_palette.h"

void chooseLanguage(const Language& language) {
  [](Language chosen) -> QCoro::Task<> {
    try {
      if (AppNotifier* notifier = AppNotifier::instance()) {
        co_await notifier->changeLanguage(chosen);
      } else {
        co_await ThemeCustomizer::changeLanguage(chosen);
      }
      ThemeCustomizer::notify();
    } catch (const std::exception& e) {
      qCWarning(lcApp).noquote() << "language change failed:" << e.what();
    }
  }(language);
}

void toggleThemeMode() {
  ThemeCustomizer::setTheme(ThemeCustomizer::instance().themeMode == ThemeMode::dark ? ThemeMode::light
                                                                                      : ThemeMode::dark);
}

void logOutAndOpenSignIn() {
  []() -> QCoro::Task<> {
    try {
      co_await AuthService::instance().logout();
    } catch (const std::exception& e) {
      qCWarning(lcApp).noquote() << "logout:" << e.what();
    }
    NavigationService::navigatorKey().offAllNamed(QStringLiteral("/auth/login"));
  }();
}

QPixmap languageFlag(const QString& code, int height, int width) {
  QSvgRenderer renderer(AppPaths::assetPath(QStringLiteral("assets/lang/") + code + QStringLiteral(".svg")));
  const QSize natural = renderer.isValid() ? renderer.defaultSize() : QSize(3, 2);
  const int w = width > 0 ? width : qMax(1, natural.width() * height / qMax(1, natural.height()));
  const qreal dpr = 2.0;
  QPixmap pixmap(QSize(w, height) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, w * dpr, height * dpr), 4 * dpr, 4 * dpr);
  painter.setClipPath(clip);
  if (renderer.isValid()) renderer.render(&painter, QRectF(0, 0, w * dpr, height * dpr));
  painter.end();
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QWidget* buildLanguageSelector(int width, bool bordered, std::function<void()> onChosen) {
  const ShellPalette& palette = shellPalette();
  auto* panel = new QFrame();
  panel->setObjectName(QStringLiteral("languageSelector"));
  panel->setFixedWidth(width);
  panel->setStyleSheet(QStringLiteral("#languageSelector{background:%1;border-radius:8px;%2}"
                                      "QPushButton{text-align:left;padding:4px 8px;border:none;border-radius:4px;"
                                      "color:%3;background:transparent;}"
                                      "QPushButton:hover,QPushButton:pressed{background:%4;}")
                           .arg(cssColor(palette.cardBackground),
                                bordered ? QStringLiteral("border:1px solid %1;").arg(cssColor(palette.border))
                                         : QString(),
                                cssColor(palette.contentOnBackground),
                                cssColor(QColor(palette.contentOnBackground.red(), palette.contentOnBackground.green(),
                                                palette.contentOnBackground.blue(), 20))));
  auto* column = new QVBoxLayout(panel);
  const int padding = bordered ? 8 : 0;
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(0);
  for (const Language& language : Language::languages()) {
    auto* button = new QPushButton(panel);
    button->setObjectName(QStringLiteral("language_") + language.code());
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(languageFlag(language.code(), 14, 18)));
    button->setIconSize(QSize(18, 14));
    button->setText(language.languageName());
    QObject::connect(button, &QPushButton::clicked, panel, [language, onChosen] {
      if (onChosen) onChosen();
      chooseLanguage(language);
    });
    column->addWidget(button);
  }
  return panel;
}

AccountMenuActions& AccountMenuActions::instance() {
  static AccountMenuActions actions;
  return actions;
}

void showAboutProgramModal(QWidget* parent) {
  const ShellPalette& palette = shellPalette();
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("aboutProgramModal"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr_(QStringLiteral("about_program")));
  dialog->setMinimumSize(520, 480);
  dialog->resize(520, 560);
  auto* outer = new QVBoxLayout(dialog);
  auto* body = new QLabel(dialog);
  body->setObjectName(QStringLiteral("aboutProgramBody"));
  body->setWordWrap(true);
  body->setTextFormat(Qt::RichText);
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  body->setText(tr_(QStringLiteral("loading")));
  auto* scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  outer->addWidget(scroll);
  auto* close = new QPushButton(tr_(QStringLiteral("close")), dialog);
  close->setObjectName(QStringLiteral("aboutProgramClose"));
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  outer->addWidget(close, 0, Qt::AlignRight);
  dialog->open();

  [](QPointer<QLabel> label, QColor accent) -> QCoro::Task<> {
    const AboutInfo info = co_await loadAboutInfo();
    if (!label) co_return;
    const QString accentCss = accent.name();
    auto section = [&](const char* key) {
      return QStringLiteral("<p style='color:%1;font-weight:700;margin-top:16px'>%2</p>")
          .arg(accentCss, tr_(QString::fromLatin1(key)).toHtmlEscaped());
    };
    QString html = QStringLiteral("<h2 style='text-align:center'>%1</h2><p style='text-align:center'>%2</p><p>%3</p>")
                       .arg(tr_(QStringLiteral("app_name")).toHtmlEscaped(),
                            tr_(QStringLiteral("about_program_tagline")).toHtmlEscaped(),
                            tr_(QStringLiteral("about_program_intro")).toHtmlEscaped());
    html += section("about_program_features_title") + QStringLiteral("<ul>");
    for (const char* key : {"about_program_feature_orgs", "about_program_feature_products",
                            "about_program_feature_warehouse", "about_program_feature_journals",
                            "about_program_feature_supply_plans", "about_program_feature_reports",
                            "about_program_feature_team", "about_program_feature_crossplatform"}) {
      html += QStringLiteral("<li>%1</li>").arg(tr_(QString::fromLatin1(key)).toHtmlEscaped());
    }
    html += QStringLiteral("</ul>") + section("about_program_versions_title");
    html += QStringLiteral("<p>%1: <b>%2</b><br>%3: <b>%4</b></p>")
                .arg(tr_(QStringLiteral("client_version")).toHtmlEscaped(), info.clientVersion.toHtmlEscaped(),
                     tr_(QStringLiteral("server_version")).toHtmlEscaped(), info.serverVersion.toHtmlEscaped());
    html += section("about_program_contact_title");
    html += QStringLiteral("<p>%1</p><p style='color:%2;font-weight:700'>%3</p>")
                .arg(tr_(QStringLiteral("about_program_contact_message")).toHtmlEscaped(), accentCss,
                     config::contactEmail().toHtmlEscaped());
    label->setText(html);
  }(QPointer<QLabel>(body), QColor(0x1E88E5));
  Q_UNUSED(palette);
}
