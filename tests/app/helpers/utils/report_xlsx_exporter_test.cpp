/*
 * Exports reports to real .xlsx files in a temporary directory and reads them back, so the checks
 * bear on what a reader finds in the workbook. The fixture swaps process-wide state (the language,
 * the clock and the file dialogs) and puts it back after each test. A test first sets or clears
 * dialogs->savePath, which is the answer the fake save dialog gives, then runs the export to its
 * end, and last looks at the workbook, the recorded save requests or the files left in the
 * directory.
 */
#include "helpers/utils/report_xlsx_exporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

#include "core/clock.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/files/file_dialogs.h"
#include "support/file_dialogs_double.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/xlsx_reader.h"

namespace {

using test::Cell;
using test::CellStyle;
using test::readWorkbook;
using test::Sheet;

using FakeFileDialogs = test::FileDialogsDouble;

class ReportXlsxExporterTest : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs, so TearDown must not
  // rely on anything set up here.
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    // Expected texts such as "Save report", "Generated:" and "No." are in the first language of
    // the list, so the tests depend on that order.
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::languages().at(0))));
    // This moment appears as 20261213_090507 in proposed names and as 13.12.2026 09:05:07 in the
    // sheet; its one-digit hour, minute and second show that both forms pad with zeros.
    Clock::setForTesting([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)); });
    dialogs = std::make_shared<FakeFileDialogs>();
    // The fixture keeps its own pointer to the shared double, so a test can change the answer
    // before an export and read the requests after it.
    FileDialogs::setSharedForTesting(dialogs);
  }
  // What SetUp replaced outlives the fixture object, so without these resets it would reach the
  // next tests run in the same process.
  void TearDown() override {
    FileDialogs::setSharedForTesting(nullptr);
    Clock::setForTesting({});
    Translator::resetForTesting();
  }

  QString path(const QString& name) const { return _dir.filePath(name); }
  // Hidden files count too, so a leftover temporary file whose name starts with a dot would be
  // noticed. Subdirectories are not listed.
  QStringList filesInDir() const { return QDir(_dir.path()).entryList(QDir::Files | QDir::Hidden); }

  // The title goes in twice, as the base of the proposed file name and as the heading in A1. The
  // result is true once a file is written and false on cancel; an export error passes through to
  // the caller as an exception.
  bool exportReport(QStringList titles, QStringList info, QList<QStringList> rows, QString title) {
    return test::runTask(exportReportToXlsx(titles, info, rows, title, title));
  }

  std::shared_ptr<FakeFileDialogs> dialogs;

 private:
  // Each test gets a new fixture and so a new directory, which is deleted with its workbooks when
  // the fixture is destroyed.
  QTemporaryDir _dir;
};

