/*
 * Holds the actions and small widgets that several frames share: language and theme switching,
 * flag images, the language list, pop-up menus and the account menu hooks. A click in the language
 * list runs the caller's callback and then chooseLanguage, which starts a coroutine and notifies
 * the theme listeners through the callback given to launchIn. Flags are drawn at twice their
 * logical size and kept in a pixmap cache. Widgets are built from the palette of the moment and
 * don't restyle themselves.
 */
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
#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/theme/theme_customizer.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"
#include "widgets/custom_popup_menu.h"

namespace {
// Takes the language by value: a coroutine's reference parameter could dangle once the caller has
// returned and the coroutine is still suspended.
QCoro::Task<> switchLanguage(Language chosen) {
  if (AppNotifier* notifier = AppNotifier::instance()) {
    co_await notifier->changeLanguage(chosen);
  } else {
    // Without a notifier instance the language is changed directly in ThemeCustomizer.
    co_await ThemeCustomizer::changeLanguage(chosen);
  }
}
}  // namespace

void chooseLanguage(const Language& language) {
  launchIn(nullptr, switchLanguage(language), QStringLiteral("language change"),
           [] { ThemeCustomizer::notify(); });
}

void toggleThemeMode() {
  ThemeCustomizer::setTheme(ThemeCustomizer::instance().themeMode == ThemeMode::dark ? ThemeMode::light
                                                                                     : ThemeMode::dark);
}

namespace {
// A width of 0 means that it follows from the height and the image's proportions. A flag that
// can't be loaded counts as 3 to 2, so height 14 gives 3 * 14 / 2 = 21, and the result is a
// transparent pixmap of that size, which keeps the layout steady.
QPixmap drawnLanguageFlag(const QString& code, int height, int width) {
  QSvgRenderer renderer(AppPaths::assetPath(QStringLiteral("assets/lang/") + code + QStringLiteral(".svg")));
  const QSize natural = renderer.isValid() ? renderer.defaultSize() : QSize(3, 2);
  // The inner qMax prevents a division by zero for an image without height, the outer one an empty
  // pixmap.
  const int w = width > 0 ? width : qMax(1, natural.width() * height / qMax(1, natural.height()));
  const qreal dpr = 2.0;
  // Size in device pixels: a 21 x 14 flag gets a 42 x 28 pixmap.
  QPixmap pixmap(QSize(w, height) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, w * dpr, height * dpr), 4 * dpr, 4 * dpr);
  // Must come before render, since clipping affects only later drawing; it rounds the corners by 4
  // logical pixels.
  painter.setClipPath(clip);
  if (renderer.isValid()) renderer.render(&painter, QRectF(0, 0, w * dpr, height * dpr));
  painter.end();
  // Set after painting, because the drawing above already multiplies by dpr; set earlier, the
  // painter would scale a second time.
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}
}  // namespace

QPixmap languageFlag(const QString& code, int height, int width) {
  // Drawn once per language and size: the bars rebuild their flag on every screen.
  const QByteArray key =
      "flag:" + code.toLatin1() + ':' + QByteArray::number(height) + 'x' + QByteArray::number(width);
  // The key carries every input of the drawing, as in "flag:ru:14x18". A new parameter that
  // changes the image must join the key, or a flag drawn for other values would be returned.
  return cachedPixmap(key, [&] { return drawnLanguageFlag(code, height, width); });
}

// The panel comes without a parent, so the caller has to place it in a widget or layout that owns
// it.
QWidget* buildLanguageSelector(int width, bool bordered, std::function<void()> onChosen) {
  const AdminTheme& palette = AdminTheme::theme();
  auto* panel = new QFrame();
  panel->setObjectName(QStringLiteral("languageSelector"));
  // The width asked for, or more where a language's name needs it: the sign-in screen's narrower panel
  // cut "Английский".
  panel->setMinimumWidth(width);
  // One arg call with four values replaces all markers in a single pass; the border rule has its
  // own %1 filled in beforehand.
  panel->setStyleSheet(
      QStringLiteral("#languageSelector{background:%1;border-radius:8px;%2}"
                     "QPushButton{text-align:left;padding:4px 8px;border:none;border-radius:4px;"
                     "color:%3;background:transparent;}"
                     "QPushButton:hover,QPushButton:pressed{background:%4;}")
          .arg(cssColor(palette.contentTheme.cardBackground),
               bordered ? QStringLiteral("border:1px solid %1;").arg(cssColor(palette.contentTheme.border))
                        : QString(),
               cssColor(palette.contentTheme.onBackground),
               cssColor(QColor(palette.contentTheme.onBackground.red(),
                               palette.contentTheme.onBackground.green(),
                               palette.contentTheme.onBackground.blue(), 20))));
  auto* column = new QVBoxLayout(panel);
  // A borderless panel gets no inner padding either.
  const int padding = bordered ? 8 : 0;
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(0);
  for (const Language& language : Language::languages()) {
    auto* button = new QPushButton(panel);
    button->setObjectName(QStringLiteral("language_") + language.code());
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(languageFlag(language.code(), 14, 18)));
    button->setIconSize(QSize(18, 14));
    // Named in the interface's language, as the rest of the menu reads: the flag beside it tells the
    // language apart for a reader of the other one.
    const QString nameKey =
        language.code() == u"ru" ? QStringLiteral("language_name_ru") : QStringLiteral("language_name_en");
    button->setText(tr_(nameKey));
    // Language and callback are copied into the handler, as the loop variable and the parameter
    // are gone by the time of a click.
    QObject::connect(button, &QPushButton::clicked, panel, [language, onChosen] {
      if (onChosen) onChosen();
      chooseLanguage(language);
    });
    column->addWidget(button);
  }
  return panel;
}

CustomPopupMenu* makePopupMenu(QWidget* button, std::function<QWidget*()> content, double offsetX,
                               double offsetY, QWidget* parent, std::function<void(bool)> onChange) {
  CustomPopupMenuOptions options;
  options.onChange = std::move(onChange);
  options.offsetX = offsetX;
  options.offsetY = offsetY;
  return new CustomPopupMenu(
      button,
      [content = std::move(content)](QWidget* menuParent) -> QWidget* {
        // An empty function or a null result is passed on as a null content widget.
        QWidget* built = content ? content() : nullptr;
        // Content is made without a parent; this hands its ownership to the menu's widget.
        if (built) built->setParent(menuParent);
        return built;
      },
      options, parent);
}

AccountMenuActions& AccountMenuActions::instance() {
  static AccountMenuActions actions;
  return actions;
}
