/*
 * Exercises the catalog that turns message keys into texts, by writing small JSON files into a
 * temporary asset tree, loading them for one language and asking for keys. Error texts and events
 * come from two folders and end up in two maps, and a load replaces the error map before it reads
 * the events. The catalog is one object shared by the whole process, as are the manifest and
 * reader overrides, so state has to be put back between tests. A test writes its files first, then
 * sets an override if it needs one, then loads, then looks keys up.
 */
#include "helpers/services/messages/app_message_catalog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/message_test_support.h"

using msgtest::AssetDir;
using msgtest::loadCatalog;
using msgtest::russian;

namespace {

// Clears the shared catalog on both sides of a test, so texts loaded by one test can't answer the
// lookups of the next, even when an assertion ends a test early.
class AppMessageCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { AppMessageCatalog::instance().resetForTesting(); }
  void TearDown() override {
    // An empty function removes the override. Left in place, it would hand its listing or its
    // exception to the loads of later tests.
    AppMessageCatalog::setAssetManifestForTesting({});
    AppMessageCatalog::instance().resetForTesting();
  }

  // An empty optional means there is no entry. An entry that exists but has no usable text gives
  // the key itself, so the two results must be kept apart in assertions.
  static std::optional<QString> text(const QString& key) {
    return AppMessageCatalog::instance().textByErrorKey(key);
  }

  AssetDir assets;
};

TEST_F(AppMessageCatalogTest, ChoosesTheTextOfTheLanguageThenEnglishThenTheKey) {
  assets.write("assets/errors/common_err.json", R"({
    "both": {"en": "Both EN", "ru": "Both RU"},
    "only_en": {"en": "Only EN"},
    "only_ru": {"ru": "Only RU"},
    "null_ru": {"en": "Null EN", "ru": null},
    "number": {"en": 42},
    "neither": {"de": "Deutsch"},
    "plain": "not an entry",
    "array": ["not", "an entry"]
  })");

  // For "null_ru" in Russian, the null counts as missing and the English "Null EN" is taken.
  // "only_ru" in English has nothing to fall back to, since Russian is no substitute, and yields
  // its own key. The number 42 becomes the text "42", while values that aren't JSON objects are no
  // entries at all.
  struct Case {
    bool inRussian;
    const char* key;
    std::optional<QString> expected;
  } cases[] = {
      {false, "both", "Both EN"},     {true, "both", "Both RU"},       {true, "only_en", "Only EN"},
      {false, "only_ru", "only_ru"},  {true, "only_ru", "Only RU"},    {true, "null_ru", "Null EN"},
      {false, "number", "42"},        {true, "neither", "neither"},    {false, "plain", std::nullopt},
      {false, "array", std::nullopt}, {false, "absent", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.inRussian ? " in Russian" : " in English"));
    // The texts are picked for one language while loading, so a change of language takes a new
    // load before the lookup.
    loadCatalog(c.inRussian ? russian() : Language::english());
    EXPECT_EQ(text(c.key), c.expected);
  }
}

// "Later" means later by name, not by time of writing: "m_err.json" is written last, yet
// "x_err.json" sorts after it and supplies "dup". Keys found in a single file, such as "a_only",
// survive the merge. A file has to carry the suffix that belongs to its folder, or it is skipped.
TEST_F(AppMessageCatalogTest, ReadsOnlyCatalogFilesAndTheLaterFileWins) {
  assets.write("assets/errors/a_err.json", R"({"dup": {"en": "from a"}, "a_only": {"en": "A"}})");
  assets.write("assets/errors/x_err.json", R"({"dup": {"en": "from x"}})");
  assets.write("assets/errors/m_err.json", R"({"dup": {"en": "from m"}})");
  assets.write("assets/errors/notes.json", R"({"stray": {"en": "not a catalog file"}})");
  assets.write("assets/errors/b_event.json", R"({"stray_event": {"en": "event in the error folder"}})");
  assets.write("assets/event/c_err.json", R"({"stray_error": {"en": "error in the event folder"}})");
  assets.write("assets/event/k_event.json", R"({"ev": {"en": "event", "view": true}})");

  loadCatalog(Language::english());

  EXPECT_EQ(text("dup"), "from x");
  EXPECT_EQ(text("a_only"), "A");
  EXPECT_EQ(text("stray"), std::nullopt);
  EXPECT_EQ(text("stray_event"), std::nullopt);
  EXPECT_EQ(text("stray_error"), std::nullopt);
  EXPECT_FALSE(AppMessageCatalog::instance().eventByKey("stray_event"));
  // Stops the test on an empty result, because the next line dereferences the optional.
  ASSERT_TRUE(AppMessageCatalog::instance().eventByKey("ev"));
  EXPECT_EQ(AppMessageCatalog::instance().eventByKey("ev")->text, "event");
}

