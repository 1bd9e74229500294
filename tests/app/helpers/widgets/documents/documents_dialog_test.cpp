// The documents dialog against the fake service: the repository over TLS as the application wires it,
// the file dialogs answered by the test.
#include "helpers/widgets/documents/documents_dialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "api/pb/documents.pb.h"
#include "core/app_paths.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/documents_repository_impl.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_documents.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/theme/app_theme.h"
#include "helpers/widgets/documents/documents_attach_button.h"
#include "helpers/widgets/documents/pdf_preview_view.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/archive_fixtures.h"
#include "support/dialog_host.h"
#include "support/file_dialogs_double.h"
#include "support/hostile_files.h"
#include "support/outside_field_text.h"
#include "support/pdf_fixtures.h"
#include "support/preview_timing.h"
#include "support/shown_messages.h"
#include "support/thread_cpu.h"

namespace {

const std::string kJournal = "stock_journal";
const std::string kEntry = "5a0c1e2f-0000-4000-8000-00000000d001";

class DocumentsDialogTest : public test::DialogHostTest {
 public:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(supportDir.isValid());
    AppPaths::setSupportDirectoryForTesting(supportDir.path());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::english())));
    session.signIn(userId);
    session.connectWorkspace(userId, workspaceId);
    dialogs = test::FileDialogsDouble::install();
  }
  void TearDown() override { AppPaths::resetForTesting(); }

  DocumentsAccess access() {
    return {std::make_shared<DocumentsRepositoryImpl>(session.authorizedClient),
            [this] { return mayChange; }};
  }

  test::FakeDocuments& store() { return backend.state().area<test::FakeDocuments>(); }

  // Opens the dialog and waits until its list has loaded.
  DocumentsDialog* open(DocumentsDialogOptions options) {
    tasks.push_back(showDocumentsDialog(&window, access(), std::move(options)));
    DocumentsDialog* found = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = dialog("documentsDialog");
      found = d ? d->findChild<DocumentsDialog*>() : nullptr;
      return found && !found->loading();
    });
    return found;
  }

  DocumentsDialog* openBound() {
    DocumentsDialogOptions options;
    options.entityType = QString::fromStdString(kJournal);
    options.entityId = QString::fromStdString(kEntry);
    return open(options);
  }

  static QStringList names(DocumentsDialog* d) {
    QStringList out;
    for (const Document& doc : d->documents()) out.append(doc.filename);
    return out;
  }

  static QWidget* rowOf(DocumentsDialog* d, const QString& id) {
    for (QWidget* row : d->findChildren<QWidget*>(QStringLiteral("documentRow"))) {
      if (row->property("documentId") == id) return row;
    }
    return nullptr;
  }

  QTemporaryDir supportDir;
  test::FakeBackend backend;
  test::AuthorizedClientHarness session{backend};
  std::string userId =
      backend.state().addAccount({.email = "anna@example.com", .password = "Secret-1", .acl = 8});
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  std::shared_ptr<test::FileDialogsDouble> dialogs;
  test::FileDialogsRestore restore;
  bool mayChange = true;
  std::vector<QCoro::Task<std::optional<QStringList>>> tasks;
};

