/*
 * Builds ZIP archives with the libarchive and Info-ZIP fixture writers and checks what the
 * decrypting reader makes of them. A list of fixture files goes into a writer, the archive bytes
 * go to the AES or the traditional decoder, and expectEntries compares the result with what
 * expectedEntries derives from the same list. Several tests first patch header fields at offsets
 * taken from test::zipLayout, so the archive lies in one chosen place. Three outcomes are told
 * apart: a list of files, an empty optional for a wrong password, wrong route or damage, and
 * ZipArchiveLimitException for a crossed limit. The tests share constants only, but the peak
 * memory reading covers the whole process.
 */
#include "helpers/utils/zip_crypto.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "support/archive_fixtures.h"

namespace {

using test::ZipFixtureFile;

const QString kPassword = QStringLiteral("s3cret-Pass");
// "пароль" as UTF-8, CP866 and CP1251 bytes: what archivers on different systems put in the key.
const QString kCyrillic = QString::fromUtf8("пароль");
// Built from kCyrillic, so it must stay below it: globals of one source file are initialised in
// the order they are defined.
const QByteArray kCyrillicUtf8 = kCyrillic.toUtf8();
const QByteArray kCyrillicCp866("\xAF\xA0\xE0\xAE\xAB\xEC");
const QByteArray kCyrillicCp1251("\xEF\xE0\xF0\xEE\xEB\xFC");

// The same seed gives the same bytes in every run, so a failure can be repeated. bounded(256)
// yields 0 to 255, which covers every byte value.
QByteArray randomBytes(qsizetype size, quint32 seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(seed);
  for (char& b : bytes) b = char(generator.bounded(256));
  return bytes;
}

// Text, a directory, a file inside it, a Cyrillic name, and incompressible bytes over several reads.
QList<ZipFixtureFile> sampleFiles(const QByteArray& encryption) {
  // The directory carries no encryption and no bytes; its trailing slash is what expectedEntries
  // goes by to leave it out. The noise entry is 300 * 1024 = 307,200 bytes.
  return {
      {QStringLiteral("readme.txt"), QByteArray("Hello, archive!\n").repeated(200), encryption},
      {QStringLiteral("docs/"), {}, {}},
      {QStringLiteral("docs/inner.txt"), QByteArray("inner"), encryption},
      {QString::fromUtf8("акт сверки.txt"), QString::fromUtf8("Акт №1").toUtf8(), encryption},
      {QStringLiteral("noise.bin"), randomBytes(300 * 1024, 7), encryption},
  };
}

// The files a full open must give: every one but the directory, in order.
QList<ZipCryptoEntry> expectedEntries(const QList<ZipFixtureFile>& files) {
  QList<ZipCryptoEntry> entries;
  for (const ZipFixtureFile& f : files) {
    // Only the name and the bytes are taken over, so the expected list is the same whatever
    // encryption the fixture files name.
    if (!f.name.endsWith(u'/')) entries.append({f.name, f.bytes});
  }
  return entries;
}

// An ASSERT failing in here returns from this helper only, and the calling test goes on with its
// next line. The size check must come before the loop, which indexes both lists by the expected
// size.
void expectEntries(const std::optional<QList<ZipCryptoEntry>>& actual,
                   const QList<ZipCryptoEntry>& expected) {
  ASSERT_TRUE(actual.has_value());
  ASSERT_EQ(actual->size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*actual)[i].name, expected[i].name);
    // Compared as a bool, so a mismatch prints the entry's name and not hundreds of kilobytes of
    // content.
    EXPECT_TRUE((*actual)[i].bytes == expected[i].bytes) << expected[i].name.toStdString();
  }
}

// Picks the route as a caller of the reader would: detection first, then the one decoder that
// accepts that kind. Both steps get the same limits, and either may throw the limit exception.
std::optional<QList<ZipCryptoEntry>> decodeAny(const QByteArray& archive, const QString& password,
                                               const ZipReadLimits& limits = {}) {
  return zipArchiveUsesAes(archive, limits) ? decodeWinZipAesArchive(archive, password, limits)
                                            : decodeZipCryptoArchive(archive, password, limits);
}