// Row 1 holds the title, row 2 the time, then come the info lines, an empty row, the header and
// the data. With two info lines the header is in row 6 and the data in rows 7 to 9. Column A holds
// the row number, so the first title stands in B.
TEST_F(ReportXlsxExporterTest, WritesTheReportLayoutAsText) {
  dialogs->savePath = path(QStringLiteral("out.xlsx"));
  const QStringList titles = {QStringLiteral("Name"), QStringLiteral("Qty"),
                              QStringLiteral("A much longer title")};
  const QStringList info = {QStringLiteral("Stock: Main"), QStringLiteral("Total: 3")};
  // The rows are uneven on purpose: the second leaves D8 empty, and the fourth value of the third
  // lands in E9, past the last titled column, instead of being dropped.
  const QList<QStringList> rows = {
      {QStringLiteral("Bolt"), QStringLiteral("4"), QStringLiteral("x")},
      {QStringLiteral("=1+2"), QStringLiteral("007")},  // fewer cells than titles
      {QStringLiteral("Nut"), QStringLiteral("1.50"), QStringLiteral("y"), QStringLiteral("extra")},
  };
  ASSERT_TRUE(exportReport(titles, info, rows, QStringLiteral("Остатки: склад 1")));

  ASSERT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_EQ(dialogs->saveRequests[0].title, QStringLiteral("Save report"));
  EXPECT_EQ(dialogs->saveRequests[0].proposedName, QStringLiteral("Остатки_ склад 1_20261213_090507.xlsx"));
  EXPECT_EQ(dialogs->saveRequests[0].mimeTypes, QStringList{QStringLiteral("application/octet-stream")});

  const Sheet sheet = readWorkbook(path(QStringLiteral("out.xlsx")));
  EXPECT_EQ(sheet.sheetCount, 1);
  EXPECT_EQ(sheet.name, QStringLiteral("Report"));

  const std::map<QString, QString> expected = {
      {"A1", "Остатки: склад 1"},
      {"A2", "Generated: 13.12.2026 09:05:07"},
      {"A3", "Stock: Main"},
      {"A4", "Total: 3"},
      {"A6", "No."},
      {"B6", "Name"},
      {"C6", "Qty"},
      {"D6", "A much longer title"},
      {"A7", "1"},
      {"B7", "Bolt"},
      {"C7", "4"},
      {"D7", "x"},
      {"A8", "2"},
      {"B8", "=1+2"},
      {"C8", "007"},
      {"A9", "3"},
      {"B9", "Nut"},
      {"C9", "1.50"},
      {"D9", "y"},
      {"E9", "extra"},
  };
  // Text is what keeps these values as given: as numbers, 007 would become 7 and 1.50 would become
  // 1.5, and =1+2 taken as a formula would be calculated.
  for (const auto& [ref, text] : expected) {
    SCOPED_TRACE(ref.toStdString());
    const Cell* cell = sheet.at(ref);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text, text);
    EXPECT_EQ(cell->type, QStringLiteral("s"));  // every cell is a string, none a number or formula
    EXPECT_FALSE(cell->formula);
  }
  // Row 5 stays empty, and there is nothing after the last data row.
  for (const QString ref : {"A5", "B5", "D8", "A10"})
    EXPECT_TRUE(sheet.text(ref).isEmpty()) << ref.toStdString();
  EXPECT_EQ(sheet.maxRow(), 9);

  // A merge spans as many columns as there are titles, three here, although the number column
  // makes the table reach to D.
  EXPECT_EQ(sheet.merges, (QStringList{"A1:C1", "A2:C2", "A3:C3", "A4:C4"}));

  // These cells are used without a null check because the loop above has already asserted that
  // each of them exists.
  const CellStyle& heading = sheet.at("A1")->style;
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(heading.size, 14);
  EXPECT_TRUE(sheet.at("A2")->style.italic);
  EXPECT_FALSE(sheet.at("A3")->style.bold);
  for (const QString ref : {"A6", "B6", "D6"}) {
    SCOPED_TRACE(ref.toStdString());
    const CellStyle& style = sheet.at(ref)->style;
    EXPECT_TRUE(style.bold);
    EXPECT_EQ(style.horizontal, QStringLiteral("center"));
    EXPECT_EQ(style.fill, QStringLiteral("FFE8E8E8"));
  }
  const CellStyle& data = sheet.at("B7")->style;
  EXPECT_FALSE(data.bold);
  EXPECT_TRUE(data.fill.isEmpty());

  // Every table column is fitted to what it holds; the merged heading rows do not widen the first one.
  for (int col = 1; col <= 4; ++col) EXPECT_GT(sheet.columnWidths.at(col), 0) << col;
  // Column D holds the longest title and column A only "No." and the numbers 1 to 3, so A would
  // not be the narrower one if the long text in A2 counted towards its width.
  EXPECT_GT(sheet.columnWidths.at(4), sheet.columnWidths.at(3));
  EXPECT_LT(sheet.columnWidths.at(1), sheet.columnWidths.at(4));
}

// The header row is 4 plus the number of info lines: 4 with none, 6 with two. Heading rows are
// merged only from two titles up, since with one title the range would be a single cell.
TEST_F(ReportXlsxExporterTest, HeaderRowFollowsTheInfoLines) {
  struct Case {
    const char* name;
    QStringList titles;
    QStringList info;
    int headerRow;
    QStringList merges;
  } cases[] = {
      {"no info lines", {"Name", "Qty"}, {}, 4, {"A1:B1", "A2:B2"}},
      {"two info lines", {"Name", "Qty"}, {"a", "b"}, 6, {"A1:B1", "A2:B2", "A3:B3", "A4:B4"}},
      {"no column titles", {}, {"a"}, 5, {}},
      {"one column title", {"Name"}, {"a"}, 5, {}},
  };
  // A missing title is expected as an empty string, which value() gives for an index out of range.
  // The data row has two values in every case, so they must be written even where no title stands
  // above them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
    dialogs->savePath = file;
    ASSERT_TRUE(exportReport(c.titles, c.info, {{"v1", "v2"}}, QStringLiteral("T")));
    const Sheet sheet = readWorkbook(file);
    const QString header = QString::number(c.headerRow);
    const QString first = QString::number(c.headerRow + 1);
    EXPECT_EQ(sheet.text("A" + header), QStringLiteral("No."));
    EXPECT_EQ(sheet.text("B" + header), c.titles.value(0));
    EXPECT_EQ(sheet.text("C" + header), c.titles.value(1));
    EXPECT_EQ(sheet.text("A" + first), QStringLiteral("1"));
    EXPECT_EQ(sheet.text("B" + first), QStringLiteral("v1"));
    EXPECT_EQ(sheet.text("C" + first), QStringLiteral("v2"));
    EXPECT_TRUE(sheet.text("A" + QString::number(c.headerRow - 1)).isEmpty());
    EXPECT_EQ(sheet.merges, c.merges);
    EXPECT_EQ(sheet.maxRow(), c.headerRow + 1);
  }
}