// The product is named by its first non-blank text, and by its name after it: two products of one model
// ("DIN 933") had the same title.
TEST_F(DocumentsDialogTest, TitlesNameTheProductByItsFirstNonBlankTextAndItsName) {
  const QString title = QStringLiteral("T");
  EXPECT_EQ(documentsDialogTitle(title, QStringLiteral(" M-1 "), QStringLiteral("A"), std::nullopt),
            QStringLiteral("T — M-1"));
  EXPECT_EQ(documentsDialogTitle(title, std::nullopt, QStringLiteral(" "), QStringLiteral("Bolt")),
            QStringLiteral("T — Bolt"));
  EXPECT_EQ(documentsDialogTitle(title, QStringLiteral(" "), QStringLiteral(""), QStringLiteral("  ")),
            title);
  EXPECT_EQ(documentsDialogTitle(title, QStringLiteral("DIN 933"), std::nullopt, QStringLiteral(" Bolt M8 ")),
            QStringLiteral("T — DIN 933 · Bolt M8"));
  EXPECT_EQ(documentsDialogTitle(title, QStringLiteral("DIN 933"), std::nullopt, QStringLiteral("Bolt M10")),
            QStringLiteral("T — DIN 933 · Bolt M10"));
  EXPECT_EQ(documentsDialogTitle(title, std::nullopt, QStringLiteral("A-7"), QStringLiteral("Nut")),
            QStringLiteral("T — A-7 · Nut"));
  EXPECT_EQ(documentsDialogTitle(title, QStringLiteral("Nut"), std::nullopt, QStringLiteral("Nut")),
            QStringLiteral("T — Nut"));
  EXPECT_EQ(documentsDialogTitle(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
            tr_("ws_document_title"));
  EXPECT_EQ(documentIdsOrNull({}), std::nullopt);
  EXPECT_EQ(documentIdsOrNull({QStringLiteral("a")}), QStringList{QStringLiteral("a")});
}

TEST_F(DocumentsDialogTest, ABoundRunUploadsEachFileWithTheEntityAndOneNote_AndReportsTheFailedOne) {
  test::runTask(AppMessageCatalog::instance().changeLanguage(Language::english()));
  test::ShownMessages messages;
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/ListByEntity"), 1);
  EXPECT_EQ(d->findChild<MyText*>(QStringLiteral("documentsEmpty"))->text(), tr_("ws_document_empty"));

  dialogs->picked = {
      std::make_shared<test::BytesPickedFile>(QStringLiteral("one.pdf"), "%PDF-1"),
      std::make_shared<test::BytesPickedFile>(QStringLiteral("huge.bin"), QByteArray(26'214'401, 'x')),
      std::make_shared<test::BytesPickedFile>(QStringLiteral("three.txt"), "3")};
  d->noteField()->setPlainText(QStringLiteral("  Поставка  "));
  test::click(d->findChild<QWidget*>(QStringLiteral("documentsAdd")));
  ASSERT_TRUE(test::waitUntil([&] { return !d->busy() && d->documents().size() == 2; }));

  const auto uploads = backend.calls("/zenmor.DocumentsService/Upload");
  ASSERT_EQ(uploads.size(), 2u);
  for (const auto& call : uploads) {
    const auto request = call.requestAs<zenmor::UploadDocumentRequest>();
    EXPECT_EQ(request.entity_type(), kJournal);
    EXPECT_EQ(request.entity_id(), kEntry);
    EXPECT_EQ(request.note(), "Поставка");
  }
  EXPECT_EQ(names(d), (QStringList{QStringLiteral("one.pdf"), QStringLiteral("three.txt")}));
  EXPECT_TRUE(d->noteField()->toPlainText().isEmpty());
  const QString warning = tr_("ws_document_uploaded") + tr_(QStringLiteral("ws_document_upload_errors"),
                                                            {{QStringLiteral("count"), QStringLiteral("1")}});
  ASSERT_GE(messages.texts().size(), 2);
  EXPECT_EQ(messages.texts()[messages.texts().size() - 2], warning);
  EXPECT_EQ(Translator::translateVariant(QStringLiteral("ws_document_upload_errors"), QStringLiteral("ru")),
            QStringLiteral(", ошибок: {count}"));
  // The refused file is named with its reason.
  EXPECT_EQ(messages.last(),
            QStringLiteral("huge.bin: Too much data to send at once. Choose smaller files."));

  // Reopened, the service lists what it keeps for the entity.
  EXPECT_EQ(store().document(d->documents()[1].id.toStdString())->links.size(), 1u);
}

// Of several files refused for different reasons, the last reason alone was told, and no file named:
// each reason is told once with the files it refused, the others uploaded as before. A name is told as
// lists show names: its hidden characters as marks ("tool\u202Eexe.pdf" would read "toolfdp.exe").
TEST_F(DocumentsDialogTest, FilesRefusedInOneRunAreNamedWithTheirReasons) {
  test::runTask(AppMessageCatalog::instance().changeLanguage(Language::english()));
  test::ShownMessages messages;
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  const test::FakeServiceError refusal{
      .code = 42201, .http = 422, .messageEn = "This kind of file is not accepted"};
  backend.queueReply("/zenmor.DocumentsService/Upload", test::FakeReply::serviceError(refusal));
  backend.queueReply("/zenmor.DocumentsService/Upload", test::FakeReply::serviceError(refusal));
  dialogs->picked = {
      std::make_shared<test::BytesPickedFile>(QStringLiteral("setup.exe"), "MZ"),
      std::make_shared<test::BytesPickedFile>(QStringLiteral("tool\u202Eexe.pdf"), "MZ"),
      std::make_shared<test::BytesPickedFile>(QStringLiteral("scan.tiff"), QByteArray(26'214'401, 'x')),
      std::make_shared<test::BytesPickedFile>(QStringLiteral("act.pdf"), "%PDF-1")};
  test::click(d->findChild<QWidget*>(QStringLiteral("documentsAdd")));
  ASSERT_TRUE(test::waitUntil([&] { return !d->busy() && d->documents().size() == 1; }));
  EXPECT_EQ(names(d), QStringList{QStringLiteral("act.pdf")});
  ASSERT_GE(messages.texts().size(), 2);
  EXPECT_EQ(messages.texts()[messages.texts().size() - 2],
            tr_("ws_document_uploaded") + tr_(QStringLiteral("ws_document_upload_errors"),
                                              {{QStringLiteral("count"), QStringLiteral("3")}}));
  EXPECT_EQ(messages.last(),
            QStringLiteral("setup.exe, tool\uFFFDexe.pdf: This kind of file is not accepted\n"
                           "scan.tiff: Too much data to send at once. Choose smaller files."));
}

// Files on disk as the platform's dialog picks them. One far over the upload limit (a sparse file of
// 4 GiB) used to be read whole before the limit was looked at: now it is neither read nor sent, and is
// told like the service's refusal of too much data while the other file goes up. A FIFO used to hold
// the window for good: now the pick fails at once with the read failure.
TEST_F(DocumentsDialogTest, FilesOnDiskOverTheLimitOrOfAnotherKindAreRefusedWithoutBeingRead) {
  test::runTask(AppMessageCatalog::instance().changeLanguage(Language::english()));
  test::ShownMessages messages;
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  QTemporaryDir dir;
  QFile act(dir.filePath(QStringLiteral("act.txt")));
  ASSERT_TRUE(act.open(QIODevice::WriteOnly));
  act.write("act");
  act.close();
  const QString huge = test::makeSparseFile(dir.path(), QStringLiteral("huge.pdf"), qint64(4) << 30);
  dialogs->picked = {std::make_shared<QFilePickedFile>(huge),
                     std::make_shared<QFilePickedFile>(act.fileName())};
  const long peakBefore = test::peakResidentKiB();
  QElapsedTimer timer;
  timer.start();
  test::click(d->findChild<QWidget*>(QStringLiteral("documentsAdd")));
  ASSERT_TRUE(test::waitUntil([&] { return !d->busy() && d->documents().size() == 1; }));
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_LT(test::peakResidentKiB() - peakBefore, 64 * 1024) << "KiB more at the peak";
  EXPECT_EQ(names(d), QStringList{QStringLiteral("act.txt")});
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/Upload"), 1);
  EXPECT_EQ(messages.last(),
            QStringLiteral("huge.pdf: Too much data to send at once. Choose smaller files."));

  messages.clear();
  dialogs->picked = {std::make_shared<QFilePickedFile>(test::makeFifo(dir.path(), QStringLiteral("pipe")))};
  timer.restart();
  test::click(d->findChild<QWidget*>(QStringLiteral("documentsAdd")));
  ASSERT_TRUE(test::waitUntil([&] { return !messages.texts().isEmpty(); }));
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_EQ(messages.last(), QStringLiteral("The file could not be read."));
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/Upload"), 1);
}

TEST_F(DocumentsDialogTest, DeletingRemovesEveryLinkBeforeTheDocument) {
  const std::string id = store().addDocument("act.pdf", "%PDF", kJournal, kEntry, workspaceId, userId);
  store().linkDocument(id, "stock_operation", "op-1");
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(names(d), QStringList{QStringLiteral("act.pdf")});
  test::click(
      rowOf(d, QString::fromStdString(id))->findChild<QToolButton*>(QStringLiteral("documentDelete")));
  test::click(dialog("deleteConfirmDialog")->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(test::waitUntil([&] { return d->documents().isEmpty(); }));

  std::vector<std::string> order;
  for (const auto& call : backend.calls()) {
    if (call.path.rfind("/zenmor.DocumentsService/", 0) == 0) order.push_back(call.path.substr(25));
  }
  const std::vector<std::string> expected{"ListByEntity", "Get", "Unlink", "Unlink", "Delete"};
  EXPECT_EQ(order, expected);
  const auto unlinks = backend.calls("/zenmor.DocumentsService/Unlink");
  ASSERT_EQ(unlinks.size(), 2u);
  EXPECT_EQ(unlinks[0].requestAs<zenmor::DocumentLinkRequest>().entity_type(), kJournal);
  EXPECT_EQ(unlinks[1].requestAs<zenmor::DocumentLinkRequest>().entity_id(), "op-1");
  EXPECT_FALSE(store().document(id).has_value());
}

TEST_F(DocumentsDialogTest, ARenameSendsTheStemOnlyAndRefusesAnotherExtensionWithoutACall) {
  const std::string id = store().addDocument("scan.pdf", "%PDF", kJournal, kEntry, workspaceId, userId);
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  const QString docId = QString::fromStdString(id);
  const auto openRename = [&] {
    test::click(rowOf(d, docId)->findChild<QToolButton*>(QStringLiteral("documentRename")));
    return dialog("renameDocumentDialog");
  };

  // A refused name keeps the dialog; one closed by mistake would delete the field typed into next.
  QPointer<AppModalDialog> rename = openRename();
  ASSERT_TRUE(rename);
  auto* field = rename->findChild<QLineEdit*>(QStringLiteral("renameDocumentField"));
  EXPECT_EQ(field->text(), QStringLiteral("scan"));
  for (const QString& bad : {QStringLiteral("report.docx"), QStringLiteral(".pdf"), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    type(field, bad);
    pressEnter(field);
    EXPECT_EQ(rename->findChild<MyText*>(QStringLiteral("renameDocumentError"))->text(),
              tr_("ws_document_rename_invalid_ext"));
    EXPECT_TRUE(isOpen("renameDocumentDialog"));
    ASSERT_TRUE(rename);
  }
  // The same stem sends nothing.
  type(field, QStringLiteral("scan"));
  pressEnter(field);
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("renameDocumentDialog"); }));
  test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/UpdateFilename"), 0);

  rename = openRename();
  field = rename->findChild<QLineEdit*>(QStringLiteral("renameDocumentField"));
  type(field, QStringLiteral("report.PDF"));
  pressEnter(field);
  // The row shows the name the service answers with.
  ASSERT_TRUE(test::waitUntil([&] { return names(d) == QStringList{QStringLiteral("report")}; }));
  const auto call = backend.lastCall("/zenmor.DocumentsService/UpdateFilename");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->requestAs<zenmor::UpdateDocumentFilenameRequest>().filename(), "report");
}

