// The product CSV import: the file cut into chunks at record ends, each with the header line, sent one
// after the other; a failing chunk stops the upload.

#include <gtest/gtest.h>

#include "api/pb/ws_products.pb.h"
#include "controller/apps/workspace/product_list_controller.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/utils/format_exception.h"
#include "support/catalogue_controller_test.h"
#include "support/rpc_paths.h"

namespace {

using test::runTask;

// Builds CSV files of known byte sizes and checks two layers on them: the static splitter
// _splitCsvForUpload() by itself, then importProductsFromFile(), which sends the pieces to the
// fake service as CreateCSV calls. The splitter tests need no fixture; the upload tests take their
// back end and recorded messages from CatalogueControllerTest. Replies are queued or calls held at
// a gate before the import runs, and afterwards the call journal, the shown message and the
// controller's flags are read.
constexpr qsizetype kLimit = ProductListController::kCsvChunkBytes;

// A line of exactly `bytes` UTF-8 bytes with its "\n": two-byte letters, padded with one ASCII letter.
QByteArray line(qsizetype bytes, char tag = 'a') {
  // The line break takes one byte and each letter two, so an odd rest needs the tag: 100 bytes are
  // 49 letters (98), the tag and the break; 597 bytes are 298 letters and the break, with no tag.
  const qsizetype text = bytes - 1;
  QByteArray out = QString(text / 2, QChar(u'я')).toUtf8();
  if (text % 2) out += tag;
  return out + '\n';
}
QByteArray header() {
  return line(100, 'h');
}
QByteArray repeated(const QByteArray& piece, int times) {
  QByteArray out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}
QList<qsizetype> sizes(const QList<QByteArray>& chunks) {
  QList<qsizetype> out;
  for (const QByteArray& chunk : chunks) out.append(chunk.size());
  return out;
}

TEST(ProductCsvSplitTest, ChunksEndAtRecordsWithinTheLimit) {
  const QByteArray h = header();
  const QByteArray big = line(600000, 'b');
  // 100 + 524 * 1000 + 188 = 524288 bytes, which is kLimit: a chunk may fill the limit to the last
  // byte, and the header counts towards it.
  const QByteArray exact = h + repeated(line(1000), 524) + line(188);
  // A quoted record of two physical lines (a blank one between) that no longer fits the first chunk: it
  // goes whole into the second, although its first line alone would have fitted.
  const QByteArray quoted = "\"" + line(600).chopped(1) + "\n\n" + line(597).chopped(1) + "\",x\n";
  // The sizes include the repeated header. 600 lines: 524 fit (524100, one more would give
  // 525100), 76 remain. The quoted record has 1 + 599 + 2 + 596 + 4 = 1202 bytes, while 523100
  // leaves room for 1188; its first line of 601 would have fitted. The big line exceeds the limit
  // even alone, yet is sent whole.
  const struct {
    const char* name;
    QByteArray file;
    QList<qsizetype> sizes;
  } cases[] = {
      {"600 lines of 1,000 bytes", h + repeated(line(1000), 600), {524100, 76100}},
      {"exactly the limit", exact, {kLimit}},
      {"a 600,000-byte line alone with the header", h + line(50) + big + line(70), {150, 600100, 170}},
      {"a quoted record stays whole", h + repeated(line(1000), 523) + quoted, {523100, 100 + 1202}},
      {"a header only", h, {100}},
      {"a header without its line break", h.chopped(1), {100}},
      {"blank lines go", h + "\n  \n" + line(10) + "\n\n" + line(20) + " \n", {130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QByteArray> chunks = ProductListController::_splitCsvForUpload(c.file);
    EXPECT_EQ(sizes(chunks), c.sizes);
    for (const QByteArray& chunk : chunks) {
      EXPECT_TRUE(chunk.startsWith(h.chopped(1) + '\n'));
      EXPECT_TRUE(chunk.endsWith('\n'));
    }
  }
  // 100 + 1000 + 1202 bytes fit one chunk, so nothing but the treatment of the blank line can
  // change the end.
  const QList<QByteArray> chunks = ProductListController::_splitCsvForUpload(h + line(1000) + quoted);
  ASSERT_EQ(chunks.size(), 1);
  EXPECT_TRUE(chunks[0].endsWith(quoted)) << "the blank line inside the quotes is kept";
  EXPECT_EQ(ProductListController::_splitCsvForUpload(h), QList<QByteArray>{h});
}

TEST(ProductCsvSplitTest, LineEndsOfEveryKindGiveTheSameChunks) {
  // The second record has a line break inside its quotes. The replacements below change that one
  // too, so equal chunks mean that breaks are turned into "\n" inside quotes as well.
  const QByteArray lf = "name,model\nболт,М8\n\"гайка\nшестигранная\",М8\nшайба,\n";
  QByteArray crlf = lf;
  crlf.replace("\n", "\r\n");
  QByteArray cr = lf;
  cr.replace("\n", "\r");
  const QList<QByteArray> expected = ProductListController::_splitCsvForUpload(lf);
  EXPECT_EQ(expected, QList<QByteArray>{lf});
  EXPECT_EQ(ProductListController::_splitCsvForUpload(crlf), expected);
  EXPECT_EQ(ProductListController::_splitCsvForUpload(cr), expected);
}

TEST(ProductCsvSplitTest, NoHeaderSendsTheBytesAsTheyCameAndBadUtf8IsRefused) {
  // A blank first line counts as no header: the bytes are not cut or cleaned. Empty input likewise
  // gives one empty chunk, not an empty list.
  EXPECT_EQ(ProductListController::_splitCsvForUpload("  \nname\n"), QList<QByteArray>{"  \nname\n"});
  EXPECT_EQ(ProductListController::_splitCsvForUpload(""), QList<QByteArray>{""});
  // Bytes that never occur in UTF-8, an overlong form, an encoded surrogate and a letter cut off
  // after its first byte.
  for (const QByteArray& bad : {QByteArray("name\n\xFF\xFE\n"), QByteArray("name\n\xC0\xAF\n"),
                                QByteArray("name\n\xED\xA0\x80\n"), QByteArray("name\n\xD0")}) {
    EXPECT_THROW(ProductListController::_splitCsvForUpload(bad), FormatException)
        << bad.toHex().toStdString();
  }
}

class ProductCsvImportTest : public test::CatalogueControllerTest {
 protected:
  void SetUp() override {
    test::CatalogueControllerTest::SetUp();
    connectWorkspace();
    controller = std::make_unique<ProductListController>();
  }
  static QString tr(const char* key) { return tr_(QString::fromLatin1(key)); }

  std::unique_ptr<ProductListController> controller;
};

TEST_F(ProductCsvImportTest, TheSecondOfThreeChunksFailingStopsTheUpload) {
  const QByteArray file = header() + repeated(line(1000), 1200);
  // 1200 rows make chunks of 524, 524 and 152, so a third one is there to be left out.
  ASSERT_EQ(ProductListController::_splitCsvForUpload(file).size(), 3);
  zenmor::ProductBatchResponse first;
  first.set_count(524);
  backend.queueReply(rpc::kWsProductsCreateCSV, first);
  backend.queueReply(rpc::kWsProductsCreateCSV, refusal());

  EXPECT_FALSE(runTask(controller->importProductsFromFile(file)));
  EXPECT_EQ(backend.callCount(rpc::kWsProductsCreateCSV), 2) << "the third chunk is not sent";
  EXPECT_TRUE(shownFailure(QStringLiteral("root.import_products.failed")));
  // No reload is asked for, although the service accepted the first 524 rows.
  EXPECT_FALSE(controller->reloadRequested);
  EXPECT_FALSE(controller->isCreateProductSubmitting());
  const auto sent = backend.calls(rpc::kWsProductsCreateCSV);
  EXPECT_EQ(sent[0].requestAs<zenmor::CreateProductCSVRequest>().data().size(), 524100u);
  EXPECT_EQ(sent[1].requestAs<zenmor::CreateProductCSVRequest>().data().size(), 524100u);
}

TEST_F(ProductCsvImportTest, EveryChunksAnswerCountsAndTheTableReloads) {
  // Two chunks through the fake: the rows without a name come back as errors.
  const QByteArray h = "name,full_name,model,article,description,inn_manufacturer,unit\n";
  // A row has 1005 bytes, the header 63 and a nameless row 24. The first chunk takes the nameless
  // row and 521 rows, the second 79 rows and the other nameless one: each answer brings one error,
  // and the message must add them up.
  const QByteArray row = "болт," + QByteArray(990, 'x') + ",,,,,\n";
  const QByteArray nameless = ",без имени,,,,,\n";
  const QByteArray file = h + nameless + repeated(row, 600) + nameless;
  // Holds the first call, so that the submitting mark can be seen while the upload is under way.
  auto gate = backend.gate(rpc::kWsProductsCreateCSV);
  auto running = controller->importProductsFromFile(file);
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_TRUE(controller->isCreateProductSubmitting());
  gate.release();
  EXPECT_TRUE(runTask(std::move(running)));
  EXPECT_EQ(backend.callCount(rpc::kWsProductsCreateCSV), 2);
  EXPECT_TRUE(controller->reloadRequested);
  EXPECT_FALSE(controller->isCreateProductSubmitting());
  EXPECT_EQ(lastShown().status, QStringLiteral("warn"));
  EXPECT_EQ(lastShown().text, tr("admin_product_imported") + QStringLiteral(" (600), errors: 2"));

  // Without errors: the plain info.
  shown.clear();
  EXPECT_TRUE(runTask(controller->importProductsFromFile(h + row)));
  EXPECT_EQ(lastShown().status, QStringLiteral("info"));
  EXPECT_EQ(lastShown().text, tr("admin_product_imported"));
}

TEST_F(ProductCsvImportTest, AnEmptyFileDoesNothingAndBadUtf8IsRefusedBeforeSending) {
  // The splitter would give one empty chunk here, so the controller has to stop by itself, and it
  // does so without a message.
  EXPECT_FALSE(runTask(controller->importProductsFromFile(QByteArray())));
  EXPECT_TRUE(shown.empty());
  // What the splitter throws for such bytes reaches the user as a failure message, not the caller
  // as an exception.
  EXPECT_FALSE(runTask(controller->importProductsFromFile("name\n\xFF\xFE\n")));
  EXPECT_TRUE(shownFailure(QStringLiteral("root.import_products.failed")));
  EXPECT_EQ(backend.callCount(rpc::kWsProductsCreateCSV), 0);
  EXPECT_FALSE(controller->reloadRequested);
}

}  // namespace
