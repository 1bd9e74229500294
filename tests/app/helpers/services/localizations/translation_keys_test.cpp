// Every key the sources hand to the translator has a text in both languages. A missing key falls back to
// its readable form ("ws_stock_select_hint" → "Ws Stock Select Hint") on both sides of a comparison with
// tr_(key), so only a look at the files themselves finds it.

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "helpers/services/localizations/translator.h"

namespace {

const QString kRoot = QStringLiteral(ZENMOR_SOURCE_ROOT);

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Keys with an English and a Russian text, over all translation files.
QSet<QString> translatedKeys() {
  QSet<QString> keys;
  QDirIterator files(kRoot + QStringLiteral("/assets/lang"), {QStringLiteral("*_tr.json")}, QDir::Files);
  while (files.hasNext()) {
    const QString path = files.next();
    const QJsonObject entries = QJsonDocument::fromJson(readText(path).toUtf8()).object();
    EXPECT_FALSE(entries.isEmpty()) << path.toStdString();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      const QJsonObject texts = it.value().toObject();
      if (!texts.value(u"en").toString().isEmpty() && !texts.value(u"ru").toString().isEmpty())
        keys.insert(it.key());
    }
  }
  return keys;
}

// The first argument of the call whose opening parenthesis is at `open`, as written.
QString firstArgument(const QString& text, qsizetype open) {
  int depth = 0;
  bool quoted = false;
  for (qsizetype i = open; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'\\')
        ++i;
      else if (c == u'"')
        quoted = false;
      continue;
    }
    if (c == u'"')
      quoted = true;
    else if (c == u'(' || c == u'{')
      ++depth;
    else if (c == u')' || c == u'}') {
      if (--depth == 0) return text.mid(open + 1, i - open - 1);
    } else if (c == u',' && depth == 1) {
      return text.mid(open + 1, i - open - 1);
    }
  }
  return {};
}

// Key literals in the first argument of tr_ and Translator::translate: the key itself, or either key of
// a choice between two ("tr_(empty ? QStringLiteral(\"a\") : QStringLiteral(\"b\"))").
QList<QString> keyLiterals(const QString& source) {
  static const QRegularExpression call(QStringLiteral(R"((?:\btr_|\bTranslator::translate)\s*\()"));
  static const QRegularExpression literal(QStringLiteral(R"re("([^"\\]*)")re"));
  QList<QString> keys;
  for (auto calls = call.globalMatch(source); calls.hasNext();) {
    const QString argument = firstArgument(source, calls.next().capturedEnd() - 1);
    for (auto found = literal.globalMatch(argument); found.hasNext();) {
      const QString text = found.next().captured(1);
      // A prefix ("rpt_title_") is the start of a key made at run time, not a key.
      if (Translator::isKey(text) && !text.endsWith(u'_') && !text.endsWith(u'.')) keys.append(text);
    }
  }
  return keys;
}

TEST(TranslationKeysTest, TheKeyFinderReadsTheFormsTheSourcesUse) {
  const struct {
    const char* source;
    QList<QString> keys;
  } cases[] = {
      {R"(tr_(QStringLiteral("about_program")))", {"about_program"}},
      {R"(tr_("filter"))", {"filter"}},
      {R"(tr_(anyStock ? QStringLiteral("ws_stock_no_products") : QStringLiteral("ws_stock_select_hint")))",
       {"ws_stock_no_products", "ws_stock_select_hint"}},
      // Placeholder names are not keys.
      {R"(tr_(QStringLiteral("ws_stock_move_title"), {{QStringLiteral("name"), moving.name}}))",
       {"ws_stock_move_title"}},
      {R"(Translator::translate(QStringLiteral("msg_error")))", {"msg_error"}},
      // A key made at run time is not a literal; a text that is no key is not looked up.
      {R"(tr_(QString::fromLatin1(key)); tr_(QStringLiteral("Plain text")))", {}},
      {R"(tr_(key("rpt_title_", stem)))", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(keyLiterals(QString::fromUtf8(c.source)), c.keys);
  }
}

TEST(TranslationKeysTest, EveryKeyTheSourcesTranslateHasEnglishAndRussianTexts) {
  const QSet<QString> translated = translatedKeys();
  ASSERT_GT(translated.size(), 500);
  QStringList missing;
  int seen = 0;
  QDirIterator files(kRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    for (const QString& key : keyLiterals(readText(path))) {
      ++seen;
      if (!translated.contains(key))
        missing << key + QStringLiteral(" (") + path.mid(kRoot.size() + 1) + u')';
    }
  }
  EXPECT_GT(seen, 500);
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

}  // namespace
