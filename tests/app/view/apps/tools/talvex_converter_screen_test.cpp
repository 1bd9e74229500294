// The converter page on its route, signed in against the fake service.
#include "view/apps/tools/talvex_converter_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "api/pb/common.pb.h"
#include "api/pb/talvex.pb.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_talvex.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/file_dialogs_double.h"
#include "support/heap_in_use.h"
#include "support/hostile_files.h"
#include "support/outside_field_text.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"
#include "support/xlsx_reader.h"

namespace {

const char* const kConvert = "/zenmor.TalvexService/Convert";
const char* const kList = "/zenmor.TalvexService/ListConversions";

class TalvexConverterScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    SignInPagesTest::SetUp();
    userId = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 8});
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                                           {QStringLiteral("password"), QStringLiteral("secret-pass")}}));
    dialogs = test::FileDialogsDouble::install();
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == u"snackbar") messages.append(headline);
    });
  }
  void TearDown() override {
    UiMessageLog::setSinkForTesting({});
    SignInPagesTest::TearDown();
  }

  TalvexConverterScreen* openPage() {
    open(QStringLiteral("/app/tools/talvex-converter"));
    auto* page = find<TalvexConverterScreen>(QStringLiteral("talvexConverterScreen"));
    if (!page) page = qobject_cast<TalvexConverterScreen*>(navigator().currentPage());
    if (page)
      test::waitUntil(
          [&] { return !page->controller()->isLoadingHistory() && page->controller()->revision() > 0; });
    return page;
  }

  static QString totalText(TalvexConverterScreen* page) {
    auto* total = page->table()->findChild<QLabel*>(QStringLiteral("talvexTotal"));
    return total ? total->text() : QString();
  }

  void addConversions(int count) {
    auto& store = backend.state().area<test::FakeTalvex>();
    for (int i = 0; i < count; ++i) store.addConversion(userId, "file" + std::to_string(i) + ".json", "[]");
  }

  std::string userId;
  std::shared_ptr<test::FileDialogsDouble> dialogs;
  test::FileDialogsRestore restore;
  QStringList messages;
};

TEST_F(TalvexConverterScreenTest, TheHistoryShowsTheFirstAnswerAndTheServicesTotal) {
  addConversions(45);
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->controller()->conversions().size(), 20);
  EXPECT_EQ(page->table()->props().rows.size(), 20u);
  EXPECT_EQ(page->table()->props().tableId, QStringLiteral("talvex_conv_v1"));
  EXPECT_EQ(totalText(page), QStringLiteral("45"));
  EXPECT_EQ(backend.callCount(kList), 1);
  const auto request = backend.lastCall(kList)->requestAs<zenmor::ListTalvexConversionsRequest>();
  EXPECT_EQ(request.limit(), 20);
  EXPECT_EQ(request.sort_order(), "desc");
}

