/*
 * Swaps Qt's own translation when the language changes, keeping at most one translator, with its
 * language code, in a static record that the functions here share.
 */
#include "helpers/services/localizations/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "core/dev_log.h"
#include "helpers/services/localizations/language.h"

namespace {
struct Installed {
  // Becomes null by itself when the application, its parent, deletes the translator, so the checks
  // below never meet a dangling pointer.
  QPointer<QTranslator> translator;
  QString code;
};

Installed& installed() {
  static Installed current;
  return current;
}

void removeInstalled() {
  Installed& current = installed();
  if (current.translator) {
    QCoreApplication::removeTranslator(current.translator);
    delete current.translator;
  }
  current = Installed{};
}
}  // namespace

bool QtTranslations::apply(const Language& language) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // The code alone is not enough: it stays set after the translator is gone.
  if (installed().code == language.code() && installed().translator) return true;
  // Removed before the load, so a failed load leaves Qt's English texts, not the previous
  // language's.
  removeInstalled();
  // English is Qt's own language: nothing to load.
  if (language.code() == Language::english().code()) return false;
  auto* translator = new QTranslator(app);
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // For "ru" this loads "qtbase_ru".
  if (!translator->load(QStringLiteral("qtbase_") + language.code(), directory)) {
    qCWarning(lcApp).noquote() << "Qt's translation for" << language.code() << "is not in" << directory;
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed() = {translator, language.code()};
  return true;
}

QString QtTranslations::installedCode() {
  return installed().translator ? installed().code : QString();
}
