/*
 * Follows files on their way into and out of the application: splitting and renaming file names,
 * writing zip archives, reading picked files, turning images into JPEG and the pickers that
 * combine these steps. ScriptedFile stands for a picked file whose ways of reading can each
 * succeed, fail or stay empty, and it counts the attempts. PickedFileReadTest replaces the wait
 * between attempts with one that returns at once and records its length, so the tests can tell a
 * retry from a final refusal. PickersTest adds dialogs that answer immediately. Both fixtures
 * change global hooks, which TearDown must put back.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "helpers/utils/document_filename.h"
#include "helpers/utils/document_zip.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/files/save_bytes.h"
#include "helpers/utils/image_to_pdf.h"
#include "helpers/utils/pick_document_attachment.h"
#include "helpers/utils/pick_gallery_image.h"
#include "helpers/utils/platform_file_bytes.h"
#include "helpers/utils/platform_file_bytes_io.h"
#include "support/archive_fixtures.h"
#include "support/hostile_files.h"
#include "support/run_task.h"

namespace {

// The most bytes the reads of these tests take.
constexpr qint64 kLimit = 1024 * 1024;

// The extension includes its dot, except that a dot at the very end gives no extension and is
// dropped from the stem. ".env" is all extension with an empty stem, and blanks around the name
// are ignored.
TEST(DocumentFilenameTest, NamesSplitAtTheirLastDot) {
  struct Case {
    QString name;
    QString extension;
    QString stem;
  };
  const Case cases[] = {
      {"report.pdf", ".pdf", "report"},
      {"archive.tar.gz", ".gz", "archive.tar"},
      {"report.", "", "report"},
      {"README", "", "README"},
      {".env", ".env", ""},
      {"  a.b  ", ".b", "a"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(documentFilenameExtension(c.name), c.extension);
    EXPECT_EQ(documentFilenameStem(c.name), c.stem);
  }
}

// The result is the new stem, or nothing when the typed name cannot be accepted. An extension may
// be typed if it matches the current one in any case; "my.report" is refused because ".report"
// counts as a different extension, so a stem with a dot needs the real one after it:
// "my.report.pdf".
TEST(DocumentFilenameTest, ARenameKeepsTheExtension) {
  struct Case {
    QString typed;
    std::optional<QString> stem;
  };
  const Case cases[] = {
      {"report", "report"},           {"report.PDF", "report"}, {"report.docx", std::nullopt},
      {".pdf", std::nullopt},         {"   ", std::nullopt},    {"my.report", std::nullopt},
      {"my.report.pdf", "my.report"}, {" report ", "report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    EXPECT_EQ(documentFilenameUpdatePayload(c.typed, QStringLiteral("scan.pdf")), c.stem);
  }
}

TEST(DocumentZipTest, EntriesGetPlainUniqueNamesAndTheArchiveIsStandard) {
  // An even second, because the DOS time of a zip entry counts in steps of two and could not hold
  // an odd one.
  const QDateTime now(QDate(2026, 12, 13), QTime(14, 20, 30));
  Clock::setForTesting([now] { return now; });
  // Just the last part of a path is kept, with slashes and backslashes alike, so "a/b/c.txt" and
  // "c.txt" collide and the second becomes "c (2).txt". Names that leave nothing, such as blanks
  // or "..", become "file" and are numbered in the same way.
  const QList<ArchiveInputPair> files{
      {QByteArray("first"), QStringLiteral("a/b/c.txt")},
      {QByteArray("second"), QStringLiteral("c.txt")},
      {QByteArray("third"), QStringLiteral("   ")},
      {QByteArray("dots"), QStringLiteral("..")},
      {QByteArray("up"), QStringLiteral("..\\..\\evil.sh")},
      {QByteArray("act 1"), QStringLiteral("act.pdf")},
      {QByteArray("act 2"), QStringLiteral("act.pdf")},
      {QByteArray("act 3"), QStringLiteral("act.pdf")},
      {QString::fromUtf8("Акт").toUtf8(), QString::fromUtf8("Акт сверки.pdf")},
      {QByteArray(), QStringLiteral("empty.txt")},
  };
  const QByteArray archive = zipNamedFiles(files);
  // The real clock comes back before the first assertion, since a failing ASSERT leaves the test
  // and would keep the fixed time for the tests after it.
  Clock::setForTesting({});

  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(archive);
  const QStringList expected{"c.txt",       "c (2).txt",   "file",
                             "file (2)",    "evil.sh",     "act.pdf",
                             "act (2).pdf", "act (3).pdf", QString::fromUtf8("Акт сверки.pdf"),
                             "empty.txt"};
  // The loop below indexes entries, expected and files together, so a differing count has to stop
  // the test here.
  ASSERT_EQ(entries.size(), expected.size());
  for (qsizetype i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].toStdString());
    EXPECT_EQ(entries[i].name, expected[i]);
    EXPECT_EQ(entries[i].bytes, files[i].bytes);
    EXPECT_EQ(entries[i].perm, 0644);
    EXPECT_EQ(entries[i].mtime, now.toSecsSinceEpoch());
  }
  // Every name is flagged as UTF-8, the ASCII ones too, and every entry is deflated.
  const QList<quint16> flags = test::zipCentralFlags(archive);
  ASSERT_EQ(flags.size(), expected.size());
  // Bit 11 of the flags says that the name is UTF-8.
  for (const quint16 f : flags) EXPECT_TRUE(f & 0x0800);
  // The compression method is at offset 10 of a central header, and 8 stands for deflate. The
  // empty file is no exception.
  for (const qsizetype at : test::zipLayout(archive).centralHeaders) EXPECT_EQ(quint8(archive[at + 10]), 8);

  // The leading dot goes first and the result is then compared with the names in use, so ".env"
  // collides with "env".
  EXPECT_EQ(uniqueArchiveEntryName(QStringLiteral(".env"), {QStringLiteral("env")}),
            QStringLiteral("env (2)"));
  // The number is the first free one, counted from 2.
  EXPECT_EQ(uniqueArchiveEntryName(QStringLiteral("x"), {QStringLiteral("x"), QStringLiteral("x (2)")}),
            QStringLiteral("x (3)"));
}

// Entry names are judged in the form the archive holds: a NUL would end the name where libarchive reads
// it, and a lone surrogate becomes "?" in UTF-8.
TEST(DocumentZipTest, EntryNamesAreCheckedAsWritten) {
  // Appended as a QChar, because a zero inside a C string literal could be taken for its end.
  const QChar nul(0);
  struct Case {
    const char* name;
    QString input;
    QSet<QString> used;
    QString expected;
  } cases[] = {
      {"only a nul", QString(nul), {}, QStringLiteral("file")},
      {"dots before a nul", QStringLiteral("..") + nul, {}, QStringLiteral("file")},
      {"dot dot slash after a nul",
       QStringLiteral("a") + nul + QStringLiteral("/.."),
       {},
       QStringLiteral("file")},
      {"nul-cut duplicate",
       QStringLiteral("a.txt") + nul,
       {QStringLiteral("a.txt")},
       QStringLiteral("a (2).txt")},
      {"control characters", QStringLiteral("b\u0001\u001b.txt"), {}, QStringLiteral("b.txt")},
      {"lone surrogate", QChar(0xD800) + QStringLiteral("x"), {QStringLiteral("x")}, QStringLiteral("x (2)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleaning has to come before the look-up in the used names: "a.txt" with a NUL behind it
    // equals the used "a.txt" only once the NUL is gone.
    EXPECT_EQ(uniqueArchiveEntryName(c.input, c.used), c.expected);
  }
  // The same rules through the whole archive. A lone low and a lone high surrogate are both
  // dropped, which makes two names "y", and the second gets a number.
  const QList<test::ZipReadBack> entries =
      test::readZipWithLibarchive(zipNamedFiles({{QByteArray("1"), QString(nul)},
                                                 {QByteArray("2"), QStringLiteral("..") + nul},
                                                 {QByteArray("3"), QChar(0xDC00) + QStringLiteral("y")},
                                                 {QByteArray("4"), QChar(0xDBFF) + QStringLiteral("y")}}));
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries[0].name, QStringLiteral("file"));
  EXPECT_EQ(entries[1].name, QStringLiteral("file (2)"));
  EXPECT_EQ(entries[2].name, QStringLiteral("y"));
  EXPECT_EQ(entries[3].name, QStringLiteral("y (2)"));
}

// Names another user gave keep nothing in the archive that would make them extract as something else:
// "invoice\u202Efdp.exe" showed as "invoiceexe.pdf" on screen, zero-width characters and a byte-order
// mark made two names look alike, and a leading dot hid the file once extracted. Each name follows the
// rule of the save dialog's proposals, and so does its number; a name too long for a file system is cut,
// its extension and its number kept.
TEST(DocumentZipTest, EntryNamesFollowTheRuleOfEveryNameWePropose) {
  // Longer than the 255 bytes that common file systems allow for a name, so the stem has to be
  // cut.
  const QString longStem(400, u'L');
  const QList<ArchiveInputPair> files{
      {QByteArray("1"), QStringLiteral("invoice\u202Efdp.exe")},
      {QByteArray("2"), QStringLiteral("in\u200Bvoice\u2066fdp.exe")},
      {QByteArray("3"), QStringLiteral("\uFEFFact\u2028.pdf")},
      {QByteArray("4"), QStringLiteral(".bashrc")},
      {QByteArray("5"), QStringLiteral("..\u200B.profile")},
      {QByteArray("6"), longStem + QStringLiteral(".pdf")},
      {QByteArray("7"), longStem + QStringLiteral(".pdf")},
  };
  const QList<test::ZipReadBack> entries = test::readZipWithLibarchive(zipNamedFiles(files));
  ASSERT_EQ(entries.size(), files.size());
  const QStringList expected{"invoicefdp.exe", "invoicefdp (2).exe", "act.pdf", "bashrc", "profile"};
  // The first five names are compared here; the two long ones follow below with computed lengths.
  for (qsizetype i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].toStdString());
    EXPECT_EQ(entries[i].name, expected[i]);
    EXPECT_EQ(entries[i].bytes, files[i].bytes);
  }
  // 251 letters and the 4 bytes of ".pdf" make 255 bytes.
  EXPECT_EQ(entries[5].name, QString(251, u'L') + QStringLiteral(".pdf"));
  // The number takes 4 more bytes, so the stem shrinks to 247: 247 + 4 + 4 is 255 again. Cutting
  // after numbering could remove the number and leave two equal names.
  EXPECT_EQ(entries[6].name, QString(247, u'L') + QStringLiteral(" (2).pdf"));
  for (const test::ZipReadBack& entry : entries) EXPECT_LE(entry.name.toUtf8().size(), kMaxFileNameBytes);
}

// A picked file whose every way of reading is scripted; it counts how often each was tried.
class ScriptedFile : public PickedFile {
 public:
  // By default each way of reading answers without failing but gives nothing, and the location is
  // no local path. A test replaces just the ways it is about.
  std::function<QByteArray()> all = [] { return QByteArray(); };
  QUrl location = QUrl(QStringLiteral("content://picker/1"));
  std::function<SecondaryView()> view = [] { return SecondaryView{QByteArray(), QString()}; };
  // An empty optional ends the stream; an empty array would be a chunk like any other.
  std::function<std::optional<QByteArray>()> chunk = [] { return std::nullopt; };
  QString fileName = QStringLiteral("picked.bin");
  int allCalls = 0, viewCalls = 0, streams = 0, cancels = 0;

  QString name() const override { return fileName; }
  QUrl uri() const override { return location; }
  QByteArray readAll(qint64 maxBytes) override {
    ++allCalls;
    QByteArray bytes = all();
    // The limit is applied here for readAll alone. secondaryView and the chunks hand out whatever
    // the script says, so the reader itself has to check those.
    if (bytes.size() > maxBytes) throw PickedFileTooLargeException(bytes.size(), maxBytes);
    return bytes;
  }
  SecondaryView secondaryView() override {
    ++viewCalls;
    return view();
  }
  std::unique_ptr<ChunkStream> openChunks() override {
    ++streams;
    struct Stream : ChunkStream {
      // A plain pointer back to the file, which therefore has to outlive its stream; the tests
      // hold the file in a shared_ptr until the read is over.
      ScriptedFile* owner;
      explicit Stream(ScriptedFile* o) : owner(o) {}
      std::optional<QByteArray> next() override { return owner->chunk(); }
      void cancel() override { ++owner->cancels; }
    };
    return std::make_unique<Stream>(this);
  }
};

// The type name ends up in the message of the read failure, so the two error types tell which way
// of reading failed last.
struct DeniedError : std::runtime_error {
  DeniedError() : std::runtime_error("denied") {}
};
struct StreamBroken : std::runtime_error {
  StreamBroken() : std::runtime_error("broken") {}
};

class PickedFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setReadRetryWaitForTesting([this](int ms) -> QCoro::Task<> {
      waits.append(ms);
      co_return;
    });
  }
  void TearDown() override { setReadRetryWaitForTesting({}); }

  // The requested waits in milliseconds, in order; an empty list means that the first attempt
  // settled the matter.
  QList<int> waits;
};

TEST_F(PickedFileReadTest, AFileThatReadsAtOnceCostsNoWait) {
  QTemporaryDir dir;
  QFile disk(dir.filePath(QStringLiteral("a.txt")));
  ASSERT_TRUE(disk.open(QIODevice::WriteOnly));
  disk.write("on disk");
  disk.close();

  auto viaPath = std::make_shared<ScriptedFile>();
  viaPath->location = QUrl::fromLocalFile(disk.fileName());
  EXPECT_EQ(test::runTask(readPlatformFileBytes(viaPath, kLimit)), QByteArray("on disk"));
  // readAll gave nothing and the path was tried next; with the bytes found there, the secondary
  // view must not be touched.
  EXPECT_EQ(viaPath->viewCalls, 0);

  auto inMemory = std::make_shared<ScriptedFile>();
  inMemory->view = [] { return PickedFile::SecondaryView{QByteArray("held"), QString()}; };
  EXPECT_EQ(test::runTask(readPlatformFileBytes(inMemory, kLimit)), QByteArray("held"));

  auto streamed = std::make_shared<ScriptedFile>();
  int chunks = 0;
  // Three chunks of "ab" and then the end, so the joined result is "ababab".
  streamed->chunk = [&chunks]() -> std::optional<QByteArray> {
    if (++chunks > 3) return std::nullopt;
    return QByteArray("ab");
  };
  EXPECT_EQ(test::runTask(readPlatformFileBytes(streamed, kLimit)), QByteArray("ababab"));
  EXPECT_TRUE(waits.isEmpty());

  // The real file on disk, every way.
  auto real = std::make_shared<QFilePickedFile>(disk.fileName());
  EXPECT_EQ(real->name(), QStringLiteral("a.txt"));
  EXPECT_EQ(test::runTask(requirePlatformFileBytes(real, kLimit)), QByteArray("on disk"));
  EXPECT_EQ(readFilePathBytes(disk.fileName(), kLimit), QByteArray("on disk"));
  // No path, an empty path and a missing file all give an empty optional rather than an exception.
  EXPECT_FALSE(readFilePathBytes(std::nullopt, kLimit).has_value());
  EXPECT_FALSE(readFilePathBytes(QString(), kLimit).has_value());
  EXPECT_FALSE(readFilePathBytes(dir.filePath(QStringLiteral("gone")), kLimit).has_value());
}

TEST_F(PickedFileReadTest, AFileFailingEveryWayFailsAfterTheWaitsWithTheLastFailure) {
  auto file = std::make_shared<ScriptedFile>();
  // All four ways fail here: readAll throws, both paths do not exist and the stream breaks. The
  // stream is tried last, so its error is the one in the message.
  file->all = []() -> QByteArray { throw DeniedError(); };
  file->location = QUrl::fromLocalFile(QStringLiteral("/nonexistent/file"));
  file->view = []() -> PickedFile::SecondaryView {
    return {std::nullopt, QStringLiteral("/nonexistent/file")};
  };
  file->chunk = []() -> std::optional<QByteArray> { throw StreamBroken(); };
  try {
    test::runTask(readPlatformFileBytes(file, kLimit));
    ADD_FAILURE() << "no failure";
  } catch (const PlatformFileReadException& error) {
    EXPECT_EQ(error.message, QStringLiteral("Failed to read the selected file (%1::StreamBroken)")
                                 .arg(QStringLiteral("(anonymous namespace)")));
  }
  // Four waits lie between five attempts, each 200 ms longer than the one before. After the fifth
  // attempt there is no further wait.
  EXPECT_EQ(waits, QList<int>({200, 400, 600, 800}));
  EXPECT_EQ(file->allCalls, 5);
  EXPECT_EQ(file->viewCalls, 5);
  EXPECT_EQ(file->streams, 5);
  // A stream is cancelled even when reading from it threw, once for every stream opened.
  EXPECT_EQ(file->cancels, 5);

  // Only the first way fails: its failure is the one named.
  waits.clear();
  auto quiet = std::make_shared<ScriptedFile>();
  // The ways after readAll come back empty without an error, and that must not erase the failure
  // already noted.
  quiet->all = []() -> QByteArray { throw FileReadError("gone"); };
  EXPECT_THROW(test::runTask(readPlatformFileBytes(quiet, kLimit)), PlatformFileReadException);
  try {
    test::runTask(readPlatformFileBytes(quiet, kLimit));
  } catch (const PlatformFileReadException& error) {
    EXPECT_EQ(error.toString(),
              QStringLiteral("PlatformFileReadException: Failed to read the selected file (FileReadError)"));
  }
}

TEST_F(PickedFileReadTest, AnEmptyFileWithoutFailuresGivesNothingAndRequireRefusesIt) {
  auto empty = std::make_shared<ScriptedFile>();
  EXPECT_FALSE(test::runTask(readPlatformFileBytes(empty, kLimit)).has_value());
  // Emptiness is retried just like a failure, because the content may still arrive.
  EXPECT_EQ(waits.size(), 4);
  try {
    test::runTask(requirePlatformFileBytes(empty, kLimit));
    ADD_FAILURE() << "no failure";
  } catch (const PlatformFileReadException& error) {
    // With no error to name, the message has no part in brackets.
    EXPECT_EQ(error.message, QStringLiteral("Failed to read the selected file"));
  }

  // A file that offers no chunked read is read the other ways and is just as empty.
  struct WithoutChunks : ScriptedFile {
    // A null stream says that this way is not offered, so the reader has to check the pointer
    // before using it.
    std::unique_ptr<ChunkStream> openChunks() override { return nullptr; }
  };
  EXPECT_FALSE(test::runTask(readPlatformFileBytes(std::make_shared<WithoutChunks>(), kLimit)).has_value());
}

// What a user may choose that no reader may take whole. Each is refused at once, picked (every way of
// reading a picked file) or dropped, before it can hold the window or the memory: reading a FIFO without
// a writer used to wait for good, a link to /dev/zero grew until the allocation failed, and a sparse file
// of gigabytes was read whole before any limit was looked at.
TEST_F(PickedFileReadTest, ChosenFilesThatAreNoRegularFileOrOverTheLimitAreRefusedBeforeTheyAreRead) {
  QTemporaryDir dir;
  // 25 MiB, which is 25 x 1048576 bytes.
  constexpr qint64 limit = 26'214'400;
  struct Case {
    const char* name;
    QString path;
    bool tooLarge;  // else no regular file
  } cases[] = {
      {"fifo without a writer", test::makeFifo(dir.path(), QStringLiteral("pipe.csv")), false},
      {"link to /dev/zero", test::makeLinkToDevZero(dir.path(), QStringLiteral("zero.json")), false},
      {"directory", dir.path(), false},
      {"sparse file of 4 GiB", test::makeSparseFile(dir.path(), QStringLiteral("huge.pdf"), qint64(4) << 30),
       true},
      {"one byte over the limit", test::makeSparseFile(dir.path(), QStringLiteral("over.pdf"), limit + 1),
       true},
  };
  // The peak never falls again, so one reading before the loop and one after it cover all the
  // rows.
  const long peakBefore = test::peakResidentKiB();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer timer;
    timer.start();
    // Both refusals are kept as exception pointers, so that a picked and a dropped file go through
    // the same checks below.
    std::exception_ptr picked;
    try {
      test::runTask(requirePlatformFileBytes(std::make_shared<QFilePickedFile>(c.path), limit));
    } catch (...) {
      picked = std::current_exception();
    }
    std::exception_ptr dropped;
    try {
      readChosenLocalFile(c.path, limit);
    } catch (...) {
      dropped = std::current_exception();
    }
    for (const std::exception_ptr& failure : {picked, dropped}) {
      // A null pointer means that nothing was thrown; rethrowing it is undefined, so the test has
      // to stop first.
      ASSERT_TRUE(failure);
      EXPECT_EQ(isPickedFileTooLarge(failure), c.tooLarge);
      try {
        std::rethrow_exception(failure);
      } catch (const PlatformFileReadException& error) {
        // A refusal for size has to arrive in this handler as well, but its wording is not
        // compared.
        if (!c.tooLarge) {
          EXPECT_EQ(error.message, QStringLiteral("Failed to read the selected file (not a regular file)"));
        }
      } catch (...) {
        ADD_FAILURE() << "not a PlatformFileReadException";
      }
    }
    EXPECT_FALSE(readFilePathBytes(c.path, limit).has_value());
    EXPECT_LT(timer.elapsed(), 1000);
  }
  EXPECT_TRUE(waits.isEmpty()) << "a refusal is final: no attempt waits for the file to change";
  // The 16 MiB allowed are less than the 25 MiB limit, so even a read that stopped at the limit
  // would show.
  EXPECT_LT(test::peakResidentKiB() - peakBefore, 16 * 1024) << "KiB more at the peak";

  // Exactly the limit is read, every byte of it.
  const QString full = test::makeSparseFile(dir.path(), QStringLiteral("full.pdf"), limit);
  EXPECT_EQ(test::runTask(requirePlatformFileBytes(std::make_shared<QFilePickedFile>(full), limit)),
            QByteArray(limit, '\0'));
}

// The other ways of reading a picked file stop at the limit too: bytes held in memory are refused by
// their size, and a stream that never ends is read no further than the limit.
TEST_F(PickedFileReadTest, EveryWayOfReadingStopsAtTheLimit) {
  auto held = std::make_shared<ScriptedFile>();
  held->view = [] { return PickedFile::SecondaryView{QByteArray(kLimit + 1, 'h'), QString()}; };
  EXPECT_THROW(test::runTask(readPlatformFileBytes(held, kLimit)), PickedFileTooLargeException);

  auto endless = std::make_shared<ScriptedFile>();
  qint64 served = 0;
  endless->chunk = [&served]() -> std::optional<QByteArray> {
    served += 4096;
    return QByteArray(4096, 'z');
  };
  EXPECT_THROW(test::runTask(readPlatformFileBytes(endless, kLimit)), PickedFileTooLargeException);
  // One chunk may go past the limit: 256 chunks of 4096 bytes make exactly 1 MiB, and the 257th
  // shows that there is more.
  EXPECT_LE(served, kLimit + 4096);
  EXPECT_EQ(endless->cancels, 1);
  // Going over the limit is final, so no further attempt is made.
  EXPECT_TRUE(waits.isEmpty());

  // A stream that ends at the limit is read whole.
  auto exact = std::make_shared<ScriptedFile>();
  qint64 left = kLimit;
  exact->chunk = [&left]() -> std::optional<QByteArray> {
    // The test for zero works because kLimit is a multiple of 4096; with another chunk size the
    // count could jump past zero and the stream would not end.
    if (left == 0) return std::nullopt;
    left -= 4096;
    return QByteArray(4096, 'e');
  };
  EXPECT_EQ(test::runTask(readPlatformFileBytes(exact, kLimit))->size(), kLimit);
}

// Builds a colour gradient and encodes it in the given format, giving the image tests real input
// without files on disk.
QByteArray encodedImage(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; y += 1) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  // No format is passed in, so the reader finds it from the data itself and the caller learns what
  // the bytes really are.
  QImageReader reader(&buffer);
  if (format) *format = reader.format();
  return reader.read();
}

TEST(ImageToPdfTest, LargeImagesShrinkToTheMaximumSideAndEveryImageBecomesJpeg) {
  struct Case {
    int width, height;
    const char* format;
    std::optional<int> maxSide;
    QSize expected;
  };
  // The longer side sets the scale and the ratio is kept: 4000 x 3000 shrinks by 1024 / 4000, and
  // 3000 x 0.256 is 768. Smaller images are not enlarged, and without a maximum the size stays as
  // it is.
  const Case cases[] = {
      {4000, 3000, "jpeg", 1024, {1024, 768}},
      {3000, 4000, "png", 1024, {768, 1024}},
      {300, 200, "png", 1024, {300, 200}},
      {2000, 100, "bmp", std::nullopt, {2000, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.format);
    QByteArray format;
    const QImage out =
        decoded(normalizeImageBytesForPdf(encodedImage(c.width, c.height, c.format), c.maxSide), &format);
    EXPECT_EQ(out.size(), c.expected);
    EXPECT_EQ(format, QByteArray("jpeg"));
  }
}

TEST(ImageToPdfTest, UndecodableAndHugeImagesFailWithoutTakingTheMemory) {
  EXPECT_THROW(normalizeImageBytesForPdf(QByteArray("not an image"), 1024), ImageDecodeException);
  EXPECT_THROW(normalizeImageBytesForPdf(QByteArray(), std::nullopt), ImageDecodeException);
  // A bitmap header claiming 60000 x 60000 pixels (about 14 GB) over a few bytes of data.
  QByteArray bmp = encodedImage(2, 2, "bmp");
  // Writes a number with its lowest byte first, the byte order of the fields in a bitmap header.
  const auto put32 = [&bmp](int at, qint32 v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  // Width and height are at offsets 18 and 22 of the file. The pixel data remains that of a 2 x 2
  // image.
  put32(18, 60000);
  put32(22, 60000);
  EXPECT_THROW(normalizeImageBytesForPdf(bmp, 1024), ImageDecodeException);
  EXPECT_THROW(normalizeImageBytesForPdf(bmp, std::nullopt), ImageDecodeException);
  // A damaged JPEG: the header survives, the data does not.
  QByteArray jpeg = encodedImage(400, 300, "jpeg");
  jpeg.truncate(200);
  // Either outcome is accepted, a picture made from what is left or an ImageDecodeException; an
  // exception of another type would fail the test.
  EXPECT_NO_FATAL_FAILURE({
    try {
      normalizeImageBytesForPdf(jpeg, 100);
    } catch (const ImageDecodeException&) {
    }
  });
}

// Open dialogs that answer at once with prepared files, or fail.
class FakeDialogs : public FileDialogs {
 public:
  QList<std::shared_ptr<PickedFile>> many;
  std::shared_ptr<PickedFile> one;
  std::shared_ptr<PickedFile> image;
  bool imagePickerFails = false;
  // Tells whether the general open dialog was used, which is how the tests see a fallback.
  int openFileCalls = 0;

  QCoro::Task<std::optional<QString>> saveFile(QWidget*, SaveFileRequest) override { co_return std::nullopt; }
  QCoro::Task<QList<std::shared_ptr<PickedFile>>> openFiles(QWidget*, QString) override { co_return many; }
  QCoro::Task<std::shared_ptr<PickedFile>> openFile(QWidget*, OpenFileRequest) override {
    ++openFileCalls;
    co_return one;
  }
  QCoro::Task<std::shared_ptr<PickedFile>> pickImage(QWidget*) override {
    // Thrown inside the coroutine, so the error reaches the picker when it awaits the task, as
    // that of a real dialog would.
    if (imagePickerFails) throw std::runtime_error("no gallery");
    co_return image;
  }
};

class PickersTest : public PickedFileReadTest {
 protected:
  void SetUp() override {
    PickedFileReadTest::SetUp();
    dialogs = std::make_shared<FakeDialogs>();
    FileDialogs::setSharedForTesting(dialogs);
    // The offscreen application never comes to the foreground by itself: the pickers' wait for it is
    // answered at once.
    QObject::connect(&_foreground, &QTimer::timeout,
                     [] { emit qApp->applicationStateChanged(Qt::ApplicationActive); });
    // The signal is repeated every 5 ms because a picker may start to wait at any moment and would
    // miss one sent earlier.
    _foreground.start(5);
  }
  void TearDown() override {
    FileDialogs::setSharedForTesting(nullptr);
    PickedFileReadTest::TearDown();
  }
  // The file gives the same bytes from readAll and from the secondary view, and its location is no
  // local path. A test that needs a failure overrides one of the two.
  static std::shared_ptr<ScriptedFile> fileWith(const QString& name, const QByteArray& bytes) {
    auto file = std::make_shared<ScriptedFile>();
    file->fileName = name;
    file->location = QUrl(QStringLiteral("content://picker/") + name);
    file->all = [bytes] { return bytes; };
    file->view = [bytes] { return PickedFile::SecondaryView{bytes, QString()}; };
    return file;
  }

  std::shared_ptr<FakeDialogs> dialogs;
  QTimer _foreground;
};

TEST_F(PickersTest, AttachmentsAreReadInOrderAndOneUnreadableFileFailsThePick) {
  // No files chosen gives an empty list and not a failure.
  EXPECT_TRUE(test::runTask(pickDocumentAttachments(nullptr, kLimit)).isEmpty());

  dialogs->many = {fileWith("a.pdf", "A"), fileWith("b.txt", "B")};
  const QList<PickedFilePair> picked = test::runTask(pickDocumentAttachments(nullptr, kLimit));
  ASSERT_EQ(picked.size(), 2);
  EXPECT_EQ(picked[0].filename, QStringLiteral("a.pdf"));
  EXPECT_EQ(picked[1].bytes, QByteArray("B"));

  // A file over the limit is not read: it comes with its refusal, and the others are read.
  dialogs->many = {fileWith("big.bin", QByteArray(kLimit + 1, 'b')), fileWith("b.txt", "B")};
  const QList<PickedFilePair> withBig = test::runTask(pickDocumentAttachments(nullptr, kLimit));
  ASSERT_EQ(withBig.size(), 2);
  // The refusal travels inside the pair, next to the file name, so the caller can say which file
  // was too large while the others are still delivered.
  EXPECT_TRUE(isPickedFileTooLarge(withBig[0].tooLarge));
  EXPECT_TRUE(withBig[0].bytes.isEmpty());
  EXPECT_EQ(withBig[0].filename, QStringLiteral("big.bin"));
  EXPECT_FALSE(withBig[1].tooLarge);
  EXPECT_EQ(withBig[1].bytes, QByteArray("B"));

  auto broken = fileWith("c.bin", QByteArray());
  // The other ways hold no bytes, so none of them can make up for this error, and the readable
  // "a.pdf" does not save the pick.
  broken->all = []() -> QByteArray { throw DeniedError(); };
  dialogs->many = {fileWith("a.pdf", "A"), broken};
  EXPECT_THROW(test::runTask(pickDocumentAttachments(nullptr, kLimit)), PlatformFileReadException);
}

TEST_F(PickersTest, AnAvatarBecomesAJpegNamedAfterThePickedFile) {
  struct Case {
    QString picked;
    QString named;
  };
  // The extension is replaced by ".jpg". ".hidden" would leave an empty stem, so there the whole
  // name is kept and the extension added.
  const Case cases[] = {{"photo.png", "photo.jpg"}, {".hidden", ".hidden.jpg"}, {"scan", "scan.jpg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked.toStdString());
    dialogs->image = fileWith(c.picked, encodedImage(1600, 1200, "png"));
    const std::optional<PickedFilePair> avatar = test::runTask(pickGalleryImageBytes(nullptr));
    ASSERT_TRUE(avatar.has_value());
    EXPECT_EQ(avatar->filename, c.named);
    // 1600 x 1200 shrinks by 1024 / 1600 = 0.64, which gives 1024 x 768.
    EXPECT_EQ(decoded(avatar->bytes).size(), QSize(1024, 768));
  }
  // A null file means that the user closed the dialog. That is an answer and not a failure, so no
  // second dialog may open.
  dialogs->image = nullptr;
  EXPECT_FALSE(test::runTask(pickGalleryImageBytes(nullptr)).has_value());
  EXPECT_EQ(dialogs->openFileCalls, 0);

  // A picture larger than any upload is not read, let alone decoded, and no attempt waits for it.
  dialogs->image = fileWith("huge.png", QByteArray(kPickedFileMaxBytes + 1, 'p'));
  EXPECT_THROW(test::runTask(pickGalleryImageBytes(nullptr)), PickedFileTooLargeException);
  EXPECT_TRUE(waits.isEmpty());
  EXPECT_EQ(dialogs->openFileCalls, 0);
}

TEST_F(PickersTest, AFailingImagePickerFallsBackToTheOpenDialogButAReadFailureDoesNot) {
  dialogs->imagePickerFails = true;
  dialogs->one = fileWith("fallback.bmp", encodedImage(50, 40, "bmp"));
  const std::optional<PickedFilePair> avatar = test::runTask(pickGalleryImageBytes(nullptr));
  ASSERT_TRUE(avatar.has_value());
  EXPECT_EQ(avatar->filename, QStringLiteral("fallback.jpg"));
  EXPECT_EQ(dialogs->openFileCalls, 1);

  // The picked image cannot be read: the failure names the last error, and no dialog follows.
  dialogs->imagePickerFails = false;
  auto unreadable = fileWith("x.png", QByteArray());
  unreadable->view = []() -> PickedFile::SecondaryView { throw DeniedError(); };
  dialogs->image = unreadable;
  try {
    test::runTask(pickGalleryImageBytes(nullptr));
    ADD_FAILURE() << "no failure";
  } catch (const PlatformFileReadException& error) {
    // Just the end is compared, since the type name is preceded by its namespace.
    EXPECT_TRUE(error.message.endsWith(QStringLiteral("DeniedError)"))) << error.message.toStdString();
  }
  // Still the one call from the fallback above: the open dialog replaces a picker that fails, not
  // a file that cannot be read.
  EXPECT_EQ(dialogs->openFileCalls, 1);
  // Empty every time: "empty".
  waits.clear();
  dialogs->image = fileWith("y.png", QByteArray());
  try {
    test::runTask(pickGalleryImageBytes(nullptr));
    ADD_FAILURE() << "no failure";
  } catch (const PlatformFileReadException& error) {
    // The gallery picker names emptiness as the reason, where requirePlatformFileBytes gives the
    // bare message.
    EXPECT_EQ(error.message, QStringLiteral("Failed to read the selected file (empty)"));
  }
  EXPECT_EQ(waits, QList<int>({200, 400, 600, 800}));
}

}  // namespace
