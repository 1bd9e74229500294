/*
 * Exercises LocalStorage, and the theme saved through it, against a real preferences file in a
 * temporary directory and an in-memory secure store. The fixture points the process-wide paths and
 * stores at these before anything is opened; a test may then seed the file, call init, and use
 * restart to prove that a value came from disk. Passwords go to the secure store and the other
 * values to the file. The tests cover use before init, missing or misshapen values, and stores
 * that refuse to write.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

namespace {

// Compared as a whole with the exception's text, so rewording the message in LocalStorage means
// changing it here too.
const QString kNotReady = QStringLiteral("Call LocalStorage.init() to initialize local storage");

class LocalStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    prefsFile = _dir.filePath(QStringLiteral("config/preferences.ini"));
    // The path must be in place before init opens the store. The config directory does not exist
    // yet; seed and the tests that write the file by hand create it.
    AppPaths::setPreferencesFileForTesting(prefsFile);
    LocalStorage::resetForTesting();
    ThemeCustomizer::resetForTesting();
    // The test keeps its own pointer to the shared store, to look at the items and operations and
    // to make the store refuse.
    secure = std::make_shared<test::MemorySecureStore>();
    SecureStore::setSharedForTesting(secure);
  }

  // Drops the shared objects while the temporary directory still exists, because _dir is only
  // destroyed after TearDown.
  void TearDown() override {
    LocalStorage::resetForTesting();
    ThemeCustomizer::resetForTesting();
    SecureStore::setSharedForTesting(nullptr);
    AppPaths::resetForTesting();
  }

  // Opens the store as start-up does: the store, then the theme read through it.
  void init() {
    // The order matters: the theme is read through the store, and reading it before init throws.
    test::runTask(LocalStorage::init());
    ThemeCustomizer::restoreSaved();
  }

  // Opens the store again, as the next run of the program does.
  void restart() {
    // Only the state in memory is dropped. The file stays, so whatever is read after this comes
    // from disk.
    LocalStorage::resetForTesting();
    init();
  }

  // Values as an earlier run, or a damaged file, left them (written before init).
  void seed(const QList<QPair<QString, QVariant>>& values) {
    QDir().mkpath(QFileInfo(prefsFile).absolutePath());
    // A separate QSettings object on the same file and format, so the values bypass the checks and
    // conversions of LocalStorage's setters.
    QSettings settings(prefsFile, QSettings::IniFormat);
    for (const auto& [key, value] : values) settings.setValue(key, value);
    // Writes the values out at once, so that a failure shows in the status checked below and not
    // later as a puzzling read.
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
  }

  // The value as it is in the file.
  QVariant stored(const QString& key) {
    // Pending changes of the open store are written first. Before init there is no handle, and the
    // file is read as it stands.
    if (LocalStorage::handle()) LocalStorage::handle()->sync();
    return QSettings(prefsFile, QSettings::IniFormat).value(key);
  }

  // A file that cannot be opened reads as empty content.
  QByteArray fileContent() {
    QFile file(prefsFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString prefsFile;
  std::shared_ptr<test::MemorySecureStore> secure;

 private:
  QTemporaryDir _dir;
};

// Turns the outcome into text so that one comparison checks both type and message. Only
// LocalStorageNotInitialized yields its bare message; another exception gets a prefix, and a
// normal return gives "no error", so neither can equal kNotReady.
QString messageOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const LocalStorageNotInitialized& error) {
    return QString::fromUtf8(error.what());
  } catch (const std::exception& error) {
    return QStringLiteral("unexpected error: ") + QString::fromUtf8(error.what());
  }
  return QStringLiteral("no error");
}

// Relies on the second entry of the language list having the code "ru", which the restart test
// reads back.
const Language& russian() {
  return Language::languages().at(1);
}

// Covers the calls that throw when the store is not open, the asynchronous ones through runTask.
// The password calls are among them, and they too must fail before reaching the secure store,
// hence the check that it saw no operations.
TEST_F(LocalStorageTest, BeforeInitTheStoreOperationsFailAndTouchNothing) {
  struct Case {
    const char* name;
    std::function<void()> operation;
  } cases[] = {
      {"initData", [] { test::runTask(LocalStorage::initData()); }},
      {"setLoggedInUser", [] { test::runTask(LocalStorage::setLoggedInUser(true)); }},
      {"removeLoggedInUser", [] { test::runTask(LocalStorage::removeLoggedInUser()); }},
      {"getLanguage", [] { LocalStorage::getLanguage(); }},
      {"setLanguage", [] { test::runTask(LocalStorage::setLanguage(russian().code())); }},
      {"getCustomizer", [] { LocalStorage::getCustomizer(); }},
      {"setCustomizer", [] { test::runTask(ThemeCustomizer::save(ThemeCustomizer::instance())); }},
      {"getLastAuthEmail", [] { LocalStorage::getLastAuthEmail(); }},
      {"setLastAuthEmail", [] { test::runTask(LocalStorage::setLastAuthEmail(QStringLiteral("a@b.ru"))); }},
      {"getLastAuthPassword", [] { test::runTask(LocalStorage::getLastAuthPassword()); }},
      {"setLastAuthPassword", [] { test::runTask(LocalStorage::setLastAuthPassword(QStringLiteral("pw"))); }},
      {"removeLastAuthPassword", [] { test::runTask(LocalStorage::removeLastAuthPassword()); }},
      {"getRememberMe", [] { LocalStorage::getRememberMe(); }},
      {"setRememberMe", [] { test::runTask(LocalStorage::setRememberMe(true)); }},
      {"setDesktopPushInstallId",
       [] { test::runTask(LocalStorage::setDesktopPushInstallId(QStringLiteral("d1"))); }},
      {"getColumnWidths", [] { LocalStorage::getColumnWidths(QStringLiteral("t")); }},
      {"setColumnWidths",
       [] {
         test::runTask(LocalStorage::setColumnWidths(QStringLiteral("t"), {{"a", 10}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageOf(c.operation), kNotReady);
  }
  EXPECT_FALSE(QFile::exists(prefsFile));
  EXPECT_TRUE(secure->operations.isEmpty());
}

// Unlike the calls in the previous test, these do not throw before init: reads give the default or
// nothing, and writes report false.
TEST_F(LocalStorageTest, BeforeInitRoutesPushIdAndFiltersGiveTheirDefaults) {
  const QSet<QString> defaults{QStringLiteral("open")};
  EXPECT_EQ(LocalStorage::getLastAppRoute(QStringLiteral("u1")), std::nullopt);
  EXPECT_FALSE(
      test::runTask(LocalStorage::setLastAppRoute(QStringLiteral("/app/issues/mine"), QStringLiteral("u1"))));
  EXPECT_EQ(LocalStorage::getDesktopPushInstallId(), std::nullopt);
  // The blank id is turned down before the store is asked for. A usable id such as "d1" throws at
  // this stage, as the previous test shows.
  EXPECT_FALSE(test::runTask(LocalStorage::setDesktopPushInstallId(QStringLiteral("   "))));
  EXPECT_EQ(LocalStorage::getListFilterSet(QStringLiteral("f"), {QStringLiteral("open")}, defaults),
            defaults);
  EXPECT_FALSE(test::runTask(LocalStorage::setListFilterSet(QStringLiteral("f"), defaults)));
  EXPECT_FALSE(LocalStorage::getListFilterBool(QStringLiteral("b")));
  EXPECT_FALSE(test::runTask(LocalStorage::setListFilterBool(QStringLiteral("b"), true)));
  EXPECT_EQ(LocalStorage::getStringList(QStringLiteral("test_tr")), std::nullopt);
  EXPECT_FALSE(QFile::exists(prefsFile));
}

TEST_F(LocalStorageTest, EveryValueSurvivesARestart) {
  init();
  EXPECT_TRUE(test::runTask(LocalStorage::setLoggedInUser(true)));
  EXPECT_TRUE(test::runTask(LocalStorage::setLanguage(russian().code())));
  EXPECT_TRUE(test::runTask(LocalStorage::setLastAuthEmail(QStringLiteral("anna@example.ru"))));
  EXPECT_TRUE(test::runTask(LocalStorage::setRememberMe(true)));
  EXPECT_TRUE(
      test::runTask(LocalStorage::setLastAppRoute(QStringLiteral("/app/issues/mine"), QStringLiteral("u1"))));
  // Saved with blanks around it and read back without them after the restart.
  EXPECT_TRUE(test::runTask(LocalStorage::setDesktopPushInstallId(QStringLiteral("  desktop:macos:0011  "))));
  EXPECT_TRUE(test::runTask(
      LocalStorage::setListFilterSet(QStringLiteral("issues_mine_statuses"), {QStringLiteral("open")})));
  EXPECT_TRUE(
      test::runTask(LocalStorage::setListFilterBool(QStringLiteral("notifications_unread_only"), true)));
  EXPECT_TRUE(test::runTask(
      LocalStorage::setColumnWidths(QStringLiteral("users"), {{"name", 180.5}, {"mail", 240}})));
  // Saves a separate object and not the shared instance, so the dark theme found after the restart
  // can only come from the file.
  ThemeCustomizer dark;
  dark.themeMode = ThemeMode::dark;
  EXPECT_TRUE(test::runTask(ThemeCustomizer::save(dark)));

  restart();
  EXPECT_TRUE(LocalStorage::seededLoggedInUser());
  EXPECT_EQ(ThemeCustomizer::instance().themeMode, ThemeMode::dark);
  EXPECT_EQ(LocalStorage::getLanguage(), QStringLiteral("ru"));
  EXPECT_EQ(LocalStorage::getLastAuthEmail(), QStringLiteral("anna@example.ru"));
  EXPECT_TRUE(LocalStorage::getRememberMe());
  EXPECT_EQ(LocalStorage::getLastAppRoute(QStringLiteral("u1")), QStringLiteral("/app/issues/mine"));
  // The route is kept per user: u1's route is not offered to u2.
  EXPECT_EQ(LocalStorage::getLastAppRoute(QStringLiteral("u2")), std::nullopt);
  EXPECT_EQ(LocalStorage::getDesktopPushInstallId(), QStringLiteral("desktop:macos:0011"));
  // The defaults are empty here, so "open" must have come from the file.
  EXPECT_EQ(LocalStorage::getListFilterSet(QStringLiteral("issues_mine_statuses"),
                                           {QStringLiteral("open"), QStringLiteral("resolved")}, {}),
            QSet<QString>{QStringLiteral("open")});
  EXPECT_TRUE(LocalStorage::getListFilterBool(QStringLiteral("notifications_unread_only")));
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments.
  EXPECT_EQ(LocalStorage::getColumnWidths(QStringLiteral("users")),
            (QMap<QString, double>{{"name", 180.5}, {"mail", 240}}));

  EXPECT_TRUE(test::runTask(LocalStorage::removeLoggedInUser()));
  // The seeded flag is looked at again only after a new start, which shows that the removal
  // reached the file.
  restart();
  EXPECT_FALSE(LocalStorage::seededLoggedInUser());
}

// Missing values come in two forms that callers must tell apart: the language and the push id are
// nullopt, while the email and the password are empty text.
TEST_F(LocalStorageTest, AnEmptyStoreReadsAsTheDefaults) {
  init();
  EXPECT_FALSE(LocalStorage::seededLoggedInUser());
  EXPECT_EQ(ThemeCustomizer::instance().themeMode, ThemeMode::light);
  EXPECT_EQ(LocalStorage::getLanguage(), std::nullopt);
  EXPECT_EQ(LocalStorage::getLastAuthEmail(), QString());
  EXPECT_FALSE(LocalStorage::getRememberMe());
  EXPECT_EQ(LocalStorage::getDesktopPushInstallId(), std::nullopt);
  EXPECT_TRUE(LocalStorage::getColumnWidths(QStringLiteral("users")).isEmpty());
  EXPECT_EQ(test::runTask(LocalStorage::getLastAuthPassword()), QString());
}

// Each seeded value is readable by QSettings but has the wrong shape, such as a list where one
// text is expected. Filter b is valid JSON but a list of numbers, and filter c an object, so both
// count as unreadable and give the defaults.
TEST_F(LocalStorageTest, ValuesOfTheWrongShapeReadAsTheDefaults) {
  seed({
      {"user", QStringLiteral("maybe")},
      {"remember_me", QStringList{"1", "2"}},
      {"lang_code", QStringList{"ru", "en"}},
      {"last_auth_email", QStringList{"a", "b"}},
      {"theme_customizer", QStringLiteral("{not json")},
      {"list_filter_a", QStringLiteral("not json")},
      {"list_filter_b", QStringLiteral("[1,2]")},
      {"list_filter_c", QStringLiteral("{\"open\":true}")},
      {"list_filter_flag", QStringLiteral("yes")},
      {"table_column_widths_t", QStringLiteral("[120, 80]")},
  });
  init();
  const QSet<QString> defaults{QStringLiteral("open")};
  // Wider than the defaults, so that a result of just "open" points to the defaults and not to the
  // whole allowed set.
  const QSet<QString> allowed{QStringLiteral("open"), QStringLiteral("closed")};
  EXPECT_FALSE(LocalStorage::seededLoggedInUser());
  EXPECT_FALSE(LocalStorage::getRememberMe());
  EXPECT_EQ(LocalStorage::getLanguage(), std::nullopt);
  EXPECT_EQ(LocalStorage::getLastAuthEmail(), QString());
  EXPECT_EQ(ThemeCustomizer::instance().themeMode, ThemeMode::light);
  for (const char* name : {"a", "b", "c"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LocalStorage::getListFilterSet(QString::fromUtf8(name), allowed, defaults), defaults);
  }
  EXPECT_FALSE(LocalStorage::getListFilterBool(QStringLiteral("flag")));
  EXPECT_TRUE(LocalStorage::getColumnWidths(QStringLiteral("t")).isEmpty());
}

TEST_F(LocalStorageTest, RememberedRoutes) {
  struct Case {
    const char* name;
    std::optional<QString> storedForU1;
    QString userId;
    std::optional<QString> expected;
  } cases[] = {
      {"blanks around are trimmed", QStringLiteral("  /app/ws/journal \t"), "u1",
       QStringLiteral("/app/ws/journal")},
      {"blanks only", QStringLiteral("   "), "u1", std::nullopt},
      {"nothing stored", std::nullopt, "u1", std::nullopt},
      {"another user", QStringLiteral("/app/ws/journal"), "u2", std::nullopt},
      {"no user id", QStringLiteral("/app/ws/journal"), "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The steps depend on their order: close the store, delete its file, seed the new value, then
    // open. A store left open could still hold the route of the previous case.
    LocalStorage::resetForTesting();
    QFile::remove(prefsFile);
    // The key ends in the user id, so a read for u2 looks for another key and finds nothing.
    if (c.storedForU1) seed({{"last_app_route_u1", *c.storedForU1}});
    init();
    EXPECT_EQ(LocalStorage::getLastAppRoute(c.userId), c.expected);
  }
}

TEST_F(LocalStorageTest, RoutesAndPushIdsThatCannotBeStoredAreRefusedWithoutWriting) {
  init();
  struct Case {
    const char* name;
    std::function<QCoro::Task<bool>()> write;
  } cases[] = {
      {"route without user id",
       [] { return LocalStorage::setLastAppRoute(QStringLiteral("/app/issues/mine"), {}); }},
      {"empty route", [] { return LocalStorage::setLastAppRoute({}, QStringLiteral("u1")); }},
      {"blank push id", [] { return LocalStorage::setDesktopPushInstallId(QStringLiteral(" \t ")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(test::runTask(c.write()));
  }
  // Returning false is not enough: a refused write must not leave even an empty key behind.
  EXPECT_TRUE(LocalStorage::handle()->allKeys().isEmpty());
}

TEST_F(LocalStorageTest, FilterSetsAreStoredSortedAndReadThroughTheAllowedValues) {
  init();
  EXPECT_TRUE(test::runTask(LocalStorage::setListFilterSet(
      QStringLiteral("issues_admin_statuses"), {QStringLiteral("resolved"), QStringLiteral("open")})));
  // The set was given as resolved, open but is written in sorted order, so the same set gives the
  // same text however it was built.
  EXPECT_EQ(stored(QStringLiteral("list_filter_issues_admin_statuses")).toString(),
            QStringLiteral(R"(["open","resolved"])"));

  const QSet<QString> allowed{QStringLiteral("open"), QStringLiteral("in_progress")};
  const QSet<QString> defaults{QStringLiteral("open"), QStringLiteral("in_progress")};
  // Only a value that was never stored gives the defaults. A stored list is cut down to the
  // allowed values, and an empty result stays empty: ["archived"] gives no filters, not open and
  // in_progress.
  struct Case {
    const char* name;
    std::optional<QStringList> stored;
    QSet<QString> expected;
  } cases[] = {
      {"one allowed, one not", QStringList{"open", "archived"}, {QStringLiteral("open")}},
      {"empty list is not the defaults", QStringList{}, {}},
      {"none allowed", QStringList{"archived"}, {}},
      {"never stored", std::nullopt, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule is checked first on the plain function and then through the store, so a difference
    // between the two points to the reading or writing of the list.
    EXPECT_EQ(decodeStoredStringSet(c.stored, allowed, defaults), c.expected);
    if (c.stored) {
      ASSERT_TRUE(LocalStorage::setStringList(QStringLiteral("list_filter_s"), *c.stored));
    } else {
      // The cases share one key, so the value left by the case before has to be removed to get
      // "never stored".
      LocalStorage::handle()->remove(QStringLiteral("list_filter_s"));
    }
    EXPECT_EQ(LocalStorage::getListFilterSet(QStringLiteral("s"), allowed, defaults), c.expected);
  }
}

// One width that is not a number discards the whole map: {"name":120,"mail":"80"} gives nothing at
// all, not just name = 120. Text is not converted, even when it looks like a number.
TEST_F(LocalStorageTest, ColumnWidthsAreAllOrNothing) {
  struct Case {
    const char* name;
    QString stored;
    QMap<QString, double> expected;
  } cases[] = {
      {"numbers", QStringLiteral(R"({"name":120,"mail":80.5})"), {{"name", 120}, {"mail", 80.5}}},
      {"one member is text", QStringLiteral(R"({"name":120,"mail":"80"})"), {}},
      {"one member is null", QStringLiteral(R"({"name":120,"mail":null})"), {}},
      {"empty text", QString(), {}},
      {"not an object", QStringLiteral("[120]"), {}},
      {"not JSON", QStringLiteral("name=120"), {}},
  };
  init();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written through the handle, because setColumnWidths takes only numbers and could not produce
    // the damaged texts.
    LocalStorage::handle()->setValue(QStringLiteral("table_column_widths_t"), c.stored);
    EXPECT_EQ(LocalStorage::getColumnWidths(QStringLiteral("t")), c.expected);
  }
}

// The stored name must match exactly, so "Dark" falls back to light just like broken JSON or a
// missing member.
TEST_F(LocalStorageTest, InitRestoresTheSavedTheme) {
  struct Case {
    const char* name;
    std::optional<QString> stored;
    ThemeMode expected;
  } cases[] = {
      {"dark", QStringLiteral(R"({"theme":"dark"})"), ThemeMode::dark},
      {"capital initial", QStringLiteral(R"({"theme":"Dark"})"), ThemeMode::light},
      {"no theme member", QStringLiteral(R"({"mode":"dark"})"), ThemeMode::light},
      {"not JSON", QStringLiteral("dark"), ThemeMode::light},
      {"absent", std::nullopt, ThemeMode::light},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStorage::resetForTesting();
    QFile::remove(prefsFile);
    ThemeCustomizer::instance().themeMode = ThemeMode::dark;  // init must replace whatever was there
    if (c.stored) seed({{"theme_customizer", *c.stored}});
    init();
    EXPECT_EQ(ThemeCustomizer::instance().themeMode, c.expected);
  }
}

TEST_F(LocalStorageTest, TheRememberedPasswordLivesOnlyInTheSecureStore) {
  init();
  const QString password = QStringLiteral("s3cr3t-Пароль");
  test::runTask(LocalStorage::setLastAuthPassword(password));
  EXPECT_EQ(secure->items.value(QStringLiteral("last_auth_password")), password);
  EXPECT_EQ(test::runTask(LocalStorage::getLastAuthPassword()), password);
  // Looks for the ASCII part only, as the other letters may be stored in an encoded form.
  EXPECT_FALSE(fileContent().contains("s3cr3t"));

  test::runTask(LocalStorage::removeLastAuthPassword());
  EXPECT_FALSE(secure->items.contains(QStringLiteral("last_auth_password")));
  // Reading a password that has been removed gives empty text, not an error.
  EXPECT_EQ(test::runTask(LocalStorage::getLastAuthPassword()), QString());
}

// The refusal reaches the caller as SecureStoreError for writing, reading and removing alike.
// There is no fallback to the preferences file, which the last check confirms.
TEST_F(LocalStorageTest, ARefusingSecureStoreFailsThePasswordAndWritesItNowhereElse) {
  init();
  secure->setRefusing(true);
  EXPECT_THROW(test::runTask(LocalStorage::setLastAuthPassword(QStringLiteral("s3cr3t"))), SecureStoreError);
  EXPECT_THROW(test::runTask(LocalStorage::getLastAuthPassword()), SecureStoreError);
  EXPECT_THROW(test::runTask(LocalStorage::removeLastAuthPassword()), SecureStoreError);
  EXPECT_TRUE(secure->items.isEmpty());
  EXPECT_FALSE(fileContent().contains("s3cr3t"));
}

TEST_F(LocalStorageTest, AStoreThatCannotBeWrittenReportsFalseAndKeepsRunning) {
  // The preference file's directory is taken by a plain file, so nothing can be written.
  const QString blocker = QFileInfo(prefsFile).absolutePath();
  // Creates only the directory above. The config path itself is then taken by a file, and the
  // inner block closes that file before init runs.
  QDir().mkpath(QFileInfo(blocker).absolutePath());
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  init();
  EXPECT_EQ(ThemeCustomizer::instance().themeMode, ThemeMode::light);
  // An open store that cannot write reports false, whereas the same call before init throws.
  // Callers have to handle both.
  EXPECT_FALSE(test::runTask(LocalStorage::setRememberMe(true)));
  EXPECT_FALSE(
      test::runTask(LocalStorage::setLastAppRoute(QStringLiteral("/app/issues/mine"), QStringLiteral("u1"))));
}

// The first line is a section header without its closing bracket. The entries under [General], the
// section QSettings uses for keys without a group, must still be read.
TEST_F(LocalStorageTest, ADamagedFileKeepsWhatCanBeReadAndLaterWritesSucceed) {
  QDir().mkpath(QFileInfo(prefsFile).absolutePath());
  {
    QFile file(prefsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[broken\n[General]\nremember_me=true\nlang_code=ru\n");
  }
  init();
  EXPECT_TRUE(LocalStorage::getRememberMe());
  EXPECT_EQ(LocalStorage::getLanguage(), QStringLiteral("ru"));
  // A successful write is reported as one.
  EXPECT_TRUE(test::runTask(LocalStorage::setLastAuthEmail(QStringLiteral("anna@example.com"))));
  EXPECT_TRUE(test::runTask(LocalStorage::setRememberMe(false)));

  // The language was not set in this test, so finding it after the restart shows that rewriting
  // the damaged file kept the entries that could be read.
  restart();
  EXPECT_EQ(LocalStorage::getLastAuthEmail(), QStringLiteral("anna@example.com"));
  EXPECT_FALSE(LocalStorage::getRememberMe());
  EXPECT_EQ(LocalStorage::getLanguage(), QStringLiteral("ru"));
}

}  // namespace
