// The shipped texts match the code: every translation key and message key that the code names
// literally has an English and a Russian text, and every shipped text file can be read.
//
// What counts as naming a key (in src/app, comments left out):
//   translation keys  the first argument of tr_(…) or Translator::translate(…), when it is a literal
//                     shaped like a key (lower-case letters, digits, "_" and ".");
//   event keys        the first argument of showEvent(…) or resolveEvent(…);
//   error keys        the second argument of showErrorFromException(…) or resolveError(…), and a dotted
//                     literal given to anything named …Key or …key (fallback keys, client keys, the
//                     resolver's own keys).
// A literal is "…", u"…", or one of those inside QStringLiteral(…), QLatin1String(…) or QString(…).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/app_message_resolver.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"

namespace {

// The test build knows its source directory (tests/); __FILE__ may be relative to the build directory.
const QDir& repositoryRoot() {
#ifdef QT_TESTCASE_SOURCEDIR
  static const QDir root(QStringLiteral(QT_TESTCASE_SOURCEDIR "/.."));
#else
  static const QDir root(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../..")));
#endif
  return root;
}

QString readText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The source with its comments blanked out; string and character literals stay as they are.
QString withoutComments(const QString& source) {
  QString out;
  out.reserve(source.size());
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = source[i];
    const QChar next = i + 1 < n ? source[i + 1] : QChar();
    if (c == u'/' && next == u'/') {
      while (i < n && source[i] != u'\n') ++i;
    } else if (c == u'/' && next == u'*') {
      const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      out += u' ';
    } else if (c == u'R' && next == u'"') {
      // A raw literal R"delim( … )delim".
      const qsizetype open = source.indexOf(u'(', i + 2);
      if (open < 0) return out;
      const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
      const qsizetype end = source.indexOf(close, open);
      const qsizetype stop = end < 0 ? n : end + close.size();
      out += source.mid(i, stop - i);
      i = stop;
    } else if (c == u'"' || c == u'\'') {
      qsizetype j = i + 1;
      while (j < n && source[j] != c && source[j] != u'\n') j += source[j] == u'\\' ? 2 : 1;
      out += source.mid(i, j + 1 - i);
      i = j + 1;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

QString allSources() {
  QString all;
  QDirIterator it(repositoryRoot().filePath("src/app"), {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) all += withoutComments(readText(it.next())) + u'\n';
  return all;
}

const QString kLiteral =
    QStringLiteral(R"re((?:(?:QStringLiteral|QLatin1String|QString)\s*\(\s*)?u?"((?:[^"\\\n]|\\.)*)")re");

QSet<QString> captured(const QString& text, const QString& pattern) {
  QSet<QString> found;
  QRegularExpression re(pattern);
  for (auto it = re.globalMatch(text); it.hasNext();) found.insert(it.next().captured(1));
  return found;
}

bool isKeyShaped(const QString& text) {
  static const QRegularExpression shape(QStringLiteral(R"(^[a-z0-9_.]+$)"));
  return !text.isEmpty() && shape.match(text).hasMatch();
}

bool isDottedKey(const QString& text) {
  static const QRegularExpression shape(QStringLiteral(R"(^[a-z][a-z0-9_]*(\.[a-z0-9_]+)+$)"));
  return shape.match(text).hasMatch();
}

struct UsedKeys {
  QSet<QString> translations;
  QSet<QString> events;
  QSet<QString> errors;
};

const UsedKeys& usedKeys() {
  static const UsedKeys keys = [] {
    const QString sources = allSources();
    UsedKeys used;
    for (const QString& key : captured(sources, R"((?:\btr_|\bTranslator::translate)\s*\(\s*)" + kLiteral)) {
      if (isKeyShaped(key)) used.translations.insert(key);
    }
    used.events = captured(sources, R"(\b(?:showEvent|resolveEvent)\s*\(\s*)" + kLiteral);
    const QSet<QString> errors =
        captured(sources, R"(\b(?:showErrorFromException|resolveError)\s*\([^;]*?,\s*)" + kLiteral) +
        captured(sources, R"(\b\w*[Kk]ey\s*(?:=|\(|\{)\s*)" + kLiteral);
    for (const QString& key : errors) {
      if (isDottedKey(key)) used.errors.insert(key);
    }
    return used;
  }();
  return keys;
}

QJsonObject readJsonObject(const QString& path, QString* problem) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *problem = "cannot be read";
    return {};
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    *problem = error.errorString();
  } else if (!document.isObject()) {
    *problem = "is not a JSON object";
  }
  return document.object();
}

bool hasText(const QJsonValue& value) {
  return value.isString() && !value.toString().trimmed().isEmpty();
}

// An entry with a non-empty English and Russian text, as an object {"en", "ru"} or an array [en, ru].
bool hasBothLanguages(const QJsonValue& entry) {
  if (entry.isObject()) return hasText(entry.toObject().value("en")) && hasText(entry.toObject().value("ru"));
  if (entry.isArray()) return hasText(entry.toArray().at(0)) && hasText(entry.toArray().at(1));
  return false;
}

const QStringList kTranslationGroups = {
    "assets/lang/01_csv_tr.json",        "assets/lang/1_button_tr.json",
    "assets/lang/1_general_tr.json",     "assets/lang/1_auth_tr.json",
    "assets/lang/1_admin_tr.json",       "assets/lang/1_units_tr.json",
    "assets/lang/1_products_tr.json",    "assets/lang/1_profile_tr.json",
    "assets/lang/1_report_tr.json",      "assets/lang/tools_tr.json",
    "assets/lang/1_ws_features_tr.json", "assets/lang/1_support_tr.json",
    "assets/lang/1_inbox_tr.json",       "assets/lang/01_csv_tr.json",
    "assets/lang/1_button_tr.json",      "assets/lang/1_general_tr.json",
    "assets/lang/1_auth_tr.json",        "assets/lang/1_admin_tr.json",
    "assets/lang/1_units_tr.json",       "assets/lang/1_products_tr.json",
    "assets/lang/1_profile_tr.json",     "assets/lang/1_report_tr.json",
    "assets/lang/tools_tr.json",         "assets/lang/1_ws_features_tr.json",
    "assets/lang/1_support_tr.json",     "assets/lang/1_broadcasts_tr.json",
};

// Entries of the files in order, a later file's entry replacing an earlier one.
QMap<QString, QJsonValue> mergedEntries(const QStringList& assetPaths) {
  QMap<QString, QJsonValue> entries;
  for (const QString& path : assetPaths) {
    QString problem;
    const QJsonObject object = readJsonObject(repositoryRoot().filePath(path), &problem);
    for (auto it = object.begin(); it != object.end(); ++it) entries.insert(it.key(), it.value());
  }
  return entries;
}

QStringList catalogFiles(const QString& directory, const QString& suffix) {
  QStringList files;
  QDirIterator it(repositoryRoot().filePath(directory), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = repositoryRoot().relativeFilePath(it.next());
    if (path.endsWith(suffix)) files.append(path);
  }
  files.sort();
  return files;
}

void expectBothLanguages(const QSet<QString>& keys, const QMap<QString, QJsonValue>& entries,
                         const char* where) {
  QStringList sorted(keys.begin(), keys.end());
  sorted.sort();
  for (const QString& key : sorted) {
    EXPECT_TRUE(entries.contains(key) && hasBothLanguages(entries.value(key)))
        << key.toStdString() << " needs an \"en\" and a \"ru\" text in " << where;
  }
}

TEST(AssetsTest, EveryShippedTextFileIsAJsonObject) {
  ASSERT_TRUE(repositoryRoot().exists("src/app") && repositoryRoot().exists("assets"))
      << repositoryRoot().absolutePath().toStdString();
  QStringList files = kTranslationGroups;
  files += catalogFiles("assets/errors", "_err.json");
  files += catalogFiles("assets/event", "_event.json");
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    QString problem;
    readJsonObject(repositoryRoot().filePath(path), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
  }
}

TEST(AssetsTest, TheScanFindsTheKeysTheMessagesUse) {
  EXPECT_TRUE(usedKeys().translations.contains("msg_error"));
  EXPECT_TRUE(usedKeys().translations.contains("msg_warning"));
  EXPECT_TRUE(usedKeys().errors.contains("common.unknown_error"));
  EXPECT_TRUE(usedKeys().errors.contains("common.file_access_error"));
  EXPECT_TRUE(usedKeys().errors.contains("documents.picker.failed"));
}

TEST(AssetsTest, EveryTranslationKeyInTheCodeHasEnglishAndRussian) {
  expectBothLanguages(usedKeys().translations, mergedEntries(kTranslationGroups), "assets/lang/*_tr.json");
}

TEST(AssetsTest, EveryMessageKeyInTheCodeHasEnglishAndRussian) {
  expectBothLanguages(usedKeys().errors, mergedEntries(catalogFiles("assets/errors", "_err.json")),
                      "assets/errors/*_err.json");
  expectBothLanguages(usedKeys().events, mergedEntries(catalogFiles("assets/event", "_event.json")),
                      "assets/event/*_event.json");
}

// The English interface calls the places that hold products "stocks", as the service does: a
// "warehouse" beside them reads as another thing.
TEST(AssetsTest, TheEnglishTextsNameAStockWithOneWord) {
  QMap<QString, QJsonValue> entries = mergedEntries(kTranslationGroups);
  const QMap<QString, QJsonValue> messages = mergedEntries(catalogFiles("assets/errors", "_err.json"));
  for (auto it = messages.begin(); it != messages.end(); ++it) entries.insert(it.key(), it.value());
  const QRegularExpression otherWord(QStringLiteral("\\bwarehouses?\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    const QString english = it.value().toObject().value(u"en").toString();
    EXPECT_FALSE(english.contains(otherWord)) << it.key().toStdString() << ": " << english.toStdString();
  }
}

// The build puts the assets beside the library, where the program looks for them.
TEST(AssetsTest, TheShippedCatalogsLoadFromBesideTheLibrary) {
  AppPaths::resetForTesting();
  AppMessageCatalog& catalog = AppMessageCatalog::instance();
  test::runTask(catalog.changeLanguage(Language::languages().at(1)));
  EXPECT_EQ(catalog.textByErrorKey("common.unknown_error"), "Что-то пошло не так. Попробуйте позже.");
  test::runTask(catalog.changeLanguage(Language::english()));
  EXPECT_EQ(catalog.textByErrorKey("common.unknown_error"), "Something went wrong. Please try again later.");
  catalog.resetForTesting();
}

// The last-resort text of an error, when the catalogs have none, speaks the interface's language.
TEST(AssetsTest, TheBuiltInErrorTextFollowsTheLanguage) {
  AppPaths::resetForTesting();
  const struct {
    const char* code;
    const char* text;
  } cases[] = {{"ru", "Что-то пошло не так. Попробуйте позже."},
               {"en", "Something went wrong. Please try again later."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    test::PreferencesFixture prefs({.language = Language::getLanguageFromCode(QString::fromLatin1(c.code))});
    AppMessageCatalog::instance().resetForTesting();
    EXPECT_EQ(
        AppMessageResolver::instance()
            .resolveError(std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("no.such.key"))
            .text,
        QString::fromUtf8(c.text));
  }
}

}  // namespace
