/*
 * Checks how document archives are recognised, listed and read, and with which message key they
 * fail. The fixtures build archives in memory; decodeDocumentArchive turns them into a sorted list
 * of entries, and loadBytes then gives the content of one entry. Most tests reduce the outcome to
 * text: contents and decoded write the entries as strings, failureOf returns the key of the
 * exception, so a table row can hold the expected result. Limits are enforced both while the list
 * is made and when an entry is opened, and the tests cover both moments.
 */
#include "helpers/utils/document_archive.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "helpers/utils/document_zip.h"
#include "support/archive_fixtures.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

namespace {

using test::ArchiveFixtureFile;
using test::ZipFixtureFile;

// Turns a key constant into the QString that messageKey() is compared with.
QString key(const char* k) {
  return QString::fromLatin1(k);
}

// The message key decodeDocumentArchive fails with, or "" when it gives entries.
QString failureOf(const QByteArray& bytes, const QString& name, const QString& contentType = {},
                  const std::optional<QString>& password = std::nullopt, const ZipReadLimits& limits = {}) {
  try {
    decodeDocumentArchive(bytes, contentType, name, password, limits);
    // Success has to be distinguishable from any failure, so it gives the empty string; a
    // DocumentArchiveException is caught below, and any other exception leaves the helper and
    // fails the test.
    return {};
  } catch (const DocumentArchiveException& error) {
    return error.messageKey();
  }
}

// "path=content" of every entry, in the order given.
QStringList contents(const QList<DocumentArchiveEntry>& entries) {
  QStringList out;
  for (const DocumentArchiveEntry& e : entries) {
    // The stated size follows the content after "@", so B.txt with "bee" becomes "B.txt=bee@3" and
    // a size that disagrees with the bytes shows up in the comparison.
    out << e.path + u'=' + QString::fromUtf8(e.loadBytes()) + u'@' + QString::number(e.size);
  }
  return out;
}

QStringList decoded(const QByteArray& bytes, const QString& name, const QString& contentType = {},
                    const std::optional<QString>& password = std::nullopt) {
  return contents(decodeDocumentArchive(bytes, contentType, name, password));
}

// Deliberately unsorted, with a directory entry, a link, an empty file and a nested file whose
// parent "docs/a/" has no entry of its own.
const QList<ArchiveFixtureFile> kTree{
    {QStringLiteral("B.txt"), "bee"},
    {QStringLiteral("docs/"), {}, true},
    {QStringLiteral("docs/a/plan.png"), "png"},
    {QStringLiteral("a.txt"), "a"},
    {QStringLiteral("link"), {}, false, QStringLiteral("a.txt")},
    {QStringLiteral("c.txt"), ""},
};
// The directory and the link are left out, while the empty file stays with size 0. The order
// ignores case: by character code "B.txt" would come before "a.txt".
const QStringList kTreeListed{QStringLiteral("a.txt=a@1"), QStringLiteral("B.txt=bee@3"),
                              QStringLiteral("c.txt=@0"), QStringLiteral("docs/a/plan.png=png@3")};

// Bytes win over the name, so gzip data called "a.zip" is gzip. A 7z file is known by its magic
// bytes alone: the name "x.7z" over other content gives no kind, whereas "a.tar" needs no bytes at
// all.
TEST(DocumentArchiveTest, KindsComeFromMagicBytesThenTheNameThenTheContentType) {
  const QByteArray gzip = test::compressStream("gzip", "x");
  const QByteArray tar = test::writeArchive("ustar", {{QStringLiteral("a"), "a"}});
  // The magic strings are built with explicit lengths. The xz magic ends in a zero byte, which a
  // constructor that measures the C string would drop.
  const struct {
    const char* label;
    QString contentType;
    QString name;
    QByteArray bytes;
    std::optional<DocumentArchiveKind> kind;
  } cases[] = {
      {"gzip bytes named zip", {}, QStringLiteral("a.zip"), gzip, DocumentArchiveKind::gzip},
      {"zip magic", {}, QStringLiteral("a.bin"), QByteArray("PK\x03\x04", 4), DocumentArchiveKind::zip},
      {"short zip magic", {}, QStringLiteral("a.bin"), QByteArray("PK\x03", 3), std::nullopt},
      {"7z magic", {}, QStringLiteral("a"), QByteArray("7z\xBC\xAF\x27\x1C", 6), DocumentArchiveKind::sevenZ},
      {"bzip2 magic", {}, QStringLiteral("a"), QByteArray("BZh9"), DocumentArchiveKind::bzip2},
      {"xz magic",
       {},
       QStringLiteral("a"),
       QByteArray("\xFD\x37\x7A\x58\x5A\x00", 6),
       DocumentArchiveKind::xz},
      {"ustar at 257", {}, QStringLiteral("a"), tar, DocumentArchiveKind::tar},
      {"x.7z without magic", {}, QStringLiteral("x.7z"), "plain", std::nullopt},
      {"tar.gz", {}, QStringLiteral(" Backup.TAR.GZ "), {}, DocumentArchiveKind::gzip},
      {"tbz2", {}, QStringLiteral("a.tbz2"), {}, DocumentArchiveKind::bzip2},
      {"txz", {}, QStringLiteral("a.txz"), {}, DocumentArchiveKind::xz},
      {"tar", {}, QStringLiteral("a.tar"), {}, DocumentArchiveKind::tar},
      {"application/gzip",
       QStringLiteral("application/gzip"),
       QStringLiteral("a"),
       {},
       DocumentArchiveKind::gzip},
      {"application/x-bzip2",
       QStringLiteral("application/x-bzip2"),
       QStringLiteral("a"),
       {},
       DocumentArchiveKind::bzip2},
      {"application/x-zip-compressed",
       QStringLiteral("application/x-zip-compressed"),
       QStringLiteral("a"),
       {},
       DocumentArchiveKind::zip},
      {"application/x-tar",
       QStringLiteral("application/x-tar"),
       QStringLiteral("a"),
       {},
       DocumentArchiveKind::tar},
      {"application/x-xz",
       QStringLiteral("application/x-xz"),
       QStringLiteral("a"),
       {},
       DocumentArchiveKind::xz},
      {"text/plain", QStringLiteral("text/plain"), QStringLiteral("a.txt"), {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(documentArchiveKind(c.contentType, c.name, c.bytes), c.kind);
  }
  // A double extension is kept as a pair for tar, so "Logs.Tar.Bz2" gives "tar.bz2", but "a.b.GZ"
  // gives just "gz". The result is in lower case and without a leading dot.
  EXPECT_EQ(documentArchiveExtension(QStringLiteral("Logs.Tar.Bz2")), QStringLiteral("tar.bz2"));
  EXPECT_EQ(documentArchiveExtension(QStringLiteral("a.b.GZ")), QStringLiteral("gz"));
  EXPECT_EQ(documentArchiveExtension(QStringLiteral("noext")), QString());
}

// Backslashes count as separators, and empty or "." parts are dropped together with a leading
// slash. A ".." part is never resolved: "a/../b.txt" is refused as a whole rather than shortened
// to "b.txt". A path with nothing left, such as "./", is refused too.
TEST(DocumentArchiveTest, EntryPathsAreMadeSafeOrDropped) {
  const struct {
    QString in;
    std::optional<QString> out;
  } cases[] = {
      {QStringLiteral("./a/./b.txt"), QStringLiteral("a/b.txt")},
      {QStringLiteral("a\\b\\c.txt"), QStringLiteral("a/b/c.txt")},
      {QStringLiteral("/etc/hosts"), QStringLiteral("etc/hosts")},
      {QStringLiteral("././x//y"), QStringLiteral("x/y")},
      {QStringLiteral("../x.txt"), std::nullopt},
      {QStringLiteral("a/../b.txt"), std::nullopt},
      {QStringLiteral("a\\..\\b.txt"), std::nullopt},
      {QStringLiteral(" / "), std::nullopt},
      {QStringLiteral("./"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(sanitizeArchiveEntryPath(c.in), c.out);
  }
}

// A compressed stream that holds no tar becomes one entry named after the archive, without its
// directories and compression suffix: "dir/data.csv.gz" lists "data.csv". The name ".gz" leaves
// nothing and falls back to "file", and gzip data named "a.zip" keeps that name because ".zip" is
// not its suffix. A tar inside is found from the unpacked bytes, even when the name is just
// "blob".
TEST(DocumentArchiveTest, EveryKindDecodesToASortedListOfItsFiles) {
  const struct {
    const char* label;
    QByteArray bytes;
    QString name;
    QStringList expected;
  } cases[] = {
      {"zip", test::writeArchive("zip", kTree), QStringLiteral("a.zip"), kTreeListed},
      {"tar", test::writeArchive("ustar", kTree), QStringLiteral("a.tar"), kTreeListed},
      {"tar.gz", test::writeArchive("ustar", kTree, "gzip"), QStringLiteral("a.tar.gz"), kTreeListed},
      {"tar.bz2 without a name", test::writeArchive("ustar", kTree, "bzip2"), QStringLiteral("blob"),
       kTreeListed},
      {"tar.xz", test::writeArchive("ustar", kTree, "xz"), QStringLiteral("a.txz"), kTreeListed},
      {"single gzip",
       test::compressStream("gzip", "x;y"),
       QStringLiteral("dir/data.csv.gz"),
       {QStringLiteral("data.csv=x;y@3")}},
      {"single gzip named .gz",
       test::compressStream("gzip", "z"),
       QStringLiteral(".gz"),
       {QStringLiteral("file=z@1")}},
      {"single bzip2",
       test::compressStream("bzip2", "b"),
       QStringLiteral("notes.txt.bz2"),
       {QStringLiteral("notes.txt=b@1")}},
      {"single xz",
       test::compressStream("xz", "c"),
       QStringLiteral("C:\\x\\log.XZ"),
       {QStringLiteral("log=c@1")}},
      {"gzip named zip",
       test::compressStream("gzip", "g"),
       QStringLiteral("a.zip"),
       {QStringLiteral("a.zip=g@1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decoded(c.bytes, c.name), c.expected);
  }
}

// The name decides what a stream must contain: "logs.tgz" promises a tar, so plain text inside is
// a failure and not a single file. An archive that opens but has no usable entry reports the empty
// key instead.
TEST(DocumentArchiveTest, FailuresCarryTheirKeys) {
  const QByteArray zipOfDirectories = test::writeArchive("zip", {{QStringLiteral("d/"), {}, true}});
  // Both paths are dropped by the rule for entry paths, which leaves the list as empty as that of
  // an archive with nothing but directories.
  const QByteArray tarOfUnsafePaths =
      test::writeArchive("ustar", {{QStringLiteral("../x.txt"), "x"}, {QStringLiteral("a/../b"), "b"}});
  // Real 7z data is recognised and refused as unsupported, while the name "x.7z" over plain text
  // merely fails.
  const QByteArray sevenZ = test::writeArchive("7zip", {{QStringLiteral("a.txt"), "a"}});
  const struct {
    const char* label;
    QByteArray bytes;
    QString name;
    const char* key;
  } cases[] = {
      {"empty bytes named zip", {}, QStringLiteral("a.zip"), kArchiveEmptyKey},
      {"only directories", zipOfDirectories, QStringLiteral("a.zip"), kArchiveEmptyKey},
      {"only unsafe paths", tarOfUnsafePaths, QStringLiteral("a.tar"), kArchiveEmptyKey},
      {"7z", sevenZ, QStringLiteral("a.7z"), kArchiveUnsupportedKey},
      {"x.7z without magic", "plain text", QStringLiteral("x.7z"), kArchiveFailedKey},
      {"no kind", "plain text", QStringLiteral("a.txt"), kArchiveFailedKey},
      {"tgz that holds no tar", test::compressStream("gzip", "not a tar"), QStringLiteral("logs.tgz"),
       kArchiveFailedKey},
      {"gzip magic alone", QByteArray("\x1F\x8B", 2), QStringLiteral("a.gz"), kArchiveFailedKey},
      {"truncated gzip", test::compressStream("gzip", QByteArray(5000, 'q')).left(12), QStringLiteral("a.gz"),
       kArchiveFailedKey},
      {"zip magic over garbage", QByteArray("PK\x03\x04", 4) + QByteArray(300, '\x10'),
       QStringLiteral("a.zip"), kArchiveFailedKey},
      {"random bytes named tar", QByteArray(1024, '\x5A'), QStringLiteral("a.tar"), kArchiveFailedKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(failureOf(c.bytes, c.name), key(c.key));
  }
}

TEST(DocumentArchiveTest, EncryptedZipsNeedTheirPasswordInAnyOfItsForms) {
  const QString password = QStringLiteral("s3cret");
  // The entry with ".." in its path must vanish from encrypted archives too, and the remaining two
  // must come out sorted although they are stored the other way round.
  const QList<ZipFixtureFile> files{{QStringLiteral("b.txt"), "bee", "zipcrypt"},
                                    {QStringLiteral("../evil.txt"), "x", "zipcrypt"},
                                    {QStringLiteral("A/one.txt"), "one", "zipcrypt"}};
  QList<ZipFixtureFile> aesFiles = files;
  // The same files again under AES, so that both encryption methods run through identical checks.
  for (ZipFixtureFile& f : aesFiles) f.encryption = "aes256";
  const QStringList expected{QStringLiteral("A/one.txt=one@3"), QStringLiteral("b.txt=bee@3")};
  for (const QByteArray& archive : {test::writeLibarchiveZip(files, password.toUtf8()),
                                    test::writeLibarchiveZip(aesFiles, password.toUtf8())}) {
    EXPECT_TRUE(zipArchiveRequiresPassword(archive));
    EXPECT_EQ(failureOf(archive, QStringLiteral("a.zip")), key(kArchivePasswordRequiredKey));
    // An empty password counts as none: the user is asked for one and not told that it was wrong.
    EXPECT_EQ(failureOf(archive, QStringLiteral("a.zip"), {}, QString()), key(kArchivePasswordRequiredKey));
    EXPECT_EQ(failureOf(archive, QStringLiteral("a.zip"), {}, QStringLiteral("wrong")),
              key(kArchivePasswordWrongKey));
    EXPECT_EQ(decoded(archive, QStringLiteral("a.zip"), {}, password), expected);
    // The password is also accepted with a blank after it, as happens when it is pasted.
    EXPECT_EQ(decoded(archive, QStringLiteral("a.zip"), {}, password + u' '), expected) << "a trailing blank";
  }
  EXPECT_FALSE(zipArchiveRequiresPassword(test::writeArchive("zip", kTree)));
}

TEST(DocumentArchiveTest, TheEncryptionFlagIsFoundInTheCentralDirectoryOrElseInALocalHeader) {
  QByteArray encrypted = test::writeLibarchiveZip({{QStringLiteral("a.txt"), "aaaa", "zipcrypt"}}, "pw");
  EXPECT_TRUE(zipArchiveRequiresPassword(encrypted));
  // Without its end record only the local header tells.
  const test::ZipLayout layout = test::zipLayout(encrypted);
  // Cutting the archive at its end record leaves the central directory without the record that
  // locates it.
  QByteArray noEnd = encrypted.left(layout.endRecord);
  EXPECT_TRUE(zipArchiveRequiresPassword(noEnd));
  // The central directory answers first, whatever the local header says.
  QByteArray centralSaysNo = encrypted;
  const qsizetype central = layout.centralHeaders.first();
  // Bit 0 of the flags at offset 8 of a central header marks an encrypted entry. Clearing it there
  // leaves the flag in the local header set, so the two now disagree.
  centralSaysNo[central + 8] = char(centralSaysNo[central + 8] & ~1);
  EXPECT_FALSE(zipArchiveRequiresPassword(centralSaysNo));
  // A local header takes 30 bytes, so 29 bytes hold no complete one, even though the flag itself
  // lies within them.
  EXPECT_FALSE(zipArchiveRequiresPassword(encrypted.left(29)));
  EXPECT_FALSE(zipArchiveRequiresPassword(QByteArray(200, 'P')));
}

TEST(DocumentArchiveTest, ArchivesPastTheReadLimitsAreTooLargeAtOnce) {
  // Low limits, so that small fixtures can cross them: 1 MiB unpacked and 10 entries. The other
  // limits keep their defaults.
  ZipReadLimits small;
  small.maxTotalUnpackedBytes = 1024 * 1024;
  small.maxEntryCount = 10;

  // A stream of zeros stops at the limit instead of filling memory.
  const QByteArray zeros = test::gzipOfZeros(8 * 1024 * 1024);
  EXPECT_EQ(failureOf(zeros, QStringLiteral("z.gz"), {}, {}, small), key(kArchiveTooLargeKey));
  EXPECT_EQ(failureOf(zeros, QStringLiteral("z.gz")), QString()) << "within the standard limits";

  // A BZip2 stream of zeros passes the ratio long before the total.
  const QByteArray bomb = test::compressStream("bzip2", QByteArray(32 * 1024 * 1024, '\0'));
  // Started after the fixture has been compressed, so the five seconds cover the decoding alone.
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(failureOf(bomb, QStringLiteral("bomb.bz2")), key(kArchiveTooLargeKey));
  EXPECT_LT(timer.elapsed(), 5000);

  // Eleven files of one byte are one more than the limit of 10 and far below the byte limit, so
  // just the count can cause the refusal.
  QList<ArchiveFixtureFile> many;
  for (int i = 0; i < 11; ++i) many.append({QStringLiteral("f%1").arg(i), "x"});
  EXPECT_EQ(failureOf(test::writeArchive("ustar", many), QStringLiteral("a.tar"), {}, {}, small),
            key(kArchiveTooLargeKey));
  EXPECT_EQ(failureOf(test::writeArchive("zip", many), QStringLiteral("a.zip"), {}, {}, small),
            key(kArchiveTooLargeKey));
  // The count must hold as well for archives that are opened with a password.
  QList<ZipFixtureFile> manyEncrypted;
  for (int i = 0; i < 11; ++i) manyEncrypted.append({QStringLiteral("f%1").arg(i), "x", "zipcrypt"});
  EXPECT_EQ(failureOf(test::writeLibarchiveZip(manyEncrypted, "pw"), QStringLiteral("a.zip"), {},
                      QStringLiteral("pw"), small),
            key(kArchiveTooLargeKey));

  // An entry read on demand counts against the archive's limit when it is opened.
  const QList<DocumentArchiveEntry> entries = decodeDocumentArchive(
      test::writeArchive("zip", {{QStringLiteral("big"), QByteArray(2 * 1024 * 1024, '\0')}}), {},
      QStringLiteral("a.zip"), std::nullopt, small);
  // Listing succeeds although the entry is twice the limit of 1 MiB, because its content has not
  // been unpacked yet.
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].size, 2 * 1024 * 1024) << "the size the archive states";
  try {
    entries[0].loadBytes();
    ADD_FAILURE() << "read past the limit";
  } catch (const DocumentArchiveException& error) {
    EXPECT_EQ(error.messageKey(), key(kArchiveTooLargeKey));
  }
}

// What a pass holds in memory stays near its limit: a file read whole keeps no room beyond its bytes,
// which used to be up to as much again (the buffer doubled past the limit it was counted against).
TEST(DocumentArchiveTest, ReadFilesHoldNoRoomBeyondTheirBytes) {
  // The limit leaves 64 KiB above 3 MiB and the file is 1000 bytes above 3 MiB. A buffer grown by
  // doubling would go from 2 to 4 MiB and exceed the limit, although the content fits.
  ZipReadLimits limits;
  limits.maxTotalUnpackedBytes = 3 * 1024 * 1024 + 64 * 1024;
  const qint64 size = 3 * 1024 * 1024 + 1000;  // just under the limit, past a power of two
  struct Case {
    const char* name;
    QByteArray archive;
    QString fileName;
  } cases[] = {
      {"gzip stream", test::gzipOfZeros(size), QStringLiteral("z.gz")},
      {"zip entry", test::writeArchive("zip", {{QStringLiteral("big"), QByteArray(size, '\0')}}),
       QStringLiteral("a.zip")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<DocumentArchiveEntry> entries =
        decodeDocumentArchive(c.archive, {}, c.fileName, std::nullopt, limits);
    ASSERT_EQ(entries.size(), 1);
    const QByteArray bytes = entries[0].loadBytes();
    EXPECT_EQ(bytes.size(), size);
    // Capacity is measured, not size, since the reserved room is what occupies memory.
    EXPECT_LE(bytes.capacity(), limits.maxTotalUnpackedBytes);
    EXPECT_LE(bytes.capacity() - bytes.size(), 64 * 1024);
  }
}

TEST(DocumentArchiveTest, EntriesReadOnDemandAndKeepWhatTheyRead) {
  QList<DocumentArchiveEntry> entries =
      decodeDocumentArchive(test::writeArchive("zip", kTree), {}, QStringLiteral("a.zip"));
  ASSERT_EQ(entries.size(), 4);
  // Index 3 is "docs/a/plan.png", the last in sorted order; name() gives the part after the last
  // slash.
  EXPECT_EQ(entries[3].name(), QStringLiteral("plan.png"));
  EXPECT_EQ(entries[3].loadBytes(), QByteArray("png"));
  // Reading an entry again must give the same bytes, and so must reading an earlier entry after a
  // later one.
  EXPECT_EQ(entries[3].loadBytes(), QByteArray("png"));
  EXPECT_EQ(entries[1].loadBytes(), QByteArray("bee"));
}

TEST(DocumentArchiveTest, DecodingInTheBackgroundGivesTheSameListAndFailure) {
  const auto entries = test::runTask(decodeDocumentArchiveInBackground(
      test::writeArchive("ustar", kTree, "gzip"), {}, QStringLiteral("a.tgz")));
  EXPECT_EQ(contents(entries), kTreeListed);
  try {
    // The failure must reach the waiting caller with its own type, or the catch below would not
    // see the message key.
    test::runTask(decodeDocumentArchiveInBackground({}, {}, QStringLiteral("a.zip")));
    ADD_FAILURE() << "no failure";
  } catch (const DocumentArchiveException& error) {
    EXPECT_EQ(error.messageKey(), key(kArchiveEmptyKey));
  }
}

}  // namespace

namespace {
// Whatever locale the process runs in (tests run in the C locale).
TEST(DocumentArchiveTest, CyrillicNamesOfOurOwnArchivesAreListed) {
  // zipNamedFiles stores the last part of each name, which is why "scans/" and "logs/" are missing
  // from the expected list. The Cyrillic name sorts after the Latin ones.
  const QByteArray zip = zipNamedFiles({{QByteArray("png"), QString::fromUtf8("scans/накладная.png")},
                                        {QByteArray("log"), QStringLiteral("logs/zenmor.log")},
                                        {QByteArray("MZ"), QStringLiteral("setup.exe")}});
  // Repeated decodes of the same bytes must list the same names, so nothing a former run leaves
  // behind may change the next.
  for (int i = 0; i < 3; ++i) {
    const QStringList listed =
        contents(test::runTask(decodeDocumentArchiveInBackground(zip, {}, QStringLiteral("a.zip"))));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("setup.exe=MZ@2"), QStringLiteral("zenmor.log=log@3"),
                                   QString::fromUtf8("накладная.png=png@3")}));
  }
}
}  // namespace