// The floating upload button at the page's bottom right shows its icon and whole label, with room to
// spare on both sides, in either language.
TEST_F(TalvexConverterScreenTest, TheUploadButtonShowsItsWholeLabel) {
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    TalvexConverterScreen* page = openPage();
    ASSERT_NE(page, nullptr);
    auto* button = page->findChild<QWidget*>(QStringLiteral("talvexUploadButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return button->isVisible(); }));
    QCoreApplication::processEvents();
    MyText* label = nullptr;
    for (auto* each : button->findChildren<MyText*>())
      if (each->displayText() == tr_(QStringLiteral("tools_converter_upload_btn"))) label = each;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(test::showsWholeText(label, button, 12));
    const QRect onPage(button->mapTo(page, QPoint(0, 0)), button->size());
    EXPECT_TRUE(page->rect().contains(onPage)) << "the button lies outside the page";
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(TalvexConverterScreenTest, AConversionWithoutADateShowsADash_AndDeletingAtTotalZeroStaysZero) {
  zenmor::TalvexConversionsListResponse reply;
  auto* c = reply.add_conversions();
  c->set_id("c1");
  c->set_source_filename("a.json");
  c->set_result_filename("a.xlsx");
  reply.set_total(0);
  backend.queueReply(kList, reply);
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->table()->props().rows.size(), 1u);
  const GenericTableRow row = page->table()->props().rows[0];
  EXPECT_EQ(row.value(QStringLiteral("date")).toString(), QStringLiteral("—"));
  EXPECT_EQ(row.value(QStringLiteral("displayName")).toString(), QStringLiteral("a.json"))
      << "no name: the source";

  backend.queueReply("/zenmor.TalvexService/DeleteConversion", zenmor::MessageResponse());
  test::runTask(page->controller()->deleteConversion(QStringLiteral("c1")));
  EXPECT_EQ(page->controller()->total(), 0);
  EXPECT_TRUE(page->controller()->conversions().isEmpty());
  EXPECT_EQ(totalText(page), QStringLiteral("0"));
}

// The names of the history come from the service, and a character that shows nothing or turns what
// follows let one pose as another: "invoice\u202Efdp.json" read "invoicenosj.pdf" in both name columns.
// Each such character is shown as a mark of its own there, as lists show names elsewhere, in the cells
// as the table paints them; a conversion without a name of its own shows its source's so too.
TEST_F(TalvexConverterScreenTest, TheHistoryShowsTheHiddenCharactersOfNamesAsMarks) {
  const QString mark(QChar::ReplacementCharacter);
  const struct {
    const char* what;
    QString stored;
    QString shown;
  } cases[] = {
      {"an override", u"invoice\u202Efdp.json"_qs, u"invoice"_qs + mark + u"fdp.json"_qs},
      {"an embedding and its end", u"a\u202Bb\u202C.json"_qs, u"a"_qs + mark + u"b"_qs + mark + u".json"_qs},
      {"isolates", u"a\u2067b\u2069c.json"_qs, u"a"_qs + mark + u"b"_qs + mark + u"c.json"_qs},
      {"marks of direction", u"a\u200Fb\u200E.json"_qs, u"a"_qs + mark + u"b"_qs + mark + u".json"_qs},
      {"an escape sequence", u"log\u001B[8mhidden.json"_qs, u"log"_qs + mark + u"[8mhidden.json"_qs},
      {"zero-width characters", u"a\u200B\u200Db\uFEFF.json"_qs,
       u"a"_qs + mark + mark + u"b"_qs + mark + u".json"_qs},
      {"a bell", u"alarm\u0007.json"_qs, u"alarm"_qs + mark + u".json"_qs},
      {"a plain name", u"Отчёт (2).json"_qs, u"Отчёт (2).json"_qs},
  };
  const int count = int(std::size(cases));
  zenmor::TalvexConversionsListResponse reply;
  for (int i = 0; i < count; ++i) {
    zenmor::TalvexConversion* named = reply.add_conversions();
    named->set_id("named" + std::to_string(i));
    named->set_name(cases[i].stored.toStdString());
    named->set_source_filename(("source " + cases[i].stored).toStdString());
    zenmor::TalvexConversion* unnamed = reply.add_conversions();
    unnamed->set_id("unnamed" + std::to_string(i));
    unnamed->set_source_filename(cases[i].stored.toStdString());
  }
  reply.set_total(2 * count);
  backend.queueReply(kList, reply);
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  QTableView* grid = page->table()->gridView();
  ASSERT_TRUE(test::waitUntil([grid] { return grid->isVisible() && grid->viewport()->height() > 48; }));
  const auto& columns = page->table()->props().columns;
  const auto columnOf = [&](const char* field) {
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c].field == QLatin1String(field)) return int(c);
    return -1;
  };
  const int nameColumn = columnOf("displayName");
  const int sourceColumn = columnOf("name");
  const int idColumn = columnOf("action");
  // What a user reads in each row's name cells, by the conversion's id.
  QHash<QString, std::pair<QString, QString>> read;
  const auto cellText = [&](const QModelIndex& index) {
    grid->scrollTo(index);
    QCoreApplication::processEvents();
    const QRect cell = grid->visualRect(index);
    QString text;
    for (const test::PaintedText& painted : test::paintedTexts(grid->viewport()))
      if (cell.contains(painted.rect.center().toPoint())) text += painted.text;
    return text;
  };
  ASSERT_EQ(grid->model()->rowCount(), 2 * count);
  for (int row = 0; row < 2 * count; ++row) {
    const QString id = grid->model()->index(row, idColumn).data().toString();
    read[id] = {cellText(grid->model()->index(row, nameColumn)),
                cellText(grid->model()->index(row, sourceColumn))};
  }
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto named = read.value(QStringLiteral("named%1").arg(i));
    EXPECT_EQ(named.first, cases[i].shown);
    EXPECT_EQ(named.second, u"source "_qs + cases[i].shown);
    const auto unnamed = read.value(QStringLiteral("unnamed%1").arg(i));
    EXPECT_EQ(unnamed.first, cases[i].shown) << "named after its source";
    EXPECT_EQ(unnamed.second, cases[i].shown);
  }
  // What is renamed and saved starts from the name as the service holds it.
  EXPECT_EQ(page->controller()->conversion(QStringLiteral("named0"))->name, cases[0].stored);
}

