/*
 * Checks the translator against translation files written into a temporary asset base: the text a
 * key gives in English and Russian, what is shown without an entry, and which keys are recorded. A
 * test typically writes files, loads a language through Translator::changeLanguage and looks keys
 * up with tr_. Two records are followed: the stored list of keys found in no file, and the
 * fallen-back keys of the current language. Translator, asset text cache, preferences store and
 * paths are shared by the whole process, so the fixture resets them around each test.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <iostream>

#include "core/app_paths.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"

namespace {

// The tests count on this order of the list, English at 0 and Russian at 1. They also compare the
// addresses of the returned objects, so languages() has to hand out the same list on each call.
const Language& english() {
  return Language::languages().at(0);
}
const Language& russian() {
  return Language::languages().at(1);
}

// Collects developer-log lines while alive.
class LogCapture {
 public:
  // The list is emptied before the handler goes in, so a capture starts without the lines of an
  // earlier one. The lambda captures nothing, as a Qt message handler must be a plain function,
  // hence the static list.
  LogCapture() {
    lines().clear();
    _previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
  }
  // Puts back the handler that was active before, so nested captures have to end in reverse order.
  ~LogCapture() { qInstallMessageHandler(_previous); }
  static QStringList& lines() {
    static QStringList l;
    return l;
  }

 private:
  QtMessageHandler _previous = nullptr;
};

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    useAssetBase(QStringLiteral("assets-base"));
    // Set before the store is opened, so that the record of missing keys goes into the temporary
    // directory.
    AppPaths::setPreferencesFileForTesting(_dir.filePath(QStringLiteral("preferences.ini")));
    LocalStorage::resetForTesting();
    test::runTask(LocalStorage::init());
    Translator::resetForTesting();
    AssetTextCache::clearForTesting();
    // With an empty reader the cache reads the real files that writeAsset creates.
    AssetTextCache::setReaderForTesting({});
  }

  void TearDown() override {
    // The reader of the last test counts into a local map that is gone by now, so it is dropped
    // first.
    AssetTextCache::setReaderForTesting({});
    AssetTextCache::clearForTesting();
    Translator::resetForTesting();
    LocalStorage::resetForTesting();
    AppPaths::resetForTesting();
  }

  // Points the asset base at a fresh directory of its own.
  void useAssetBase(const QString& name) {
    // Later writeAsset calls follow to this directory, so files have to be written after the
    // switch.
    _base = _dir.filePath(name);
    QDir().mkpath(_base);
    AppPaths::setAssetBaseForTesting(_base);
  }

  void writeAsset(const QString& relativePath, const QByteArray& content) {
    const QString path = QDir(_base).filePath(relativePath);
    // QFile does not create missing parent directories such as assets/lang.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }

  static bool load(const Language& language) { return test::runTask(Translator::changeLanguage(language)); }

  // The record as written, once the keys met meanwhile are.
  static QStringList recorded() {
    // The record is written from the event loop, not during the lookup, so pending events have to
    // run before the store is read. A record that was never written reads as an empty list.
    QCoreApplication::processEvents();
    return LocalStorage::getStringList(QStringLiteral("test_tr")).value_or(QStringList());
  }

 private:
  QTemporaryDir _dir;
  QString _base;
};

TEST_F(TranslatorTest, EachEntryGivesTheTextOfTheLanguage) {
  // In an object, missing or null Russian falls back to English: "only_en" shows "Close" in both
  // languages. In an array the position is the language, English then Russian, and a gap falls
  // back to the key: "array_one" shows "Back" in English but "array_one" in Russian. A bare text
  // or number counts as an entry without a usable text.
  writeAsset(QStringLiteral("assets/lang/1_general_tr.json"), R"({
    "both": {"en": "Save", "ru": "Сохранить"},
    "only_en": {"en": "Close"},
    "neither": {"de": "Schließen"},
    "null_ru": {"en": "Open", "ru": null},
    "array_one": ["Back"],
    "array_both": ["Yes", "Да"],
    "array_null_ru": ["No", null],
    "plain": "Just a text",
    "number": 42
  })");
  struct Case {
    const char* key;
    const char* english;
    const char* russian;
  } cases[] = {
      {"both", "Save", "Сохранить"},
      {"only_en", "Close", "Close"},
      {"neither", "neither", "neither"},
      {"null_ru", "Open", "Open"},
      {"array_one", "Back", "array_one"},
      {"array_both", "Yes", "Да"},
      {"array_null_ru", "No", "array_null_ru"},
      {"plain", "plain", "plain"},
      {"number", "number", "number"},
  };
  for (const Language* language : {&english(), &russian()}) {
    ASSERT_TRUE(load(*language));
    for (const Case& c : cases) {
      SCOPED_TRACE(language->code().toStdString() + " " + c.key);
      EXPECT_EQ(tr_(QString::fromUtf8(c.key)),
                QString::fromUtf8(language == &english() ? c.english : c.russian));
    }
  }
  EXPECT_TRUE(recorded().isEmpty());  // every key has an entry, even when the entry is the key itself
}

// The record of fallen-back keys is what a run of the program is checked against for untranslated texts:
// it names each key looked up that the current language has no text of its own for, and nothing else.
TEST_F(TranslatorTest, KeysWithoutATextOfTheLanguageAreRecordedAsFallenBack) {
  writeAsset(QStringLiteral("assets/lang/1_button_tr.json"), R"({
    "both": {"en": "Save", "ru": "Сохранить"},
    "only_en": {"en": "Close"},
    "neither": {"de": "Schließen"},
    "null_ru": {"en": "Open", "ru": null},
    "array_one": ["Back"],
    "array_both": ["Yes", "Да"],
    "plain": "Just a text",
    "number": 42,
    "fixed_later": {"en": "Old"}
  })");
  // Read after 1_button_tr.json, and its entries replace earlier ones whole, without merging
  // languages. "both" thereby loses its Russian text, while "fixed_later" gains one.
  writeAsset(QStringLiteral("assets/lang/1_support_tr.json"),
             R"({"fixed_later": {"en": "New", "ru": "Новый"}, "both": ["Save"]})");
  struct Case {
    const char* key;
    bool fallenInEnglish;
    bool fallenInRussian;
  } cases[] = {
      {"both", false, true},  // the later file's entry has no Russian text
      {"only_en", false, true},
      {"neither", true, true},
      {"null_ru", false, true},
      {"array_one", false, true},
      {"array_both", false, false},
      {"plain", true, true},
      {"number", true, true},
      {"fixed_later", false, false},  // the later file gives both
      {"not_in_any_file", true, true},
      {"Already shown text", false, false},
      {"anna@example.ru", false, false},
  };
  for (const Language* language : {&english(), &russian()}) {
    SCOPED_TRACE(language->code().toStdString());
    ASSERT_TRUE(load(*language));
    // Cleared after the load, so the list holds the lookups of this round and nothing from the
    // previous language.
    Translator::clearFallenBackKeys();
    EXPECT_TRUE(Translator::fallenBackKeys().isEmpty());
    QStringList expected;
    for (const Case& c : cases) {
      tr_(QString::fromUtf8(c.key));
      tr_(QString::fromUtf8(c.key));  // seen twice, listed once
      if (language == &english() ? c.fallenInEnglish : c.fallenInRussian)
        expected.append(QString::fromUtf8(c.key));
    }
    // The keys come back sorted, not in the order in which they were looked up.
    expected.sort();
    EXPECT_EQ(Translator::fallenBackKeys(), expected);
  }
  Translator::clearFallenBackKeys();
  // A key that has its own Russian text, looked up after the clearing, must not fill the list
  // again.
  tr_(QStringLiteral("array_both"));
  EXPECT_TRUE(Translator::fallenBackKeys().isEmpty());
}

TEST_F(TranslatorTest, LaterGroupFilesReplaceEarlierOnesAndPlaceholdersAreFilled) {
  // "issue_files_count" is an array here and an object in the later file, so replacement has to
  // work across the two forms as well.
  writeAsset(QStringLiteral("assets/lang/1_button_tr.json"),
             R"({"dup": {"en": "From buttons"}, "issue_files_count": ["old {count}"]})");
  writeAsset(
      QStringLiteral("assets/lang/1_support_tr.json"),
      R"({"dup": {"en": "From support"}, "issue_files_count": {"en": "{count} files ({count} new), {other}"}})");
  ASSERT_TRUE(load(english()));
  EXPECT_EQ(tr_(QStringLiteral("dup")), QStringLiteral("From support"));
  // Both occurrences of {count} are filled from the one value. {other} has no value and stays as
  // written, braces included.
  EXPECT_EQ(tr_(QStringLiteral("issue_files_count"), {{QStringLiteral("count"), QStringLiteral("3")}}),
            QStringLiteral("3 files (3 new), {other}"));
  EXPECT_EQ(tr_(QStringLiteral("issue_files_count")), QStringLiteral("{count} files ({count} new), {other}"));
}

TEST_F(TranslatorTest, MissingKeysShowAsWordsAndOnlyKeysAreRecorded) {
  // Being a key and being shown as words are separate questions. "ws_nav_reports" becomes "Ws Nav
  // Reports", but a dot or a leading, trailing or doubled underscore leaves the text as it is,
  // although it still counts as a key and is recorded. Capitals, spaces, hyphens and non-Latin
  // letters rule a key out.
  struct Case {
    QString text;
    QString shown;
    bool isKey;
  } cases[] = {
      {"ws_nav_reports", "Ws Nav Reports", true},
      {"report_2024", "Report 2024", true},
      {"auth.login.failed", "Auth.login.failed", true},
      {"_leading", "_leading", true},
      {"trailing_", "trailing_", true},
      {"double__underscore", "double__underscore", true},
      // Anything that is not shaped like a key is shown exactly as it is and never recorded.
      {"Уже переведённый текст", "Уже переведённый текст", false},
      {"Hello", "Hello", false},
      {"Back_To", "Back_To", false},
      {"two words", "two words", false},
      {"Отчёт 2024.xlsx", "Отчёт 2024.xlsx", false},
      {"anna@example.ru", "anna@example.ru", false},
      {"ws-nav", "ws-nav", false},
      {"", "", false},
  };
  writeAsset(QStringLiteral("assets/lang/1_general_tr.json"), R"({"known": {"en": "Known"}})");
  // The same texts go through twice, before and after a load. The record expected after the second
  // round is the same list, so the load neither loses nor doubles a key.
  for (const bool loaded : {false, true}) {
    if (loaded) {
      ASSERT_TRUE(load(english()));
    }
    QStringList expectedRecord;
    for (const Case& c : cases) {
      SCOPED_TRACE((loaded ? "after a load: " : "before any load: ") + c.text.toStdString());
      EXPECT_EQ(Translator::isKey(c.text), c.isKey);
      EXPECT_EQ(tr_(c.text), c.shown);
      EXPECT_EQ(Translator::autoTranslate(c.text), c.shown);
      if (c.isKey) expectedRecord.append(c.text);
    }
    EXPECT_EQ(recorded(), expectedRecord);
  }
}

TEST_F(TranslatorTest, EveryMissingKeyIsRecordedOnceInOrderAndKept) {
  QStringList keys;
  for (int i = 0; i < 300; ++i) keys.append(QStringLiteral("missing_key_%1").arg(i));
  for (const QString& key : keys) tr_(key);
  for (const QString& key : keys) tr_(key);  // seen again: not recorded twice
  EXPECT_EQ(recorded(), keys);

  // Dropping the store and opening it again forces the list to come from the preferences file, not
  // from memory.
  LocalStorage::resetForTesting();  // the next run reads what was written
  test::runTask(LocalStorage::init());
  EXPECT_EQ(recorded(), keys);
}

// Names of outside data shaped like keys reach the translator wherever a screen takes them for texts:
// each costs little however many came before, and the record keeps the first of them up to its bound.
TEST_F(TranslatorTest, TenThousandKeyLikeNamesCostLittleAndTheRecordStaysBounded) {
  QStringList names;
  for (int i = 0; i < 10000; ++i) names.append(QStringLiteral("outside_name_%1").arg(i));
  // Processor time of this thread is what gets judged, so a busy machine does not fail the test;
  // the wall time is merely printed.
  const qint64 start = test::threadCpuMs();
  QElapsedTimer wall;
  wall.start();
  // The prefix "outside_name_" has 13 characters, so mid(13) leaves the number: "outside_name_42"
  // has to show as "Outside Name 42".
  for (const QString& name : names) EXPECT_EQ(tr_(name), QStringLiteral("Outside Name %1").arg(name.mid(13)));
  // Kept inside the measured span so that the deferred writing of the record counts too.
  const QStringList record = recorded();
  const qint64 ms = test::threadCpuMs() - start;
  std::cout << "  10,000 key-like names: " << ms << " ms of the thread, " << wall.elapsed() << " ms in all"
            << std::endl;
  EXPECT_LT(ms, test::kHostileBoundMs / 10);
  // The first 2000 names stay, "outside_name_0" to "outside_name_1999"; the other 8000 are still
  // shown as words but no longer recorded.
  EXPECT_EQ(record, names.mid(0, 2000));  // the record's bound
}

TEST_F(TranslatorTest, AFailedLoadKeepsThePreviousLanguage) {
  struct Case {
    const char* name;
    std::optional<QByteArray> supportFile;  // nothing: no file at all in the new asset base
    QString logged;
  } cases[] = {
      {"no translation file", std::nullopt,
       QStringLiteral("No translation files found by pattern *_tr.json in assets/lang/.")},
      {"not a JSON object", QByteArray(R"(["both", "Сохранить"])"), QStringLiteral("not a JSON object")},
      {"parse error", QByteArray(R"({"both": {"ru": "Сохранить")"), QStringLiteral("1_support_tr.json")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads English from a base of its own, then moves to a second base where the
    // Russian load has to fail.
    useAssetBase(QStringLiteral("good-") + QString::fromUtf8(c.name));
    writeAsset(QStringLiteral("assets/lang/1_general_tr.json"),
               R"({"both": {"en": "Save", "ru": "Сохранить"}})");
    ASSERT_TRUE(load(english()));

    useAssetBase(QStringLiteral("bad-") + QString::fromUtf8(c.name));
    if (c.supportFile) {
      // This file is valid and has the Russian text, so the failure comes from the support file
      // alone: one bad file rejects the whole load.
      writeAsset(QStringLiteral("assets/lang/1_general_tr.json"),
                 R"({"both": {"en": "Save", "ru": "Сохранить"}})");
      writeAsset(QStringLiteral("assets/lang/1_support_tr.json"), *c.supportFile);
    }
    // Started after the good load, so the lines searched below come from the failing one.
    LogCapture log;
    EXPECT_FALSE(load(russian()));
    // Still the English text, although the general file of the bad base offers a Russian one in
    // two of the cases.
    EXPECT_EQ(tr_(QStringLiteral("both")), QStringLiteral("Save"));
    EXPECT_TRUE(LogCapture::lines().join('\n').contains(c.logged))
        << LogCapture::lines().join('\n').toStdString();
  }
}

TEST_F(TranslatorTest, VariantsGiveTheTextOfTheAskedLanguage) {
  writeAsset(QStringLiteral("assets/lang/01_csv_tr.json"), R"({
    "csv_name": {"en": "Name", "ru": "Имя"},
    "csv_code": {"en": "Code"},
    "csv_qty": {"en": "Qty", "ru": ""},
    "csv_unit": ["Unit", "Ед."]
  })");
  ASSERT_TRUE(load(russian()));
  // Russian is current throughout. An object gives the text of the asked code, and English when
  // that is missing or empty: "csv_qty" with "ru" gives "Qty", "csv_name" with "de" gives "Name".
  // An array entry ignores the code and gives the current Russian text, and an unknown key is
  // shown as words.
  struct Case {
    const char* key;
    const char* code;
    const char* expected;
  } cases[] = {
      {"csv_name", "ru", "Имя"},      {"csv_name", "en", "Name"},
      {"csv_name", "de", "Name"},     {"csv_code", "ru", "Code"},
      {"csv_qty", "ru", "Qty"},       {"csv_unit", "en", "Ед."},  // no variants: current
      {"csv_none", "en", "Csv None"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code);
    EXPECT_EQ(Translator::translateVariant(QString::fromUtf8(c.key), QString::fromUtf8(c.code)),
              QString::fromUtf8(c.expected));
  }
}

TEST_F(TranslatorTest, LookupsDuringALoadSeeThePreviousLanguageAndFilesAreReadOnce) {
  writeAsset(QStringLiteral("assets/lang/1_general_tr.json"),
             R"({"both": {"en": "Save", "ru": "Сохранить"}})");
  writeAsset(QStringLiteral("assets/lang/1_auth_tr.json"), R"({"login": {"en": "Sign in", "ru": "Войти"}})");
  QMap<QString, int> reads;
  // The count is taken before the wait, so the captured map is not touched after resuming. The
  // path is a parameter by value and lives in the coroutine, which makes it usable after the wait.
  AssetTextCache::setReaderForTesting([&reads](QString path) -> QCoro::Task<std::optional<QByteArray>> {
    ++reads[QFileInfo(path).fileName()];
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return std::nullopt;
    co_return file.readAll();
  });
  ASSERT_TRUE(load(english()));

  // Both written files are cached by now, so the load is held up by reads of files that do not
  // exist, such as 1_support_tr.json. The task is left suspended there while the lookups below
  // run.
  auto switching = Translator::changeLanguage(russian());
  // Halfway through the reads nothing of Russian is visible yet.
  EXPECT_EQ(tr_(QStringLiteral("both")), QStringLiteral("Save"));
  EXPECT_EQ(tr_(QStringLiteral("login")), QStringLiteral("Sign in"));
  EXPECT_TRUE(test::runTask(std::move(switching)));
  EXPECT_EQ(tr_(QStringLiteral("both")), QStringLiteral("Сохранить"));
  EXPECT_EQ(tr_(QStringLiteral("login")), QStringLiteral("Войти"));

  ASSERT_TRUE(load(english()));
  // Three loads ran: English, Russian, English. The existing files were read in the first and came
  // from the cache afterwards.
  EXPECT_EQ(reads.value(QStringLiteral("1_general_tr.json")), 1);
  EXPECT_EQ(reads.value(QStringLiteral("1_auth_tr.json")), 1);
  EXPECT_EQ(reads.value(QStringLiteral("1_support_tr.json")), 3);  // a missing file is tried on every load
}

}  // namespace
