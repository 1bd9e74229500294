#include "helpers/theme/app_style.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_proxy_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/my_text_style.h"

namespace {
const QString kInter = QStringLiteral("Inter");
}  // namespace

QString AppStyle::fontFamily() {
  return kInter;
}

int AppStyle::loadFonts() {
  static int loaded = -1;
  if (loaded >= 0) return loaded;
  loaded = 0;
  const QDir dir(AppPaths::assetPath(QStringLiteral("assets/fonts")));
  const QStringList files = dir.entryList({QStringLiteral("Inter-*.otf")}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    if (QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0) {
      ++loaded;
    } else {
      qCWarning(lcApp) << "Cannot load font" << dir.filePath(file);
    }
  }
  if (loaded == 0) qCWarning(lcApp) << "No Inter font files in" << dir.path() << "- using a system face";
  return loaded;
}

void AppStyle::init(ThemeMode mode) {
  loadFonts();
  MyTextStyle::resetFontStyles();
  MyTextStyle::setFontFamily(kInter);
  AdminTheme::setTheme(mode);
  changeMyTheme(mode);
}

void AppStyle::changeMyTheme(ThemeMode mode) {
  AppTheme::setThemeFromMode(mode);
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    if (!qobject_cast<AppProxyStyle*>(QApplication::style())) QApplication::setStyle(new AppProxyStyle);
    QFont font(MyTextStyle::fontFamily());
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setPalette(AppTheme::theme().palette());
  }
  restyle();
}

void AppStyle::restyle() {
  emit notifier()->restyled();
}

StyleNotifier* AppStyle::notifier() {
  // Never deleted: widgets may disconnect from it while the application is being torn down.
  static auto* instance = new StyleNotifier;
  return instance;
}