TEST_F(TalvexConverterScreenTest, DroppedFilesAreTakenByTheirJsonName_AndAnUnreadableOneIsReported) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  QTemporaryDir dir;
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
  };
  TalvexConverterController* controller = page->controller();
  test::runTask(controller->dropFiles({write(QStringLiteral("table.csv"), "a;b")}));
  EXPECT_FALSE(controller->hasFile());
  test::runTask(
      controller->dropFiles({write(QStringLiteral("DATA.JSON"), "[1]"), write(QStringLiteral("x.csv"), "")}));
  EXPECT_EQ(controller->fileName(), QStringLiteral("DATA.JSON"));
  test::runTask(controller->dropFiles({write(QStringLiteral("empty.json"), "")}));
  EXPECT_EQ(controller->fileName(), QStringLiteral("empty.json")) << "a dropped empty file is kept";

  controller->clearFile();
  test::runTask(controller->dropFiles({QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.json")))}));
  EXPECT_FALSE(controller->hasFile());
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().contains(QStringLiteral("documents.file_read.failed")) ||
              messages.last().contains(QStringLiteral("[ERROR]")))
      << messages.last().toStdString();
}

// A drop is read like a pick: a FIFO named like a JSON file used to hold the window for good, a link to
// /dev/zero grew until the memory ran out, and a sparse file of 4 GiB was read whole. Each is now refused
// at once with a message, and nothing is taken.
TEST_F(TalvexConverterScreenTest, DroppedFilesThatAreNoRegularFileOrTooLargeAreRefusedAtOnce) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  TalvexConverterController* controller = page->controller();
  QTemporaryDir dir;
  const QString cases[] = {
      test::makeFifo(dir.path(), QStringLiteral("pipe.json")),
      test::makeLinkToDevZero(dir.path(), QStringLiteral("zero.json")),
      test::makeSparseFile(dir.path(), QStringLiteral("huge.json"), qint64(4) << 30),
  };
  const long peakBefore = test::peakResidentKiB();
  for (const QString& path : cases) {
    SCOPED_TRACE(path.toStdString());
    messages.clear();
    QElapsedTimer timer;
    timer.start();
    test::runTask(controller->dropFiles({QUrl::fromLocalFile(path)}));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(controller->hasFile());
    ASSERT_EQ(messages.size(), 1);
    const QString expected = path.endsWith(QStringLiteral("huge.json"))
                                 ? QStringLiteral("[ERROR] common.payload_too_large: ")
                                 : QStringLiteral("[ERROR] documents.file_read.failed: ");
    EXPECT_TRUE(messages.last().startsWith(expected)) << messages.last().toStdString();
  }
  EXPECT_LT(test::peakResidentKiB() - peakBefore, 16 * 1024) << "KiB more at the peak";
}