// Writes the low byte first, as ZIP fields are stored: 10 becomes 0A 00. The field must already
// lie inside the array. Writing through the non-const operator detaches shared data, so patching a
// copy leaves the archive it was copied from unchanged.
void putU16(QByteArray& data, qsizetype pos, quint16 v) {
  data[pos] = char(v & 0xFF);
  data[pos + 1] = char(v >> 8);
}
// Low byte first again: 0xFFFFFFF0 is written as F0 FF FF FF.
void putU32(QByteArray& data, qsizetype pos, quint32 v) {
  for (int i = 0; i < 4; ++i) data[pos + i] = char((v >> (8 * i)) & 0xFF);
}
// The lowest `bytes` bytes of v, low byte first: le(44, 8) is 2C followed by seven zero bytes.
// `bytes` must not exceed 8, since a shift by 64 or more is undefined for a 64-bit value.
QByteArray le(quint64 v, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  return out;
}
qsizetype eocdOf(const QByteArray& data) {
  return test::zipLayout(data).endRecord;
}
// The archive's first central header.
qsizetype firstCentralHeader(const QByteArray& data) {
  // Gives -1 when the layout lists no central header, so a test that patches at an offset from
  // here can assert on it first.
  return test::zipLayout(data).centralHeaders.value(0, -1);
}

