/*
 * Checks that CSV bytes of many shapes come out in one form (UTF-8, canonical header, commas, LF
 * line ends) or are refused with a named error, and that a text for download gets a byte order
 * mark and CR LF. The direct import checks go through a helper that turns a thrown error into
 * text, so good and refused inputs share one expected column. The last test uses the header
 * controllers, whose headers follow a shared current language; its fixture sets that language and
 * returns it to English.
 */
#include "helpers/utils/csv_io.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/csv_header_controller.h"
#include "helpers/utils/format_exception.h"
#include "support/run_task.h"

namespace {

const QStringList kCanonical{QStringLiteral("name"), QStringLiteral("model"), QStringLiteral("qty")};

// The default columns accept canonical, English and Russian names, since the second insert merges
// into the first map. Other column sets know only their own names.
QHash<QString, QString> aliasesFor(const QStringList& canonical) {
  QHash<QString, QString> aliases;
  if (canonical == kCanonical) {
    aliases.insert(CsvIo::buildHeaderAliases(canonical, {"Name", "Model", "Quantity"}));
    aliases.insert(CsvIo::buildHeaderAliases(
        canonical,
        {QString::fromUtf8("Наименование"), QString::fromUtf8("Модель"), QString::fromUtf8("Количество")}));
  } else {
    aliases = CsvIo::buildHeaderAliases(canonical, canonical);
  }
  return aliases;
}

// The normalised text, or "error: " and the message.
QString normalized(const QStringList& canonical, const QByteArray& bytes) {
  try {
    return QString::fromUtf8(CsvIo::normalizeImport(canonical, aliasesFor(canonical), bytes).bytes);
  } catch (const FormatException& error) {
    // Only format errors become text; another exception type leaves the helper and fails the test.
    return QStringLiteral("error: ") + error.message;
  }
}

// Subtracting 0x350 maps the main Cyrillic block, so Б (0x411) becomes 0xC1; Ё and ё lie outside
// that block and need their own bytes. Other characters are cut to their low byte, so they must be
// ASCII.
QByteArray cp1251(const QString& text) {
  // Cyrillic letters only (plus ASCII): 0x410-0x44F sit at 0xC0-0xFF.
  QByteArray out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    out.append(u >= 0x410 && u <= 0x44F ? char(u - 0x350)
               : u == 0x401             ? char(0xA8)
               : u == 0x451             ? char(0xB8)
                                        : char(u));
  }
  return out;
}