TEST_F(TalvexConverterScreenTest, ConvertSendsTheFileAndSavesUnderTheSourceDerivedName) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  QTemporaryDir dir;
  dialogs->savePath = dir.filePath(QStringLiteral("out.xlsx"));
  TalvexConverterController* controller = page->controller();

  // The service names its result "result.xlsx": the name comes from the source instead.
  zenmor::TalvexConvertResponse reply;
  reply.mutable_conversion()->set_id("c9");
  reply.mutable_conversion()->set_result_filename("result.xlsx");
  reply.set_xlsx_data("PK\x03\x04sheet");
  backend.queueReply(kConvert, reply);
  controller->setFile(QStringLiteral("../Отчёт.final.json"), QByteArray("[{\"a\":1}]"));
  test::runTask(controller->convertAndDownload(page));

  const auto request = backend.lastCall(kConvert)->requestAs<zenmor::TalvexConvertRequest>();
  EXPECT_EQ(request.data(), "[{\"a\":1}]");
  EXPECT_EQ(QString::fromStdString(request.filename()), QStringLiteral("../Отчёт.final.json"));
  ASSERT_EQ(dialogs->saveRequests.size(), 1);
  EXPECT_EQ(dialogs->saveRequests.first().proposedName, QStringLiteral("Отчёт.final.xlsx"));
  QFile saved(*dialogs->savePath);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("PK\x03\x04sheet"));
  EXPECT_TRUE(test::waitUntil([&] { return backend.callCount(kList) >= 2; })) << "the history reloads";
  EXPECT_EQ(talvexXlsxNameFromSource(QString()), QStringLiteral("result.xlsx"));
  EXPECT_EQ(talvexXlsxNameFromSource(QStringLiteral("noext")), QStringLiteral("noext"));
}

// The save dialog offers the spreadsheet under the source's name; a source that is nothing but its
// extension used to be offered as "xlsx", a hidden-file rule having taken its only dot.
TEST_F(TalvexConverterScreenTest, ASourceWithNothingBeforeItsExtensionIsSavedAsResultXlsx) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  TalvexConverterController* controller = page->controller();
  const struct {
    const char* source;
    const char* offered;
  } cases[] = {
      {".json", "result.xlsx"},       {"..json", "result.xlsx"},
      {" .JSON", "result.xlsx"},      {"dir/.json", "result.xlsx"},
      {"report.json", "report.xlsx"}, {".hidden.json", "hidden.xlsx"},
      {"a.b.json", "a.b.xlsx"},       {"noext", "noext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    dialogs->saveRequests.clear();
    zenmor::TalvexConvertResponse reply;
    reply.mutable_conversion()->set_id("c1");
    reply.mutable_conversion()->set_result_filename("result.xlsx");
    reply.set_xlsx_data("PK\x03\x04sheet");
    backend.queueReply(kConvert, reply);
    controller->setFile(QString::fromUtf8(c.source), QByteArray("[1]"));
    test::runTask(controller->convertAndDownload(page));
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests.first().proposedName, QString::fromUtf8(c.offered));
  }
}

// A file named .json that holds no JSON is the service's bad input: the user reads its warning, no
// spreadsheet is offered and the history gains nothing.
TEST_F(TalvexConverterScreenTest, AFileThatIsNoJsonIsRefusedAndNothingIsSaved) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  TalvexConverterController* controller = page->controller();
  for (const char* content : {"id;name\n1;bolt\n", "", "{\"a\": 1", "[1] tail"}) {
    SCOPED_TRACE(content);
    messages.clear();
    controller->setFile(QStringLiteral("table.json"), QByteArray(content));
    test::runTask(controller->convertAndDownload(page));
    EXPECT_TRUE(dialogs->saveRequests.isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("[WARN] server.40000")))
        << messages.last().toStdString();
  }
  test::waitUntil([&] { return !controller->isLoadingHistory(); });
  EXPECT_TRUE(controller->conversions().isEmpty());
}

