#pragma once

// The preference store, the theme and the language as start-up prepares them, for tests: the store in a
// file of a temporary directory, opened (LocalStorage::init, the saved theme restored), and the texts
// and messages of a language when one is asked for. The destructor forgets all of it again (store,
// theme, texts, paths), so every test starts from the same state.
//
//   test::PreferencesFixture prefs({.language = Language::english()});
//   LocalStorage::setRememberMe(true) ...;
//   prefs.restart();                         // a new process: the file stays, the state is read anew

#include <QString>
#include <QTemporaryDir>

#include <optional>

#include "helpers/services/localizations/language.h"

namespace test {

class PreferencesFixture {
 public:
  struct Options {
    // Open the store at once (false: the test calls LocalStorage::init itself, or checks what happens
    // before it).
    bool open = true;
    // Load the translations and the message catalog of this language.
    std::optional<Language> language = std::nullopt;
  };

  PreferencesFixture() : PreferencesFixture(Options{}) {}
  explicit PreferencesFixture(Options options);
  ~PreferencesFixture();
  PreferencesFixture(const PreferencesFixture&) = delete;
  PreferencesFixture& operator=(const PreferencesFixture&) = delete;

  // The preference file.
  QString file() const;
  // A path inside the fixture's temporary directory.
  QString path(const QString& name) const;
  // What a new process finds: the store closed and opened again from the same file, the theme restored
  // from it.
  void restart();

 private:
  QTemporaryDir _dir;
  Options _options;
};

}  // namespace test