TEST_F(AppMessageCatalogTest, EventEntriesCarryViewAndStatus) {
  assets.write("assets/event/auth_event.json", R"({
    "shown": {"en": "Shown", "view": true},
    "hidden": {"en": "Hidden", "view": false},
    "no_view": {"en": "No view"},
    "view_text": {"en": "View as text", "view": "true"},
    "view_one": {"en": "View as number", "view": 1},
    "warn": {"en": "W", "view": true, "stat": "warn"},
    "warning_caps": {"en": "W", "view": true, "stat": "WARNING"},
    "error": {"en": "E", "view": true, "stat": "error"},
    "error_caps": {"en": "E", "view": true, "stat": "Error"},
    "success": {"en": "S", "view": true, "stat": "success"},
    "numeric": {"en": "N", "view": true, "stat": 3},
    "ru_only": {"ru": "Только по-русски", "view": true}
  })");
  loadCatalog(Language::english());

  // Only a JSON true makes an event visible: the text "true" and the number 1 both count as false.
  // The status ignores letter case, and an absent, unknown or non-text "stat" gives info.
  // "ru_only" keeps its view flag although its English text falls back to the key.
  struct Case {
    const char* key;
    bool view;
    AppMessageStatus status;
    QString text;
  } cases[] = {
      {"shown", true, AppMessageStatus::info, "Shown"},
      {"hidden", false, AppMessageStatus::info, "Hidden"},
      {"no_view", false, AppMessageStatus::info, "No view"},
      {"view_text", false, AppMessageStatus::info, "View as text"},
      {"view_one", false, AppMessageStatus::info, "View as number"},
      {"warn", true, AppMessageStatus::warn, "W"},
      {"warning_caps", true, AppMessageStatus::warn, "W"},
      {"error", true, AppMessageStatus::error, "E"},
      {"error_caps", true, AppMessageStatus::error, "E"},
      {"success", true, AppMessageStatus::info, "S"},
      {"numeric", true, AppMessageStatus::info, "N"},
      {"ru_only", true, AppMessageStatus::info, "ru_only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto event = AppMessageCatalog::instance().eventByKey(c.key);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->key, c.key);
    EXPECT_EQ(event->view, c.view);
    EXPECT_EQ(event->status, c.status);
    EXPECT_EQ(event->text, c.text);
  }
}

// A broken file fails the load. A broken error file changes nothing; a broken event file comes after the
// new error map is in place, so only the event map stays in the old language.
TEST_F(AppMessageCatalogTest, ABrokenFileFailsTheLoadAndKeepsWhatWasNotReplaced) {
  const QByteArray goodErrors = R"({"e": {"en": "E en", "ru": "E ru"}})";
  const QByteArray goodEvents = R"({"v": {"en": "V en", "ru": "V ru", "view": true}})";

  struct Case {
    const char* name;
    const char* brokenPath;
    QByteArray brokenContent;
    QString errorTextAfter;
    QString eventTextAfter;
  } cases[] = {
      {"error file is not JSON", "assets/errors/common_err.json", "{\"e\": ", "E en", "V en"},
      {"error file is an array", "assets/errors/common_err.json", "[1, 2]", "E en", "V en"},
      {"error file is empty", "assets/errors/common_err.json", "", "E en", "V en"},
      {"event file is not JSON", "assets/event/auth_event.json", "nope", "E ru", "V en"},
      {"event file is a text", "assets/event/auth_event.json", "\"text\"", "E ru", "V en"},
  };
  // Both good files are written again for each row, since the row before left one of them broken.
  // The English load then sets the known state that the failed Russian load is measured against.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    assets.write("assets/errors/common_err.json", goodErrors);
    assets.write("assets/event/auth_event.json", goodEvents);
    loadCatalog(Language::english());

    assets.write(c.brokenPath, c.brokenContent);
    EXPECT_THROW(loadCatalog(russian()), std::exception);
    EXPECT_EQ(text("e"), c.errorTextAfter);
    ASSERT_TRUE(AppMessageCatalog::instance().eventByKey("v"));
    EXPECT_EQ(AppMessageCatalog::instance().eventByKey("v")->text, c.eventTextAfter);
  }
}

TEST_F(AppMessageCatalogTest, AListedFileThatCannotBeReadFailsTheLoad) {
  assets.write("assets/errors/common_err.json", R"({"e": {"en": "E"}})");
  // The override gets the folder with its trailing slash and returns full asset paths. It lists
  // one file that exists and one that doesn't.
  AppMessageCatalog::setAssetManifestForTesting([](const QString& directory) {
    return QStringList{directory + "common_err.json", directory + "gone_err.json"};
  });
  try {
    loadCatalog(Language::english());
    FAIL() << "the load should fail";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("assets/errors/gone_err.json")) << e.what();
  }
  // The readable file came first in the list, yet its entry isn't there: the error map is replaced
  // only once the listed error files have all been read.
  EXPECT_EQ(text("e"), std::nullopt);
}