// Forbidden characters, tabs and line breaks become one underscore each, so \r\n gives two, while
// direction marks, U+0001 and U+0007 vanish. A base with nothing but replaced characters and
// spaces falls back to "report", yet a typed "__" stays and makes three underscores with the one
// before the date.
TEST_F(ReportXlsxExporterTest, FileNameIsTheSanitisedBaseAndTheStartTime) {
  struct Case {
    const char* base;
    const char* expected;
  } cases[] = {
      {"Остатки: склад 1", "Остатки_ склад 1_20261213_090507.xlsx"},
      {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j_20261213_090507.xlsx"},
      {"  padded  ", "padded_20261213_090507.xlsx"},
      {"tab\t", "tab__20261213_090507.xlsx"},  // replaced before trimming
      {"line\r\nbreak", "line__break_20261213_090507.xlsx"},
      {"", "report_20261213_090507.xlsx"},
      {"   ", "report_20261213_090507.xlsx"},
      {" :/?* \t|", "report_20261213_090507.xlsx"},
      {"__", "___20261213_090507.xlsx"},                        // underscores of the title itself stay
      {"invoice\u202Efdp", "invoicefdp_20261213_090507.xlsx"},  // no override turns the suffix round
      {"\u2067a\u2069\u0001b\u200F", "ab_20261213_090507.xlsx"},
      {"..hidden", "hidden_20261213_090507.xlsx"},
      {"\u202E\u0007", "report_20261213_090507.xlsx"},
  };
  // With no path the dialog counts as cancelled: each export ends once its proposal is recorded,
  // and no file is written.
  dialogs->savePath.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    dialogs->saveRequests.clear();
    test::runTask(exportReportToXlsx({}, {}, {}, QString::fromUtf8(c.base), QStringLiteral("T")));
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests[0].proposedName, QString::fromUtf8(c.expected));
  }
}

// The format holds at most 32,767 characters in a cell; one longer text used to fail the whole export.
TEST_F(ReportXlsxExporterTest, OverlongCellsAreCutWithAnEllipsisAndTheRestIsExported) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xA6");  // two UTF-16 units
  // The limit counts UTF-16 units and includes the ellipsis: 32768 units become 32766 plus one. In
  // the last case the cut at 32766 would fall between the halves of the emoji, so the whole pair
  // goes and 32765 units plus the ellipsis remain.
  struct Case {
    const char* name;
    QString text;
    QString expected;
  } cases[] = {
      {"at the limit stays whole", QString(32767, u'a'), QString(32767, u'a')},
      {"one over is cut", QString(32768, u'b'), QString(32766, u'b') + QChar(0x2026)},
      {"far over is cut", QString(100000, u'c'), QString(32766, u'c') + QChar(0x2026)},
      {"a pair at the cut is not split", QString(32765, u'd') + emoji + QStringLiteral("tail"),
       QString(32765, u'd') + QChar(0x2026)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs->savePath = path(QStringLiteral("long.xlsx"));
    // One info line puts the header in row 5 and the data in row 6, so the same text is checked in
    // A3 and B6; C6 shows that the cell after an overlong one survives.
    ASSERT_TRUE(exportReport({"Name", "Note"}, {c.text}, {{c.text, QStringLiteral("after")}},
                             QStringLiteral("Report")));
    const Sheet sheet = readWorkbook(path(QStringLiteral("long.xlsx")));
    EXPECT_EQ(sheet.text("A3"), c.expected);  // an info line, merged across the columns
    EXPECT_EQ(sheet.text("B6"), c.expected);
    EXPECT_EQ(sheet.text("C6"), QStringLiteral("after"));
  }
}

// Spreadsheet programs read "_xHHHH_" as an escaped character, so a text that holds one of its own must
// come back as typed, in a table cell as in a merged heading line.
TEST_F(ReportXlsxExporterTest, TextsThatLookLikeTheFormatsEscapesReadBackAsTyped) {
  // A literal underscore that would open a sequence has to be escaped itself, as _x005F_. The last
  // text is the subtle one: its control character cannot stand in XML, and once written as _x0001_
  // its closing underscore would join the typed x0041_ into a second sequence.
  const QString texts[] = {
      QStringLiteral("_x005F_"),
      QStringLiteral("code _x0041_ and _X00e9_"),
      QStringLiteral("_x005F_x0041_"),  // two sequences sharing an underscore
      QStringLiteral("__x0041__"),
      QStringLiteral("_x12_ _x12345_ _x00G1_ x0041_ _x0041"),  // no sequence: unchanged
      QStringLiteral("bell\u0007_x0007_"),  // a control character beside its own written form
      QStringLiteral("\u0001x0041_"),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    dialogs->savePath = path(QStringLiteral("escapes.xlsx"));
    ASSERT_TRUE(exportReport({"Name", "Note"}, {text}, {{text, QStringLiteral("_x")}}, text));
    const Sheet sheet = readWorkbook(path(QStringLiteral("escapes.xlsx")));
    EXPECT_EQ(sheet.text("A1"), text);
    EXPECT_EQ(sheet.text("A3"), text);
    EXPECT_EQ(sheet.text("B6"), text);
    EXPECT_EQ(sheet.text("C6"), QStringLiteral("_x"));
  }
}