// A file's name longer than a one-line field keeps (32,767 characters): the rename dialog showed it cut,
// and saved untouched renamed the file to what was left. It shows read-only with the note that it is too
// long to edit here, and saved untouched renames nothing.
TEST_F(DocumentsDialogTest, AnOverlongNameSavedUntouchedRenamesNothing) {
  const QString stem = test::overlongName();
  const std::string id = store().addDocument((stem + QStringLiteral(".pdf")).toStdString(), "%PDF", kJournal,
                                             kEntry, workspaceId, userId);
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  test::click(
      rowOf(d, QString::fromStdString(id))->findChild<QToolButton*>(QStringLiteral("documentRename")));
  QPointer<AppModalDialog> rename = dialog("renameDocumentDialog");
  ASSERT_TRUE(rename);
  EXPECT_TRUE(test::showsTooLongToEdit(rename->findChild<QLineEdit*>(QStringLiteral("renameDocumentField"))));
  test::click(rename->findChild<QWidget*>(QStringLiteral("renameDocumentSave")));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("renameDocumentDialog"); }));
  test::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/UpdateFilename"), 0);
}

// The pixels of a button drawn in the accent colour (or nearly): its border, icon and label while it
// looks as if it takes a press.
int accentPixels(QWidget* button) {
  const QImage shown = button->grab().toImage();
  const QColor accent = AppTheme::primaryColor();
  int count = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QColor c = shown.pixelColor(x, y);
      if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
              std::abs(c.blue() - accent.blue()) <
          60)
        ++count;
    }
  return count;
}

