/*
 * Points the preference path at a temporary file and resets the store and theme around each use.
 * The constructor sets the path before the store is opened, and `restart` repeats the reset and
 * opening on the same file.
 */
#include "preferences_fixture.h"

#include "core/app_paths.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "run_task.h"

namespace test {

PreferencesFixture::PreferencesFixture(Options options) : _options(std::move(options)) {
  AppPaths::setPreferencesFileForTesting(file());
  LocalStorage::resetForTesting();
  ThemeCustomizer::resetForTesting();
  if (_options.open) {
    runTask(LocalStorage::init());
    ThemeCustomizer::restoreSaved();
  }
  if (_options.language) runTask(ThemeCustomizer::changeLanguage(*_options.language));
}

// The body runs before the members are destroyed, so the temporary directory still exists while
// the store is reset.
PreferencesFixture::~PreferencesFixture() {
  if (_options.language) Translator::resetForTesting();
  LocalStorage::resetForTesting();
  ThemeCustomizer::resetForTesting();
  AppPaths::resetForTesting();
}

QString PreferencesFixture::file() const {
  return _dir.filePath(QStringLiteral("preferences.ini"));
}

QString PreferencesFixture::path(const QString& name) const {
  return _dir.filePath(name);
}

void PreferencesFixture::restart() {
  LocalStorage::resetForTesting();
  ThemeCustomizer::resetForTesting();
  runTask(LocalStorage::init());
  ThemeCustomizer::restoreSaved();
}

}  // namespace test