// The service answers a JSON file with a workbook made of it: saved from the save dialog, it opens as one
// sheet with the objects' keys as its columns, one row per object, each value of its own kind.
TEST_F(TalvexConverterScreenTest, TheSavedSpreadsheetIsAWorkbookOfTheJsonFile) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  QTemporaryDir dir;
  dialogs->savePath = dir.filePath(QStringLiteral("заказы.xlsx"));
  page->controller()->setFile(
      QStringLiteral("заказы.json"),
      QByteArray(R"([{"sku":"BM6-30","product":"Болт М6","qty":120,"paid":true,"note":null},)"
                 R"({"sku":"GM6","qty":80.5,"paid":false,"tags":["a",1]}])"));
  test::runTask(page->controller()->convertAndDownload(page));
  ASSERT_EQ(dialogs->saveRequests.size(), 1);

  const test::Sheet sheet = test::readWorkbook(*dialogs->savePath);
  EXPECT_EQ(sheet.sheetCount, 1);
  const struct {
    const char* ref;
    const char* text;
    const char* type;  // "s" a text, "b" true or false, "" a number
  } cells[] = {
      {"A1", "sku", "s"},  {"B1", "product", "s"},    {"C1", "qty", "s"},    {"D1", "paid", "s"},
      {"E1", "note", "s"}, {"F1", "tags", "s"},       {"A2", "BM6-30", "s"}, {"B2", "Болт М6", "s"},
      {"C2", "120", ""},   {"D2", "1", "b"},          {"A3", "GM6", "s"},    {"C3", "80.5", ""},
      {"D3", "0", "b"},    {"F3", R"(["a",1])", "s"},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(c.ref);
    const test::Cell* cell = sheet.at(QString::fromLatin1(c.ref));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text, QString::fromUtf8(c.text));
    EXPECT_EQ(cell->type, QString::fromLatin1(c.type));
  }
  EXPECT_TRUE(sheet.at(QStringLiteral("A1"))->style.bold);
  EXPECT_EQ(sheet.at(QStringLiteral("E2")), nullptr) << "null leaves its cell empty";
  EXPECT_EQ(sheet.at(QStringLiteral("B3")), nullptr) << "a key the object lacks, too";
  EXPECT_EQ(sheet.maxRow(), 3);
}

// The name the save dialog offers for a conversion, the name the history lists it by and the name its
// result is offered under again follow one rule. A source named ".json" was offered as "json.xlsx" and
// listed as ".json.xlsx".
TEST_F(TalvexConverterScreenTest, TheOfferedNameIsTheNameTheHistoryListsItBy) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  TalvexConverterController* controller = page->controller();
  const struct {
    const char* source;
    const char* offered;
  } cases[] = {
      {".json", "result.xlsx"},       {" .JSON", "result.xlsx"},
      {"..json", "result.xlsx"},      {".hidden.json", "hidden.xlsx"},
      {"report.json", "report.xlsx"}, {"Отчёт.final.json", "Отчёт.final.xlsx"},
  };
  int converted = 0;
  for (const auto& c : cases) {
    const QString source = QString::fromUtf8(c.source);
    SCOPED_TRACE(c.source);
    dialogs->saveRequests.clear();
    controller->setFile(source, QByteArray("[1]"));
    test::runTask(controller->convertAndDownload(page));
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    const QString offered = dialogs->saveRequests.first().proposedName;
    EXPECT_EQ(offered, QString::fromUtf8(c.offered));

    ++converted;
    ASSERT_TRUE(test::waitUntil(
        [&] { return !controller->isLoadingHistory() && controller->conversions().size() == converted; }));
    const TalvexConversion newest = controller->conversions().first();
    ASSERT_EQ(newest.sourceFilename, source);
    QString listed;
    for (const GenericTableRow& row : page->table()->props().rows)
      if (row.value(QStringLiteral("action")).toString() == newest.id)
        listed = row.value(QStringLiteral("displayName")).toString();
    EXPECT_EQ(listed, offered);

    dialogs->saveRequests.clear();
    test::runTask(controller->saveResult(page, newest.id));
    ASSERT_EQ(dialogs->saveRequests.size(), 1);
    EXPECT_EQ(dialogs->saveRequests.first().proposedName, offered) << "downloaded again from the history";
  }
}