// "Download all" of a dialog without files took no press but looked like "Add" beside it, which does:
// an outlined button that takes no press looks faint, and like "Add" again once there are files.
TEST_F(DocumentsDialogTest, DownloadAllLooksOffWithoutFilesAndOnWithThem) {
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "a file" : "no file");
    if (withFile) store().addDocument("act.pdf", "first", kJournal, kEntry, workspaceId, userId);
    DocumentsDialog* d = openBound();
    ASSERT_NE(d, nullptr);
    test::processEventsFor(std::chrono::milliseconds(30));
    auto* all = d->findChild<QWidget*>(QStringLiteral("documentsDownloadAll"));
    auto* add = d->findChild<QWidget*>(QStringLiteral("documentsAdd"));
    ASSERT_TRUE(all && add);
    EXPECT_EQ(all->isEnabled(), withFile);
    const int addShown = accentPixels(add);
    const int allShown = accentPixels(all);
    std::cout << "  accent pixels, add: " << addShown << ", download all: " << allShown << std::endl;
    ASSERT_GT(addShown, 100);
    if (withFile) {
      EXPECT_GT(allShown, addShown / 2);
    } else {
      EXPECT_LT(allShown, addShown / 10);
    }
    dialog("documentsDialog")->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !isOpen("documentsDialog"); }));
  }
}