TEST(CsvIoTest, NormalizeImportFollowsTheFileRules) {
  struct Case {
    const char* label;
    QByteArray input;
    QString expected;
    // Rows that leave this out use the three default columns and their English and Russian names.
    QStringList canonical = kCanonical;
  };
  const QString ok = QStringLiteral("name,model,qty");
  // A "sep=" line naming a comma or semicolon sets the delimiter; otherwise the header's unquoted
  // commas and semicolons are counted, and a tie goes to the comma. Output fields are quoted only
  // when they need it: a;b stays bare, x,y gets quotes. Quotes do not carry over a line end. In
  // the last row byte 0xE9 is not valid UTF-8 there, so the file is read as Windows-1251 and the
  // byte becomes й.
  const Case cases[] = {
      {"no bytes", "", "error: empty_csv"},
      // What reading an empty file gives: an array with no data at all, not an empty string.
      {"an empty file", QByteArray(), "error: empty_csv"},
      {"byte order mark and blank lines", "\xEF\xBB\xBF\n  \r\n\t\n", "error: empty_csv"},
      {"a sep= line alone", "sep=;\n", "error: empty_csv"},
      {"plain comma file", "name,model,qty\na,b,c", ok + "\na,b,c"},
      {"semicolon file, trailing line end", "name;model;qty\na;b;c\n", ok + "\na,b,c\n"},
      {"byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFname,model,qty", ok},
      {"SEP=; declares the delimiter against the count", "SEP=;\nname;model;qty\na,1;b;c",
       ok + "\n\"a,1\",b,c"},
      {"a declared semicolon makes a comma header one cell", "SEP=;\nname,model,qty",
       "error: invalid_csv_header"},
      {"a declared comma wins", "sep=,\nname,model,qty\na;b,c,d", ok + "\na;b,c,d"},
      {"sep=| is skipped but not used", "sep=|\nname;model;qty\n1;2;3", ok + "\n1,2,3"},
      {"sep= and a tab is too short: it is the header", "sep=\t\nname,model,qty",
       "error: invalid_csv_header"},
      {"sep= alone is the header", "sep=\nname,model,qty", "error: invalid_csv_header"},
      {"a blank first line makes sep= the header", "\nsep=;\nname;model;qty", "error: invalid_csv_header"},
      {"blank lines before the header are dropped", "\n\n  \nname;model;qty\n1;2;3", ok + "\n1,2,3"},
      {"one comma and one semicolon: comma", "a,b;c", "a,b;c", {QStringLiteral("a"), QStringLiteral("b;c")}},
      {"semicolons inside quotes are not counted",
       "\"na;me\";model;qty\n1;2;3",
       "na;me,model,qty\n1,2,3",
       {QStringLiteral("na;me"), QStringLiteral("model"), QStringLiteral("qty")}},
      {"letter case and spaces of any known name",
       " NAME ;\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C ; quantity ", ok},
      {"a missing column", "name;model", "error: invalid_csv_header"},
      {"an extra column", "name;model;qty;note", "error: invalid_csv_header"},
      {"swapped columns", "model;name;qty", "error: invalid_csv_header"},
      {"quoted semicolon, comma and doubled quote", "name;model;qty\n\"a;b\";\"x,y\";\"say \"\"hi\"\"\"",
       ok + "\na;b,\"x,y\",\"say \"\"hi\"\"\""},
      {"a quote may open inside a field", "name;model;qty\nab\"c;d\"e;f;g", ok + "\nabc;de,f,g"},
      {"an unclosed quote takes the rest of its line only", "name;model;qty\na;\"b;c\nd;e;f",
       ok + "\na,b;c\nd,e,f"},
      {"blank and white space lines stay", "name;model;qty\n\n  \n1;2;3\n", ok + "\n\n  \n1,2,3\n"},
      {"CR LF and lone CR end lines", "name;model;qty\r\n1;2;3\r4;5;6\r\n", ok + "\n1,2,3\n4,5,6\n"},
      {"empty fields stay", "name;model;qty\n;;\n", ok + "\n,,\n"},
      {"English names over ASCII in a single-byte file", "Name,Model,Quantity\nCaf\xE9,1,2",
       ok + QString::fromUtf8("\nCaf\xD0\xB9,1,2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(normalized(c.canonical, c.input), c.expected);
  }
}

TEST(CsvIoTest, AWindows1251FileWithRussianHeadersAndRowsKeepsItsLetters) {
  const QString text = QString::fromUtf8("Наименование;Модель;Количество\nБолт М8;ГОСТ 7798;10\nЁлка;;1\n");
  const QByteArray bytes = cp1251(text);
  // Without an invalid UTF-8 sequence the bytes could be read as UTF-8, and the Windows-1251 path
  // would go untested.
  ASSERT_TRUE(QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));  // not UTF-8
  EXPECT_EQ(normalized(kCanonical, bytes),
            QString::fromUtf8("name,model,qty\nБолт М8,ГОСТ 7798,10\nЁлка,,1\n"));
}

TEST(CsvIoTest, HugeFilesAndLinesWithTooManyFieldsAreRefusedWithTheirOwnErrors) {
  QByteArray huge(CsvIo::kMaxImportBytes + 1, 'a');
  // The header is 15 bytes and replaces 15, so the size stays one byte over the limit and a bad
  // header cannot be the reason for the refusal.
  huge.replace(0, 15, "name,model,qty\n");
  EXPECT_EQ(normalized(kCanonical, huge), QStringLiteral("error: csv_too_large"));

  const QByteArray header("name;model;qty\n");
  // A line has one field more than it has delimiters, so this one sits exactly at the limit and
  // the next is one field over.
  const QByteArray widest = QByteArray(";").repeated(CsvIo::kMaxFieldsPerLine - 1);
  const QByteArray tooWide = widest + ";";
  // A data row may be wider than the three-column header; only the field limit refuses it.
  EXPECT_TRUE(
      normalized(kCanonical, header + widest).endsWith(QString(",").repeated(CsvIo::kMaxFieldsPerLine - 1)));
  EXPECT_EQ(normalized(kCanonical, header + tooWide), QStringLiteral("error: csv_too_many_fields"));
  EXPECT_EQ(normalized(kCanonical, header + "\"x\";" + tooWide),
            QStringLiteral("error: csv_too_many_fields"));
  // The limit holds for the header line too, and is reported ahead of the header mismatch.
  EXPECT_EQ(normalized(kCanonical, tooWide), QStringLiteral("error: csv_too_many_fields"));
}

TEST(CsvIoTest, ExportEncodingAndAliasMaps) {
  // Lone LF and lone CR become CR LF, and an existing CR LF is not doubled. The literal is split
  // because "a" is a hex digit and would otherwise join the \xBF escape.
  EXPECT_EQ(CsvIo::encodeForDownload(QStringLiteral("a\nb\r\nc\r")), QByteArray("\xEF\xBB\xBF"
                                                                                "a\r\nb\r\nc\r\n"));
  EXPECT_EQ(CsvIo::encodeForDownload(QString::fromUtf8("Ж")), QByteArray("\xEF\xBB\xBF\xD0\x96"));

  // Lists of different lengths cannot be paired, so the map is empty.
  EXPECT_TRUE(CsvIo::buildHeaderAliases({"a", "b"}, {"x"}).isEmpty());
  // Keys trimmed and lower-cased (Cyrillic too); values the canonical names as given; later wins.
  const QHash<QString, QString> aliases =
      CsvIo::buildHeaderAliases({" Name ", "code"}, {QString::fromUtf8("ИМЯ"), QStringLiteral("name")});
  // The key "name" comes first from the canonical " Name ", then again from the second localized
  // name, which belongs to "code" and wins. With "code" and "имя" that leaves three keys.
  EXPECT_EQ(aliases.value(QStringLiteral("name")), QStringLiteral("code"));
  EXPECT_EQ(aliases.value(QString::fromUtf8("имя")), QStringLiteral(" Name "));
  EXPECT_EQ(aliases.size(), 3);
}

class CsvHeaderControllerTest : public ::testing::Test {
 protected:
  // Sets both the customizer's language and the loaded texts. ASSERT_TRUE needs a void function
  // and leaves only this helper, not the calling test.
  static void useLanguage(const QString& code) {
    const Language language(code, code, code == QStringLiteral("ru") ? 1 : 0);
    ThemeCustomizer::instance().currentLanguage = language;
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
  }
  void TearDown() override { useLanguage(QStringLiteral("en")); }
};

TEST_F(CsvHeaderControllerTest, AnExportInTheCurrentLanguageImportsAgainUnderCanonicalNames) {
  useLanguage(QStringLiteral("ru"));
  const CsvHeaderController& headers = kStockAndPlanCsvHeaders;
  EXPECT_EQ(headers.canonicalHeaders(), QStringList({"name", "full_name", "model", "article", "description",
                                                     "inn_manufacturer", "unit", "planned_qty", "note"}));
  EXPECT_EQ(headers.localizedHeaders(), headers.russianHeaders());
  EXPECT_EQ(kProductCsvHeaders.englishHeaders().size(), 7);

  // What the stock list writes: current-language headers, ";" and a quoted field, as the user saves it.
  const QString exported =
      headers.localizedHeaders().join(u';') +
      QString::fromUtf8("\nБолт;Болт М8;М8;A-1;\"Сталь; оцинкованный\";7700000000;шт;10;\n");
  // The quotes around the steel field go away because its semicolon is no longer the delimiter.
  // The byte order mark and CR LF added for download are removed again.
  const QByteArray normalized = headers.normalizeImportForUpload(CsvIo::encodeForDownload(exported)).bytes;
  EXPECT_EQ(QString::fromUtf8(normalized),
            headers.canonicalHeaders().join(u',') +
                QString::fromUtf8("\nБолт,Болт М8,М8,A-1,Сталь; оцинкованный,7700000000,шт,10,\n"));

  // The same file saved by a Russian spreadsheet program in Windows-1251, and English headers in any case.
  const QByteArray legacy =
      cp1251(headers.russianHeaders().join(u';') + QString::fromUtf8("\nГайка;;;;;;шт;5;\n"));
  EXPECT_TRUE(QString::fromUtf8(headers.normalizeImportForUpload(legacy).bytes)
                  .endsWith(QString::fromUtf8("\nГайка,,,,,,шт,5,\n")));
  const QByteArray english = headers.englishHeaders().join(u',').toUpper().toUtf8();
  EXPECT_EQ(headers.normalizeImportForUpload(english).bytes, headers.canonicalHeaders().join(u',').toUtf8());
  // The product set refuses the nine columns.
  EXPECT_THROW(kProductCsvHeaders.normalizeImportForUpload(english), FormatException);
}

}  // namespace