// Collects Qt's log messages while it lives and puts the former handler back when destroyed. The
// list is static because Qt takes a plain function pointer as handler, so the lambda can't capture
// an object. Two captures alive at once would share, and clear, the same list.
class DevLogCapture {
 public:
  DevLogCapture() {
    lines() = {};
    _previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
  }
  ~DevLogCapture() { qInstallMessageHandler(_previous); }
  static QStringList& lines() {
    static QStringList all;
    return all;
  }

 private:
  QtMessageHandler _previous;
};

// Without a listing, only the files known to ship are tried; the ones that are there are read in
// ascending name order, whatever the order of the known list.
TEST_F(AppMessageCatalogTest, UnreadableManifestFallsBackToTheKnownFiles) {
  // "auth_err.json" sorts before "common_err.json", so "dup" ends as "from common".
  // "extra_err.json" exists on disk but can't be found without a listing.
  assets.write("assets/errors/common_err.json", R"({"dup": {"en": "from common"}, "c": {"en": "C"}})");
  assets.write("assets/errors/auth_err.json", R"({"dup": {"en": "from auth"}})");
  assets.write("assets/errors/extra_err.json", R"({"extra": {"en": "not a known file"}})");
  assets.write("assets/event/issues_event.json", R"({"v": {"en": "V", "view": true}})");
  AppMessageCatalog::setAssetManifestForTesting(
      [](const QString&) -> QStringList { throw std::runtime_error("manifest unreadable"); });

  DevLogCapture capture;
  loadCatalog(Language::english());

  EXPECT_EQ(text("dup"), "from common");
  EXPECT_EQ(text("c"), "C");
  EXPECT_EQ(text("extra"), std::nullopt);
  EXPECT_TRUE(AppMessageCatalog::instance().eventByKey("v"));
  // The logged path is the folder and the file suffix joined, which is why no real file name
  // appears in it.
  EXPECT_TRUE(DevLogCapture::lines().contains(
      "Failed to read asset manifest for assets/errors/_err.json: manifest unreadable"))
      << DevLogCapture::lines().join('\n').toStdString();
  EXPECT_TRUE(DevLogCapture::lines().contains(
      "Failed to read asset manifest for assets/event/_event.json: manifest unreadable"));
}

TEST_F(AppMessageCatalogTest, MissingAssetDirectoryLeavesEmptyCatalogsWithoutFailing) {
  assets.write("assets/errors/common_err.json", R"({"e": {"en": "E"}})");
  loadCatalog(Language::english());
  ASSERT_EQ(text("e"), "E");

  // The base now points at a folder that doesn't exist. The first load proved that "e" was there,
  // so its absence afterwards shows that a successful load with no files empties the map.
  AppPaths::setAssetBaseForTesting(assets.base() + "/nowhere");
  DevLogCapture capture;
  EXPECT_NO_THROW(loadCatalog(Language::english()));
  EXPECT_EQ(text("e"), std::nullopt);
  // One message for the error folder and one for the event folder.
  EXPECT_EQ(DevLogCapture::lines().filter(QRegularExpression("^Failed to read asset manifest for ")).size(),
            2);
}

TEST_F(AppMessageCatalogTest, EmptyListingAlsoTriesTheKnownFiles) {
  assets.write("assets/errors/issues_err.json", R"({"i": {"en": "I"}})");
  AppMessageCatalog::setAssetManifestForTesting([](const QString&) { return QStringList{}; });
  loadCatalog(Language::english());
  EXPECT_EQ(text("i"), "I");
}

// Catalog files are read through the shared asset cache: once per process, also when a fallback file
// is probed before it is loaded.
TEST_F(AppMessageCatalogTest, CatalogFilesAreReadOnceThroughTheAssetCache) {
  assets.write("assets/errors/common_err.json", R"({"e": {"en": "E", "ru": "Е"}})");
  assets.write("assets/event/auth_event.json", R"({"v": {"en": "V", "view": true}})");
  AppMessageCatalog::setAssetManifestForTesting([](const QString&) { return QStringList{}; });
  QStringList reads;
  // Records a name only after the file was opened, so probing known files that don't exist adds
  // nothing to the list. The path is taken by value because a coroutine may outlive a reference to
  // its argument.
  AssetTextCache::setReaderForTesting([&reads](QString path) -> QCoro::Task<std::optional<QByteArray>> {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return std::nullopt;
    reads.append(QFileInfo(path).fileName());
    co_return file.readAll();
  });
  loadCatalog(Language::english());
  loadCatalog(russian());
  // The reader refers to the local list "reads", so it must be removed before that list goes out
  // of scope.
  AssetTextCache::setReaderForTesting({});

  // The expected letter is the Cyrillic one from the Russian text, which looks like the Latin E
  // but differs from it. It proves the second load switched language using cached content.
  EXPECT_EQ(text("e"), "Е");
  EXPECT_EQ(reads, (QStringList{"common_err.json", "auth_event.json"}));
}

}  // namespace