TEST_F(DocumentsDialogTest, DownloadAllSavesOneZipWithUniqueEntries) {
  test::ShownMessages messages;
  store().addDocument("act.pdf", "first", kJournal, kEntry, workspaceId, userId);
  store().addDocument("act.pdf", "second", kJournal, kEntry, workspaceId, userId);
  QTemporaryDir out;
  dialogs->savePath = out.filePath(QStringLiteral("all.zip"));
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  test::click(d->findChild<QWidget*>(QStringLiteral("documentsDownloadAll")));
  ASSERT_TRUE(test::waitUntil([&] { return !dialogs->saveRequests.isEmpty() && !d->busy(); }));
  EXPECT_EQ(dialogs->saveRequests.first().proposedName, tr_("ws_document_archive_filename"));
  QFile file(*dialogs->savePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << messages.last().toStdString();
  const auto entries = test::readZipWithLibarchive(file.readAll());
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].name, QStringLiteral("act.pdf"));
  EXPECT_EQ(entries[0].bytes, QByteArray("first"));
  EXPECT_EQ(entries[1].name, QStringLiteral("act (2).pdf"));
  EXPECT_EQ(entries[1].bytes, QByteArray("second"));
}

// Names another user gave: a NUL used to cut the name on its way into the archive, giving an empty
// name (the archive failed and the button stayed busy, silently), "..", or two entries of one name; a
// right-to-left override made "invoice\u202Efdp.exe" extract as a name that shows as "invoiceexe.pdf",
// and zero-width characters made two names look alike. Leading dots would hide the extracted file.
TEST_F(DocumentsDialogTest, DownloadAllNamesEntriesByTheBytesWritten) {
  test::ShownMessages messages;
  const std::string nul(1, '\0');
  const std::vector<std::pair<std::string, std::string>> documents = {
      {nul, "nul"},
      {".." + nul + "x", "dots"},
      {"a" + nul, "a1"},
      {"a", "a2"},
      {"b\x01\x1b.txt", "ctl"},
      {".." + nul, "up"},
      {"invoice\u202Efdp.exe", "bidi"},
      {"invoice\u200B\uFEFFfdp.exe", "zero-width"},
  };
  for (const auto& [name, data] : documents)
    store().addDocument(name, data, kJournal, kEntry, workspaceId, userId);
  QTemporaryDir out;
  dialogs->savePath = out.filePath(QStringLiteral("all.zip"));
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  test::click(d->findChild<QWidget*>(QStringLiteral("documentsDownloadAll")));
  ASSERT_TRUE(test::waitUntil([&] { return !d->busy(); }));
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
  QFile file(*dialogs->savePath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << messages.last().toStdString();
  const auto entries = test::readZipWithLibarchive(file.readAll());
  const QStringList expected{
      "file", "x", "a", "a (2)", "b.txt", "file (2)", "invoicefdp.exe", "invoicefdp (2).exe"};
  ASSERT_EQ(entries.size(), expected.size());
  for (qsizetype i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].toStdString());
    EXPECT_EQ(entries[i].name, expected[i]);
    EXPECT_EQ(entries[i].bytes, QByteArray::fromStdString(documents[size_t(i)].second));
  }
}