// A text with line breaks wraps inside its cell, in a row tall enough for its lines, instead of
// running over the cells beside it on one line.
TEST_F(ReportXlsxExporterTest, CellsWithLineBreaksWrapInRowsTallEnoughForTheirLines) {
  dialogs->savePath = path(QStringLiteral("lines.xlsx"));
  ASSERT_TRUE(exportReport({"Name", "Two\nlines"}, {"Stock: Main\nand the hall"},
                           {{"Bolt", "one"}, {"Nut\nM6\nDIN 934", "two"}}, QStringLiteral("Report")));
  // The rows are 3 for the info line, 5 for the header, and 6 and 7 for the data. Column B's
  // longest line, "DIN 934", has 7 characters, while the whole text of B7 has 14, which is over
  // the width allowed below.
  const Sheet sheet = readWorkbook(path(QStringLiteral("lines.xlsx")));
  EXPECT_EQ(sheet.text("B7"), QStringLiteral("Nut\nM6\nDIN 934"));

  const struct {
    const char* ref;
    bool wrap;
  } cells[] = {{"A3", true}, {"C5", true}, {"B5", false}, {"B6", false}, {"B7", true}, {"C7", false}};
  // Wrapping is set for a cell, not for its row: C7 stays unwrapped beside B7, and B5 beside C5.
  for (const auto& c : cells) {
    SCOPED_TRACE(c.ref);
    ASSERT_NE(sheet.at(c.ref), nullptr);
    EXPECT_EQ(sheet.at(c.ref)->style.wrap, c.wrap);
  }
  // The wrapped header keeps its own look.
  EXPECT_TRUE(sheet.at("C5")->style.bold);
  EXPECT_EQ(sheet.at("C5")->style.fill, QStringLiteral("FFE8E8E8"));

  // 15 points a line; rows of one line keep the default height.
  EXPECT_EQ(sheet.rowHeights, (std::map<int, double>{{3, 30}, {5, 30}, {7, 45}}));
  // The column fits the longest line, not the whole text.
  EXPECT_LT(sheet.columnWidths.at(2), 12);
}

// Cancelling is an ordinary outcome, reported as false and not as an exception, and the user is
// asked just once.
TEST_F(ReportXlsxExporterTest, CancelWritesNothing) {
  dialogs->savePath.reset();
  EXPECT_FALSE(exportReport({"Name"}, {}, {{"Bolt"}}, QStringLiteral("Report")));
  EXPECT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_TRUE(filesInDir().isEmpty()) << filesInDir().join(", ").toStdString();
}

TEST_F(ReportXlsxExporterTest, ReplacesAnExistingFileAndFailsWithoutLeavingAPartialOne) {
  const QString target = path(QStringLiteral("report.xlsx"));
  {
    // The block closes the file, which flushes the old content to disk before the export replaces
    // it.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
  }
  dialogs->savePath = target;
  ASSERT_TRUE(exportReport({"Name"}, {}, {{"Bolt"}}, QStringLiteral("Report")));
  EXPECT_EQ(readWorkbook(target).text("B5"), QStringLiteral("Bolt"));
  EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("report.xlsx")});

  // A directory cannot be written as a file: the export fails and the directory is untouched.
  const QString blocked = path(QStringLiteral("taken.xlsx"));
  ASSERT_TRUE(QDir().mkdir(blocked));
  dialogs->savePath = blocked;
  EXPECT_THROW(exportReport({"Name"}, {}, {{"Bolt"}}, QStringLiteral("Report")), ReportExportError);
  EXPECT_TRUE(QFileInfo(blocked).isDir());

  // The parent folder does not exist and is not created, so this is an error as well. The final
  // listing shows that neither failure left a file or harmed the earlier report; the directory
  // taken.xlsx is absent from it because only files are listed.
  dialogs->savePath = path(QStringLiteral("missing/out.xlsx"));
  EXPECT_THROW(exportReport({"Name"}, {}, {{"Bolt"}}, QStringLiteral("Report")), ReportExportError);
  EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("report.xlsx")});
}

}  // namespace