// On Linux ru_maxrss is in KiB and holds the highest value since the process started; it never
// falls. The difference of two readings is therefore only the growth beyond the earlier peak.
long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs each archive through both decoders. The matching one must return the files with the right
// password and nothing with a wrong or empty one; the other must return nothing even with the
// right password.
TEST(ZipCryptoTest, EachEncryptionOpensWithTheRightPasswordOnlyAndThroughItsOwnRoute) {
  struct Case {
    const char* label;
    QByteArray archive;
    bool aes;
  };
  const Case cases[] = {
      {"libarchive AES-256", test::writeLibarchiveZip(sampleFiles("aes256"), kPassword.toUtf8()), true},
      {"libarchive AES-128", test::writeLibarchiveZip(sampleFiles("aes128"), kPassword.toUtf8()), true},
      {"libarchive AES-256 stored",
       test::writeLibarchiveZip(sampleFiles("aes256"), kPassword.toUtf8(), "store"), true},
      {"libarchive traditional", test::writeLibarchiveZip(sampleFiles("zipcrypt"), kPassword.toUtf8()),
       false},
      {"libarchive traditional stored",
       test::writeLibarchiveZip(sampleFiles("zipcrypt"), kPassword.toUtf8(), "store"), false},
  };
  // An empty encryption is enough here, because expectedEntries looks at names and bytes only.
  const QList<ZipCryptoEntry> expected = expectedEntries(sampleFiles({}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(zipArchiveUsesAes(c.archive), c.aes);
    expectEntries(
        c.aes ? decodeWinZipAesArchive(c.archive, kPassword) : decodeZipCryptoArchive(c.archive, kPassword),
        expected);
    EXPECT_FALSE(decodeAny(c.archive, QStringLiteral("wrong")).has_value());
    // An empty password yields no keys at all (see the password encodings test), so there is
    // nothing to try.
    EXPECT_FALSE(decodeAny(c.archive, QString()).has_value());
    // The other route refuses the archive whatever the password.
    EXPECT_FALSE(
        (c.aes ? decodeZipCryptoArchive(c.archive, kPassword) : decodeWinZipAesArchive(c.archive, kPassword))
            .has_value());
  }
}

TEST(ZipCryptoTest, InfoZipArchivesOpenIncludingZip64DataDescriptorsAndBzip2) {
  // The empty file matters: it must come back as an entry with no bytes and not be dropped like a
  // directory.
  const QList<ZipFixtureFile> files{
      {QStringLiteral("a.txt"), QByteArray("alpha ").repeated(5000), {}},
      {QStringLiteral("b.bin"), randomBytes(100 * 1024, 3), {}},
      {QStringLiteral("empty.txt"), QByteArray(), {}},
  };
  struct Case {
    const char* label;
    QStringList args;
    bool toStdout;
  };
  const Case cases[] = {
      {"deflate", {}, false},
      {"ZIP64 extra fields", {QStringLiteral("-fz")}, false},
      {"data descriptors, streamed", {}, true},
      {"ZIP64 and data descriptors, streamed", {QStringLiteral("-fz")}, true},
      {"BZip2", {QStringLiteral("-Z"), QStringLiteral("bzip2")}, false},
      {"stored", {QStringLiteral("-0")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QByteArray archive = test::writeInfoZip(files, kPassword.toUtf8(), c.args, c.toStdout);
    EXPECT_FALSE(zipArchiveUsesAes(archive));
    expectEntries(decodeZipCryptoArchive(archive, kPassword), expectedEntries(files));
    // Differs from kPassword only in the case of one letter.
    EXPECT_FALSE(decodeZipCryptoArchive(archive, QStringLiteral("s3cret-pass")).has_value());
  }
}

TEST(ZipCryptoTest, FilesWithZeroSizesInBothHeadersAreFoundBeforeTheNextHeader) {
  const QList<ZipFixtureFile> files{
      {QStringLiteral("a.txt"), QByteArray("alpha ").repeated(500), {}},
      {QStringLiteral("b.bin"), randomBytes(5000, 5), {}},
  };
  for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("-0")}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    QByteArray archive = test::writeInfoZip(files, kPassword.toUtf8(), args, true);
    // Both headers say 0: the data runs to the next local header (or the directory), less the
    // descriptor that bit 3 announces.
    const test::ZipLayout layout = test::zipLayout(archive);
    ASSERT_EQ(layout.localHeaders.size(), files.size());
    for (const qsizetype at : layout.localHeaders) {
      // Offset 6 of a local header is the low byte of the flags, and 0x08 is bit 3. Without that
      // bit no descriptor follows the data, and the case below would not be the one under test.
      ASSERT_TRUE(quint8(archive[at + 6]) & 0x08);
      // Offset 18 is the compressed size in a local header; the central header keeps the same
      // field at offset 20. Both must be cleared, or the reader could still take the length from
      // the other one.
      putU32(archive, at + 18, 0);
    }
    for (const qsizetype at : layout.centralHeaders) putU32(archive, at + 20, 0);
    expectEntries(decodeZipCryptoArchive(archive, kPassword), expectedEntries(files));
    EXPECT_FALSE(decodeZipCryptoArchive(archive, QStringLiteral("wrong")).has_value());
  }
}

// A traditional entry lets a password be checked early through one byte. The test moves that byte
// between header fields: with only the date matching the entry must open, with no field matching
// it must fail.
TEST(ZipCryptoTest, TheCheckByteMayMatchTheCrcTheTimeOrTheDate) {
  const QList<ZipFixtureFile> files{{QStringLiteral("a.txt"), QByteArray("check byte"), "zipcrypt"}};
  const QByteArray archive = test::writeLibarchiveZip(files, kPassword.toUtf8());
  const qsizetype central = firstCentralHeader(archive);
  ASSERT_GT(central, 0);
  // The CRC takes bytes 16 to 19 of a central header, the time 12 and 13, the date 14 and 15.
  // Stored low byte first, their high bytes are at 19, 13 and 15.
  const quint8 crcHigh = quint8(archive[central + 19]);
  const quint8 timeHigh = quint8(archive[central + 13]);
  // With a data descriptor (bit 3) writers check against the time, else against the CRC.
  const bool descriptor = quint8(archive[central + 8]) & 0x08;
  const quint8 check = descriptor ? timeHigh : crcHigh;
  // If the CRC's high byte happened to equal the check byte, it would still match after time and
  // date are changed, and the last expectation could not hold.
  if (descriptor && crcHigh == check) GTEST_SKIP() << "the CRC's high byte equals the check byte";
  if (!descriptor) GTEST_SKIP() << "the writer checks against the CRC, which cannot be moved";
  QByteArray onlyDate = archive;
  // Flipping one bit ensures that the time no longer matches. With a check byte of 5A the time
  // becomes 5B and the date 5A; the next copy turns the date into 58, so neither field matches.
  onlyDate[central + 13] = char(check ^ 0x01);
  onlyDate[central + 15] = char(check);
  QByteArray none = onlyDate;
  none[central + 15] = char(check ^ 0x02);
  expectEntries(decodeZipCryptoArchive(onlyDate, kPassword), expectedEntries(files));
  EXPECT_FALSE(decodeZipCryptoArchive(none, kPassword).has_value());
}

TEST(ZipCryptoTest, ACyrillicPasswordTypedOnceOpensArchivesKeyedInEachCodePage) {
  const QList<ZipFixtureFile> plain{{QStringLiteral("a.txt"), QByteArray("content"), {}}};
  // Three keys and two encryptions make six archives, all opened with the same typed password. The
  // reader must find the right encoding by itself.
  for (const QByteArray& key : {kCyrillicUtf8, kCyrillicCp866, kCyrillicCp1251}) {
    for (const QByteArray& encryption : {QByteArray("aes256"), QByteArray("zipcrypt")}) {
      SCOPED_TRACE(key.toHex().toStdString() + " " + encryption.toStdString());
      QList<ZipFixtureFile> files = plain;
      files[0].encryption = encryption;
      const QByteArray archive = test::writeLibarchiveZip(files, key);
      expectEntries(decodeAny(archive, kCyrillic), expectedEntries(plain));
      // This word differs from the password in its last letter only, so trying several encodings
      // must not let a near miss through.
      EXPECT_FALSE(decodeAny(archive, QString::fromUtf8("пароли")).has_value());
    }
  }
  // Info-ZIP on a Russian DOS or Windows system.
  const QByteArray archive = test::writeInfoZip(plain, kCyrillicCp866);
  expectEntries(decodeZipCryptoArchive(archive, kCyrillic), expectedEntries(plain));
}

TEST(ZipCryptoTest, PasswordEncodingsComeInOrderWithoutRepeatsOrEmptyOnes) {
  struct Case {
    QString password;
    QList<QByteArray> keys;
  };
  // "secret" is plain ASCII and has the same six bytes in each encoding, so one key remains. For
  // the Cyrillic word the last key holds the low byte of each code point: U+043F gives 3F, U+0430
  // gives 30, and so on.
  const Case cases[] = {
      {QStringLiteral("secret"), {"secret"}},
      {QString(), {}},
      // UTF-8, CP866, CP1251; Windows-1252 has no Cyrillic, so it gives the low bytes once.
      {kCyrillic, {kCyrillicUtf8, kCyrillicCp866, kCyrillicCp1251, QByteArray("\x3F\x30\x40\x3E\x3B\x4C")}},
      // Ё and ё have their own places in both Cyrillic code pages.
      {QString::fromUtf8("Ёё"),
       {QByteArray("\xD0\x81\xD1\x91"), QByteArray("\xF0\xF1"), QByteArray("\xA8\xB8"),
        QByteArray("\x01\x51")}},
      // The euro sign: 0x80 in Windows-1252, its low byte 0xAC otherwise.
      {QString::fromUtf8("€1"),
       {QByteArray("\xE2\x82\xAC"
                   "1"),
        QByteArray("\xAC"
                   "1"),
        QByteArray("\x80"
                   "1")}},
      {QString::fromUtf8("é"), {QByteArray("\xC3\xA9"), QByteArray("\xE9")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.toStdString());
    // List equality covers the order too, so a key in the wrong place fails as surely as a missing
    // or repeated one.
    EXPECT_EQ(zipCryptoPasswordKeys(c.password), c.keys);
  }
}

TEST(ZipCryptoTest, AMixedArchiveOpensOnlyThroughTheAesRoute) {
  const QList<ZipFixtureFile> files{
      {QStringLiteral("aes.txt"), QByteArray("aes content"), "aes256"},
      {QStringLiteral("zipcrypt.txt"), QByteArray("traditional content"), "zipcrypt"},
      {QStringLiteral("plain.txt"), QByteArray("plain content"), {}},
  };
  const QByteArray archive = test::writeLibarchiveZip(files, kPassword.toUtf8());
  // One AES entry among three is enough to send the whole archive to the AES route, which must
  // then open the traditional and the plain entry as well.
  EXPECT_TRUE(zipArchiveUsesAes(archive));
  expectEntries(decodeWinZipAesArchive(archive, kPassword), expectedEntries(files));
  EXPECT_FALSE(decodeZipCryptoArchive(archive, kPassword).has_value());
  EXPECT_FALSE(decodeWinZipAesArchive(archive, QStringLiteral("wrong")).has_value());
}

TEST(ZipCryptoTest, TheCentralDirectoryIsFoundOnlyWhereTheFormatPutsIt) {
  const QList<ZipFixtureFile> files{{QStringLiteral("a.txt"), QByteArray("content a"), "zipcrypt"}};
  const QByteArray archive = test::writeLibarchiveZip(files, kPassword.toUtf8());
  const qsizetype eocd = eocdOf(archive);
  // An end record without a comment is 22 bytes long, so here it must close the archive. The
  // patches below rely on that.
  ASSERT_EQ(eocd, archive.size() - 22);

  // A 65,535-byte comment, and bytes after the end record, are allowed.
  QByteArray commented = archive;
  // Offset 20 of the end record is the 16-bit comment length, and 65,535 is its largest value. The
  // record then starts 22 + 65,535 = 65,557 bytes before the end, the furthest back a comment can
  // push it.
  putU16(commented, eocd + 20, 65535);
  commented.append(QByteArray(65535, 'c'));
  QByteArray trailing = archive + QByteArray("trailing bytes");

  // The same archive behind a ZIP64 end record, the 32-bit fields all ones: with and without locator.
  const quint64 cdOffset = quint64(quint8(archive[eocd + 16])) | quint64(quint8(archive[eocd + 17])) << 8 |
                           quint64(quint8(archive[eocd + 18])) << 16 |
                           quint64(quint8(archive[eocd + 19])) << 24;
  // The directory runs right up to the end record, so its length is the distance between its
  // offset and that record.
  const quint64 cdLength = quint64(eocd) - cdOffset;
  // The 44 counts the bytes after the signature and the length field itself: 2 + 2 + 4 + 4 + 8 + 8
  // + 8 + 8. The two ones are the entry counts, as the archive holds a single file.
  QByteArray zip64Record = QByteArray("PK\x06\x06", 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) +
                           le(0, 4) + le(1, 8) + le(1, 8) + le(cdLength, 8) + le(cdOffset, 8);
  // The ZIP64 record is put exactly where the old end record began, so the locator points to eocd.
  // Nothing is inserted before that place, and the local and directory offsets stay valid.
  QByteArray locator = QByteArray("PK\x06\x07", 4) + le(0, 4) + le(quint64(eocd), 8) + le(1, 4);
  QByteArray endRecord = archive.mid(eocd, 22);
  // Offsets 12 and 16 are the directory's size and offset. All ones in them mean that the real
  // values stand in the ZIP64 record, which is reached through the locator.
  putU32(endRecord, 12, 0xFFFFFFFF);
  putU32(endRecord, 16, 0xFFFFFFFF);
  const QByteArray zip64 = archive.left(eocd) + zip64Record + locator + endRecord;
  const QByteArray zip64WithoutLocator = archive.left(eocd) + zip64Record + endRecord;

  const QList<ZipCryptoEntry> expected = expectedEntries(files);
  expectEntries(decodeZipCryptoArchive(commented, kPassword), expected);
  expectEntries(decodeZipCryptoArchive(trailing, kPassword), expected);
  expectEntries(decodeZipCryptoArchive(zip64, kPassword), expected);
  EXPECT_FALSE(decodeZipCryptoArchive(zip64WithoutLocator, kPassword).has_value());

  // No end record in reach: too short, none at all, or one whose comment runs past the end.
  QByteArray overlong = archive;
  // Claims a comment of ten bytes although the archive ends right after the record.
  putU16(overlong, eocd + 20, 10);
  // One byte too far: the record now starts 22 + 65,536 = 65,558 bytes before the end, where no
  // comment length could reach.
  QByteArray farAway = archive + QByteArray(65536, 'x');
  for (const QByteArray& data :
       {QByteArray("PK\x05\x06", 4), QByteArray(21, '\0'), randomBytes(4096, 1), overlong, farAway}) {
    EXPECT_FALSE(zipArchiveUsesAes(data));
    EXPECT_FALSE(decodeZipCryptoArchive(data, kPassword).has_value());
    EXPECT_FALSE(decodeWinZipAesArchive(data, kPassword).has_value());
  }
}

TEST(ZipCryptoTest, DirectoriesAloneAndStoredSizesThatDisagreeOpenNothing) {
  // The archive is well formed but holds no file; the reader must report no result for it, not an
  // empty list.
  const QByteArray directories = test::writeLibarchiveZip(
      {{QStringLiteral("a/"), {}, {}}, {QStringLiteral("a/b/"), {}, {}}}, QByteArray(), "store");
  EXPECT_FALSE(decodeZipCryptoArchive(directories, kPassword).has_value());

  // A stored file whose central header claims another non-zero size fails; a size of 0 is not compared.
  const QByteArray stored =
      test::writeLibarchiveZip({{QStringLiteral("s.txt"), QByteArray("12345"), {}}}, QByteArray(), "store");
  const qsizetype central = firstCentralHeader(stored);
  ASSERT_GT(central, 0);
  QByteArray lying = stored;
  // Offset 24 of a central header is the uncompressed size. It now says 6 for a file of 5 bytes.
  putU32(lying, central + 24, 6);
  QByteArray unsized = stored;
  putU32(unsized, central + 24, 0);
  // The entry is not encrypted, and the traditional route still opens it; the password given has
  // no part in it.
  expectEntries(decodeZipCryptoArchive(stored, kPassword), {{QStringLiteral("s.txt"), QByteArray("12345")}});
  EXPECT_FALSE(decodeZipCryptoArchive(lying, kPassword).has_value());
  expectEntries(decodeZipCryptoArchive(unsized, kPassword), {{QStringLiteral("s.txt"), QByteArray("12345")}});
}

TEST(ZipCryptoTest, DamagedArchivesGiveNoResultAndNeverCrash) {
  const QByteArray aes = test::writeLibarchiveZip(sampleFiles("aes256"), kPassword.toUtf8());
  const QByteArray traditional = test::writeInfoZip(
      {{QStringLiteral("a.txt"), QByteArray("alpha ").repeated(300), {}}}, kPassword.toUtf8(), {"-fz"}, true);
  for (const QByteArray& archive : {aes, traditional}) {
    // Every cut of the archive, and a flipped byte at many places.
    for (qsizetype cut = 0; cut < archive.size(); cut += std::max<qsizetype>(1, archive.size() / 400)) {
      // Only the absence of an exception is checked. Damage must end in a returned value, so even
      // a limit error would fail here.
      EXPECT_NO_THROW(decodeAny(archive.left(cut), kPassword));
    }
    for (qsizetype at = 0; at < archive.size(); at += std::max<qsizetype>(1, archive.size() / 300)) {
      QByteArray flipped = archive;
      // XOR with a non-zero value changes the byte whatever it was.
      flipped[at] = char(flipped[at] ^ 0x5A);
      std::optional<QList<ZipCryptoEntry>> entries;
      EXPECT_NO_THROW(entries = decodeAny(flipped, kPassword));
    }
  }
  // Headers that point far outside the data: local offsets, sizes and the directory itself.
  const qsizetype central = firstCentralHeader(aes);
  // In a central header these are the local header offset, the compressed size and the
  // uncompressed size. 0xFFFFFFF0 lies just below the all-ones ZIP64 marker, so it stands for
  // itself as a huge 32-bit value.
  for (const qsizetype field : {42, 20, 24}) {
    QByteArray lying = aes;
    putU32(lying, central + field, 0xFFFFFFF0);
    EXPECT_FALSE(decodeAny(lying, kPassword).has_value()) << field;
  }
  QByteArray hugeDirectory = aes;
  // Offset 12 of the end record is the directory's size, here far larger than the archive.
  putU32(hugeDirectory, eocdOf(aes) + 12, 0x7FFFFFFF);
  EXPECT_FALSE(decodeAny(hugeDirectory, kPassword).has_value());
}

TEST(ZipCryptoTest, AnEntryInflatingPastTheLimitFailsFastWithBoundedMemory) {
  // 256 MiB of zeros deflate to about 256 KiB; the reader may unpack 16 MiB.
  const QByteArray bomb = test::writeLibarchiveZip(
      {{QStringLiteral("zeros.bin"), {}, "aes256", qint64(256) * 1024 * 1024}}, kPassword.toUtf8());
  ZipReadLimits limits;
  limits.maxTotalUnpackedBytes = 16 * 1024 * 1024;
  // Read after the archive is built, so the memory for building it is not counted against the
  // reader.
  const long before = peakResidentKiB();
  QElapsedTimer timer;
  timer.start();
  EXPECT_THROW(decodeWinZipAesArchive(bomb, kPassword, limits), ZipArchiveLimitException);
  EXPECT_LT(timer.elapsed(), 5000);
  // 64 MiB is four times the limit but only a quarter of the 256 MiB the entry would fill, so
  // unpacking it whole would break this bound.
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024) << "KiB more at the peak";
  // A wrong password is no limit error: it fails before anything is unpacked.
  EXPECT_FALSE(decodeWinZipAesArchive(bomb, QStringLiteral("wrong"), limits).has_value());

  // With the standard limits, a BZip2 stream that unpacks thousands of times its size stops early.
  const QByteArray bzipBomb =
      test::writeInfoZip({{QStringLiteral("zeros.bin"), QByteArray(64 * 1024 * 1024, '\0'), {}}},
                         kPassword.toUtf8(), {QStringLiteral("-Z"), QStringLiteral("bzip2")});
  timer.restart();
  // The 64 MiB of zeros are well below the standard 512 MiB total, so the error here does not come
  // from the total size.
  EXPECT_THROW(decodeZipCryptoArchive(bzipBomb, kPassword), ZipArchiveLimitException);
  EXPECT_LT(timer.elapsed(), 5000);
}

// What an opened archive holds in memory is its files and no more: each file is unpacked into one buffer
// of its own size. The reader used to grow its buffer by doubling when a header did not state the size,
// and to round every buffer up to a power of two, so that an archive near the read limit of 512 MiB took
// up to twice that (the peak benchmark prints the figures).
TEST(ZipCryptoTest, EachFileIsHeldInOneBufferOfItsOwnSize) {
  // 3,146,728 bytes. Rounded up to a power of two the buffer would be 4,194,304 bytes, over a
  // million more than the file.
  const qint64 size = 3 * 1024 * 1024 + 1000;  // past a power of two
  // Random Base64 text carries six bits in each byte, so it does compress, but only a little.
  // Packed and unpacked sizes therefore differ, and one cannot pass for the other.
  const QByteArray text = randomBytes(size, 11).toBase64().left(size);
  const auto zeroSizes = [](QByteArray archive, bool compressedToo) {
    const test::ZipLayout layout = test::zipLayout(archive);
    for (qsizetype i = 0; i < layout.centralHeaders.size(); ++i) {
      // Offset 24 is the uncompressed size. With compressedToo the compressed size in the central
      // header and both sizes in the local header go as well; the two header lists are paired by
      // index.
      putU32(archive, layout.centralHeaders[i] + 24, 0);
      if (compressedToo) {
        putU32(archive, layout.centralHeaders[i] + 20, 0);
        putU32(archive, layout.localHeaders[i] + 18, 0);
        putU32(archive, layout.localHeaders[i] + 22, 0);
      }
    }
    return archive;
  };
  const QByteArray aes =
      test::writeLibarchiveZip({{QStringLiteral("r.txt"), text, "aes256"}}, kPassword.toUtf8());
  const QByteArray traditional =
      test::writeLibarchiveZip({{QStringLiteral("r.txt"), text, "zipcrypt"}}, kPassword.toUtf8());
  QByteArray understatedBzip2 = test::writeInfoZip({{QStringLiteral("r.txt"), text, {}}}, kPassword.toUtf8(),
                                                   {QStringLiteral("-Z"), QStringLiteral("bzip2")});
  const qsizetype central = firstCentralHeader(understatedBzip2);
  // States 1,573,364 bytes, half the real size. The reader must go on past the stated end, return
  // the whole file and still not keep spare room.
  putU32(understatedBzip2, central + 24, quint32(size / 2));
  struct Case {
    const char* name;
    QByteArray archive;
  } cases[] = {
      {"AES, sizes stated", aes},
      {"AES, no uncompressed size", zeroSizes(aes, false)},
      {"traditional, sizes stated", traditional},
      {"traditional, no size in either header", zeroSizes(traditional, true)},
      {"BZip2 whose header understates the size", understatedBzip2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<QList<ZipCryptoEntry>> entries = decodeAny(c.archive, kPassword);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1);
    const QByteArray& bytes = entries->first().bytes;
    EXPECT_TRUE(bytes == text);
    // Capacity is what the array has allocated for content, so the difference is the unused part.
    // A buffer grown by doubling would exceed the 64 bytes by far.
    EXPECT_LE(bytes.capacity() - bytes.size(), 64) << "bytes held beyond the file";
  }
}

TEST(ZipCryptoTest, AnArchiveWithTooManyEntriesFailsWithTheLimitError) {
  QList<ZipFixtureFile> files;
  // The loop includes the limit itself, so the list is one file too long. The names are the
  // numbers, so no two are alike.
  for (qint64 i = 0; i <= ZipReadLimits::kMaxEntryCount; ++i)
    files.append({QString::number(i), QByteArray("x"), {}});
  const QByteArray archive = test::writeLibarchiveZip(files, QByteArray(), "store");
  QElapsedTimer timer;
  timer.start();
  // Detection alone already throws, so code that asks for the route must be ready for the limit
  // error before any decoder is called.
  EXPECT_THROW(zipArchiveUsesAes(archive), ZipArchiveLimitException);
  EXPECT_THROW(decodeZipCryptoArchive(archive, kPassword), ZipArchiveLimitException);
  EXPECT_LT(timer.elapsed(), 5000);
  // One file fewer opens.
  files.removeLast();
  const QByteArray fits = test::writeLibarchiveZip(files, QByteArray(), "store");
  const std::optional<QList<ZipCryptoEntry>> entries = decodeZipCryptoArchive(fits, kPassword);
  ASSERT_TRUE(entries.has_value());
  // Exactly the limit is still allowed; the error starts at one more.
  EXPECT_EQ(entries->size(), ZipReadLimits::kMaxEntryCount);
}

}  // namespace