TEST_F(DocumentsDialogTest, ADownloadSuggestsAPlainFileNameOnly) {
  const std::string id = store().addDocument("../../etc/passwd", "x", kJournal, kEntry, workspaceId, userId);
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  d->download(QString::fromStdString(id));
  ASSERT_TRUE(test::waitUntil([&] { return !dialogs->saveRequests.isEmpty(); }));
  EXPECT_EQ(dialogs->saveRequests.first().proposedName, QStringLiteral("passwd"));
}

TEST_F(DocumentsDialogTest, WithoutWorkspaceRightsTheDialogOnlyShowsAndDownloads) {
  const std::string id = store().addDocument("act.pdf", "%PDF", kJournal, kEntry, workspaceId, userId);
  mayChange = false;
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->canAttach());
  EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("documentsAdd")), nullptr);
  EXPECT_EQ(d->noteField(), nullptr);
  QWidget* row = rowOf(d, QString::fromStdString(id));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("documentRename")), nullptr);
  EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("documentDelete")), nullptr);
  EXPECT_NE(row->findChild<QWidget*>(QStringLiteral("documentDownload")), nullptr);
  EXPECT_NE(row->findChild<QWidget*>(QStringLiteral("documentPreview")), nullptr);
}

// A journal entry's PDF whose page draws without end (2 million path operators; forms drawing each other
// ten times a level, six deep) previewed from the entry's documents: the preview opens, is resized and
// closes within a second of the interface thread and of the clock each, and says the page could not be
// drawn (its close waited 2.8 s and 536 s for the PDF library before).
TEST_F(DocumentsDialogTest, AnEntrysPdfThatDrawsWithoutEndPreviewsWithoutHoldingTheWindow) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"2 million path operators", test::manyPathOperatorsPdf()},
               {"forms nested six deep", test::nestedFormsPdf()}};
  const qint64 bound = test::kHostileBoundMs / 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id =
        store().addDocument("drawing.pdf", c.bytes.toStdString(), kJournal, kEntry, workspaceId, userId);
    DocumentsDialog* d = openBound();
    ASSERT_NE(d, nullptr);
    QWidget* row = rowOf(d, QString::fromStdString(id));
    ASSERT_NE(row, nullptr);
    QElapsedTimer wall;
    wall.start();
    qint64 cpu = test::threadCpuMs();
    test::click(row->findChild<QWidget*>(QStringLiteral("documentPreview")));
    PdfPreviewView* view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      AppModalDialog* preview = test::shownDialog(&window, QStringLiteral("documentPreviewDialog"));
      view = preview ? preview->findChild<PdfPreviewView*>(QStringLiteral("documentPreviewPdf")) : nullptr;
      return view && view->isOpened();
    }));
    QPointer<QWidget> preview = view->window();
    preview->resize(preview->size() - QSize(60, 40));
    preview->grab();
    EXPECT_LT(test::threadCpuMs() - cpu, bound);
    EXPECT_LT(wall.elapsed(), bound);
    ASSERT_TRUE(test::waitUntil([&] { return view->pageState(0) != PdfPreviewView::PageState::waiting; },
                                std::chrono::seconds(30)));
    EXPECT_EQ(view->pageText(0), tr_("ws_document_preview_page_not_drawn"));
    wall.restart();
    cpu = test::threadCpuMs();
    preview->close();
    EXPECT_TRUE(test::waitUntil([&] { return preview.isNull(); }));
    EXPECT_LT(test::threadCpuMs() - cpu, bound);
    EXPECT_LT(wall.elapsed(), bound);
    if (AppModalDialog* documents = test::shownDialog(&window, QStringLiteral("documentsDialog")))
      documents->close();
    test::processEventsFor(std::chrono::milliseconds(50));
  }
}