TEST_F(TalvexConverterScreenTest, TheUploadDialogPicksAJsonFileAndConvertsIt) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  QTemporaryDir dir;
  dialogs->savePath = dir.filePath(QStringLiteral("out.xlsx"));
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("report.json"), "[1,2]")};
  test::click(page->findChild<QWidget*>(QStringLiteral("talvexUploadButton")));
  AppModalDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    dialog = window.findChild<AppModalDialog*>(QStringLiteral("talvexUploadModal"));
    return dialog && dialog->isVisible();
  }));
  EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("talvexConvertButton"))->isVisible());
  // The pick must keep the dialog for the conversion; one closed by mistake deletes itself during the
  // waits, so it is read after them only while this guard holds.
  const QPointer<AppModalDialog> shown(dialog);
  test::click(dialog->findChild<QWidget*>(QStringLiteral("talvexPickButton")));
  ASSERT_TRUE(test::waitUntil([&] { return page->controller()->hasFile(); }));
  EXPECT_EQ(dialogs->openRequests.first().nameFilter, QStringLiteral("JSON (*.json)"));
  QWidget* convert = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    convert = shown ? dialog->findChild<QWidget*>(QStringLiteral("talvexConvertButton")) : nullptr;
    return convert && convert->isVisible();
  }));
  test::click(convert);
  ASSERT_TRUE(test::waitUntil([&] { return dialogs->saveRequests.size() == 1; }));
  EXPECT_EQ(dialogs->saveRequests.first().proposedName, QStringLiteral("report.xlsx"));
  EXPECT_TRUE(test::waitUntil(
      [&] { return window.findChild<AppModalDialog*>(QStringLiteral("talvexUploadModal")) == nullptr; }));
  EXPECT_TRUE(test::waitUntil([&] { return page->controller()->conversions().size() == 1; }));
}

// The picked file's name in the upload dialog reads as the history's names do: an override in it showed
// "invoice\u202Efdp.json" as "invoicenosj.pdf".
TEST_F(TalvexConverterScreenTest, TheUploadDialogShowsThePickedNamesHiddenCharactersAsMarks) {
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  const QString stored = u"invoice\u202Efdp\u200B.json"_qs;
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(stored, "[1]")};
  test::click(page->findChild<QWidget*>(QStringLiteral("talvexUploadButton")));
  AppModalDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    dialog = window.findChild<AppModalDialog*>(QStringLiteral("talvexUploadModal"));
    return dialog && dialog->isVisible();
  }));
  const QPointer<AppModalDialog> shown(dialog);
  test::click(dialog->findChild<QWidget*>(QStringLiteral("talvexPickButton")));
  QLabel* chosen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    chosen = shown ? dialog->findChild<QLabel*>(QStringLiteral("talvexChosenFile")) : nullptr;
    return chosen && chosen->isVisible();
  }));
  const QString mark(QChar::ReplacementCharacter);
  EXPECT_EQ(chosen->text(), u"invoice"_qs + mark + u"fdp"_qs + mark + u".json"_qs);
  EXPECT_EQ(page->controller()->fileName(), stored) << "the file keeps its name";
}

TEST_F(TalvexConverterScreenTest, RenamingTrimsTheNameAndRefusesBlanks) {
  addConversions(1);
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  const QString id = page->controller()->conversions().first().id;
  page->openRenameDialog(id);
  AppModalDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    dialog = window.findChild<AppModalDialog*>(QStringLiteral("talvexEditNameModal"));
    return dialog && dialog->isVisible();
  }));
  // A blank name keeps the dialog; one closed by mistake deletes itself, so it is read after the wait
  // only while this guard holds.
  const QPointer<AppModalDialog> shown(dialog);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("talvexNameField"));
  field->setText(QStringLiteral("   "));
  test::click(dialog->findChild<QWidget*>(QStringLiteral("talvexNameSave")));
  test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(backend.callCount("/zenmor.TalvexService/UpdateName"), 0);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(dialog->isVisible());
  field->setText(QStringLiteral("  Поставки  "));
  test::click(dialog->findChild<QWidget*>(QStringLiteral("talvexNameSave")));
  ASSERT_TRUE(test::waitUntil(
      [&] { return page->controller()->conversions().first().name == QStringLiteral("Поставки"); }));
  EXPECT_EQ(backend.lastCall("/zenmor.TalvexService/UpdateName")
                ->requestAs<zenmor::UpdateTalvexConversionNameRequest>()
                .name(),
            "Поставки");
}

}  // namespace

