#include "helpers/theme/app_style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_proxy_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {
const QString kInter = QStringLiteral("Inter");

// "Inter-SemiBoldItalic.otf" → "Semi Bold Italic", "Inter-Italic.otf" → "Italic".
QString styleOfFile(const QString& file) {
  const QString name = QFileInfo(file).completeBaseName().section(u'-', 1);
  QString style;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (i > 0 && name[i].isUpper() && name[i - 1].isLower()) style += u' ';
    style += name[i];
  }
  return style;
}

// Whether the system's fonts already serve this face from the same file: the build takes the shipped
// files from the system's Inter package, and where that package is installed, registering each file
// again costs the start a parse of every face for glyphs that are drawn alike. The same size and the same
// table directory (which holds every table's length and checksum) make the same file; any difference,
// or a style the system does not list, and the shipped file is registered.
bool servedBySystem(const QString& shipped, const QStringList& systemStyles) {
  constexpr qint64 kTableDirectory = 4096;
  const QString name = QFileInfo(shipped).fileName();
  if (!systemStyles.contains(styleOfFile(name))) return false;
  const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                   QStringLiteral("fonts/opentype/inter/") + name);
  if (installed.isEmpty()) return false;
  QFile ours(shipped);
  QFile theirs(installed);
  if (!ours.open(QIODevice::ReadOnly) || !theirs.open(QIODevice::ReadOnly) || ours.size() != theirs.size())
    return false;
  const QByteArray head = ours.read(kTableDirectory);
  return !head.isEmpty() && head == theirs.read(kTableDirectory);
}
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
  const QStringList systemStyles = files.isEmpty() ? QStringList() : QFontDatabase::styles(kInter);
  for (const QString& file : files) {
    if (servedBySystem(dir.filePath(file), systemStyles) ||
        QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0) {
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