// A journal entry's archive of 49,999 empty files (a tar.gz of 235 KB; the reader stops at 50,000): its
// preview built a row of five widgets, each with a style sheet of its own, per entry, and took 20 s of
// the interface thread to open and minutes to close. From the entry's documents it opens and closes
// each within a second of the interface thread (scaled as timing bounds are under the sanitizers).
TEST_F(DocumentsDialogTest, ThePreviewOfAnArchiveOfManyEntriesOpensAndClosesWithinTheBound) {
  const QByteArray archive = test::manyEmptyFilesArchive(49'999);
  const std::string id =
      store().addDocument("export.tar.gz", archive.toStdString(), kJournal, kEntry, workspaceId, userId);
  DocumentsDialog* d = openBound();
  ASSERT_NE(d, nullptr);
  QWidget* row = rowOf(d, QString::fromStdString(id));
  ASSERT_NE(row, nullptr);
  const test::ArchivePreviewTimes times =
      test::timeArchivePreview(&window, row->findChild<QWidget*>(QStringLiteral("documentPreview")));
  EXPECT_TRUE(test::openedAndClosedWithin(times, 49'999, test::kHostileBoundMs / 5));
  EXPECT_NE(test::shownDialog(&window, QStringLiteral("documentsDialog")), nullptr) << "the documents stay";
}

TEST_F(DocumentsDialogTest, ADraftLoadsItsTrimmedIdsAndContinueHandsThemBack) {
  const std::string a = store().addDocument("a.txt", "a", {}, {}, workspaceId, userId);
  DocumentsDialogOptions options;
  options.initialDocumentIds = {QString(),
                                QStringLiteral("  ") + QString::fromStdString(a) + QStringLiteral(" ")};
  options.showContinue = true;
  DocumentsDialog* d = open(options);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->isBound());
  EXPECT_EQ(backend.callCount("/zenmor.DocumentsService/Get"), 1);
  EXPECT_EQ(names(d), QStringList{QStringLiteral("a.txt")});
  test::click(dialog("documentsDialog")->findChild<QWidget*>(QStringLiteral("documentsContinue")));
  const auto ids = test::runTask(std::move(tasks.back()));
  EXPECT_EQ(ids, QStringList{QString::fromStdString(a)});

  // Cancelled in continue mode: nothing; without it: the reported (empty) list.
  DocumentsDialogOptions empty;
  empty.showContinue = true;
  open(empty);
  test::click(dialog("documentsDialog")->findChild<QWidget*>(QStringLiteral("documentsCancel")));
  EXPECT_EQ(test::runTask(std::move(tasks.back())), std::nullopt);
  empty.showContinue = false;
  empty.entityType = QStringLiteral("stock_journal");
  empty.entityId = QStringLiteral("  ");
  DocumentsDialog* unbound = open(empty);
  EXPECT_FALSE(unbound->isBound());
  test::click(dialog("documentsDialog")->findChild<QWidget*>(QStringLiteral("documentsClose")));
  EXPECT_EQ(test::runTask(std::move(tasks.back())), QStringList{});
}

// Uploads are saved as they are made: the dialog's only button read "Cancel", as if it undid them. It
// reads "Close" in either language; only the draft's dialog, which hands its list back on Continue, has
// a Cancel.
TEST_F(DocumentsDialogTest, TheOnlyButtonClosesAndOnlyTheDraftsCancel) {
  const auto label = [this](const char* name) {
    auto* button = dialog("documentsDialog")->findChild<QWidget*>(QString::fromLatin1(name));
    return button ? button->findChild<MyText*>()->displayText() : QString();
  };
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    ASSERT_NE(openBound(), nullptr);
    EXPECT_EQ(label("documentsClose"), tr_("close"));
    EXPECT_EQ(label("documentsCancel"), QString()) << "its only button";
    test::click(dialog("documentsDialog")->findChild<QWidget*>(QStringLiteral("documentsClose")));
    test::runTask(std::move(tasks.back()));

    DocumentsDialogOptions draft;
    draft.showContinue = true;
    open(draft);
    EXPECT_EQ(label("documentsContinue"), tr_("ws_document_continue"));
    EXPECT_EQ(label("documentsCancel"), tr_("cancel"));
    test::click(dialog("documentsDialog")->findChild<QWidget*>(QStringLiteral("documentsCancel")));
    EXPECT_EQ(test::runTask(std::move(tasks.back())), std::nullopt);
  }
}

TEST_F(DocumentsDialogTest, TheAttachButtonCountsItsIdsAndTakesAChangedListAfterContinue) {
  QStringList changed;
  DocumentsAttachOptions options;
  options.onDocumentIdsChanged = [&changed](const QStringList& ids) { changed = ids; };
  auto* button = new DocumentsAttachButton(access(), options, &window);
  button->show();
  EXPECT_EQ(button->labelText(), tr_("ws_document_title"));
  dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("n.txt"), "n")};
  test::click(button);
  DocumentsDialog* d = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* m = dialog("documentsDialog");
    d = m ? m->findChild<DocumentsDialog*>() : nullptr;
    return d && !d->loading();
  }));
  d->attachFiles();
  ASSERT_TRUE(test::waitUntil([&] { return d->documents().size() == 1 && !d->busy(); }));
  // A draft's upload names no entity.
  EXPECT_TRUE(backend.lastCall("/zenmor.DocumentsService/Upload")
                  ->requestAs<zenmor::UploadDocumentRequest>()
                  .entity_type()
                  .empty());
  test::click(dialog("documentsDialog")->findChild<QWidget*>(QStringLiteral("documentsContinue")));
  ASSERT_TRUE(test::waitUntil([&] { return changed.size() == 1; }));
  EXPECT_EQ(button->labelText(),
            tr_(QStringLiteral("ws_document_draft_count"), {{QStringLiteral("count"), QStringLiteral("1")}}));
}

}  // namespace