// Every repaint of the history draws each row's four action icons: drawn again and again, the list
// leaves nothing behind (each new icon used to leave Qt's pixmap cache a copy nobody looked up again).
// The repaint is the grid's viewport, shown and laid out with the action column in view: grabbing the
// page while the table it has just built waits for its show draws no row at all.
TEST_F(TalvexConverterScreenTest, RepaintingTheHistoryLeavesNothingBehind) {
  addConversions(20);
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->table()->props().rows.size(), 20u);
  QTableView* grid = page->table()->gridView();
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(test::waitUntil([grid] { return grid->isVisible() && grid->viewport()->height() > 5 * 48; }));
  const QModelIndex firstActions = grid->model()->index(0, 2);
  grid->scrollTo(firstActions);
  QCoreApplication::processEvents();
  const QRect cell = grid->visualRect(firstActions);
  ASSERT_TRUE(grid->viewport()->rect().contains(cell)) << "the first row's actions are out of view";

  // The repaint draws the icons: each action's colour shows in the first row's cell.
  const QImage shot = grid->viewport()->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  const auto shows = [&](QColor colour) {
    for (int y = int(cell.top() * ratio); y <= int(cell.bottom() * ratio); ++y)
      for (int x = int(cell.left() * ratio); x <= int(cell.right() * ratio); ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                std::abs(pixel.blue() - colour.blue()) <
            24)
          return true;
      }
    return false;
  };
  for (const QColor colour : {QColor(0xF57C00), QColor(0x43A047), QColor(0x1E88E5), QColor(0xE53935)})
    EXPECT_TRUE(shows(colour)) << colour.name().toStdString() << " is not in the first row's actions";

  const qint64 left = test::heapLeftByABatch(4, 10, [grid] { grid->viewport()->grab(); });
  std::cout << "  bytes left by 10 repaints: " << left << std::endl;
  EXPECT_LT(left, 8 * 1024) << "bytes left by 10 repaints of the rows on screen";
}

// A conversion named after a file whose name is longer than a one-line field keeps (32,767 characters):
// the rename dialog showed it cut, and saved untouched renamed the conversion to what was left. It shows
// read-only with the note that it is too long to edit here, and goes back whole.
TEST_F(TalvexConverterScreenTest, AnOverlongNameGoesBackWholeFromTheRenameDialog) {
  const QString name = test::overlongName();
  backend.state().area<test::FakeTalvex>().addConversion(
      userId, (name + QStringLiteral(".json")).toStdString(), "[]");
  TalvexConverterScreen* page = openPage();
  ASSERT_NE(page, nullptr);
  const TalvexConversion listed = page->controller()->conversions().first();
  const QString held = listed.name.isEmpty() ? name : listed.name;  // named after the file, or so named
  page->openRenameDialog(listed.id);
  AppModalDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    dialog = window.findChild<AppModalDialog*>(QStringLiteral("talvexEditNameModal"));
    return dialog && dialog->isVisible();
  }));
  EXPECT_TRUE(test::showsTooLongToEdit(dialog->findChild<QLineEdit*>(QStringLiteral("talvexNameField"))));
  test::click(dialog->findChild<QWidget*>(QStringLiteral("talvexNameSave")));
  const std::string update = "/zenmor.TalvexService/UpdateName";
  ASSERT_TRUE(backend.waitForCalls(update, 1));
  const std::string sent =
      backend.lastCall(update)->requestAs<zenmor::UpdateTalvexConversionNameRequest>().name();
  EXPECT_TRUE(sent == held.toStdString())
      << QString::fromStdString(sent).size() << " characters sent of " << held.size();
}
