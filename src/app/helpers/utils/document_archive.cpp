/*
 * Turns the bytes of an archive into a sorted list of files whose content is fetched through a
 * callback. The kind is taken from the leading bytes, else from the name or content type, and
 * decodeKind picks the route. Unencrypted ZIP and TAR archives are only listed at first and share
 * one LazyArchive that reads a file on demand; encrypted ZIPs are unpacked at once, since the
 * password has to be proved. Compressed streams are unpacked first and then treated as a TAR or as
 * a single file. Budget holds the reading done here to the limits, and failures surface as
 * DocumentArchiveException with a message key.
 */
#include "helpers/utils/document_archive.h"

#include <QHash>

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/background_work.h"
#include "helpers/utils/document_filename.h"

namespace {

[[noreturn]] void fail(const char* key) {
  throw DocumentArchiveException(QString::fromLatin1(key));
}

// ---- Recognition -------------------------------------------------------------------------------

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> magic, qsizetype minimum) {
  // `minimum` must be at least the length of `magic`, as the loop below indexes the bytes without
  // a further check.
  if (bytes.size() < minimum) return false;
  qsizetype i = 0;
  for (const unsigned char b : magic) {
    if (static_cast<unsigned char>(bytes[i++]) != b) return false;
  }
  return true;
}

// A TAR header has no magic at its start; the mark sits at offset 257, so 257 + 5 = 262 bytes are
// needed.
bool looksLikeTar(const QByteArray& bytes) {
  return bytes.size() >= 262 && bytes.mid(257, 5) == "ustar";
}

std::optional<DocumentArchiveKind> kindFromMagic(const QByteArray& bytes) {
  if (startsWith(bytes, {0x50, 0x4B}, 4)) return DocumentArchiveKind::zip;
  // Recognised although decodeKind cannot read it, so that the user hears of an unsupported format
  // and not of a damaged file.
  if (startsWith(bytes, {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}, 6)) return DocumentArchiveKind::sevenZ;
  if (startsWith(bytes, {0x1F, 0x8B}, 2)) return DocumentArchiveKind::gzip;
  if (startsWith(bytes, {0x42, 0x5A, 0x68}, 3)) return DocumentArchiveKind::bzip2;
  if (startsWith(bytes, {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00}, 6)) return DocumentArchiveKind::xz;
  if (looksLikeTar(bytes)) return DocumentArchiveKind::tar;
  return std::nullopt;
}

std::optional<DocumentArchiveKind> kindFromName(const QString& fullType, const QString& fullName) {
  const QString ext = documentArchiveExtension(documentKindNamePart(fullName));
  const QString contentType = documentKindTypePart(fullType);
  if (ext == u"zip") return DocumentArchiveKind::zip;
  if (ext == u"tar") return DocumentArchiveKind::tar;
  if (ext == u"tgz" || ext == u"tar.gz" || ext == u"gz") return DocumentArchiveKind::gzip;
  if (ext == u"tbz" || ext == u"tbz2" || ext == u"tar.bz2" || ext == u"bz2")
    return DocumentArchiveKind::bzip2;
  if (ext == u"txz" || ext == u"tar.xz" || ext == u"xz") return DocumentArchiveKind::xz;

  const QString type = contentType.toLower();
  const bool gzip = type.contains(u"gzip");
  const bool bzip = type.contains(u"bzip");
  const bool xz = type.contains(u"xz");
  // "gzip" and "bzip" both contain "zip", so a type such as application/gzip would be taken for a
  // ZIP without the two exclusions. In the same way a type that names both tar and a compression
  // must go to the compression, which is the outer layer.
  if (type.contains(u"zip") && !gzip && !bzip) return DocumentArchiveKind::zip;
  if (type.contains(u"tar") && !gzip && !bzip && !xz) return DocumentArchiveKind::tar;
  if (gzip) return DocumentArchiveKind::gzip;
  if (bzip) return DocumentArchiveKind::bzip2;
  if (xz) return DocumentArchiveKind::xz;
  return std::nullopt;
}

bool nameLooksLikeTarArchive(const QString& name) {
  static const QStringList kTarExtensions{
      QStringLiteral("tar"), QStringLiteral("tgz"),    QStringLiteral("tbz"),     QStringLiteral("tbz2"),
      QStringLiteral("txz"), QStringLiteral("tar.gz"), QStringLiteral("tar.bz2"), QStringLiteral("tar.xz")};
  return kTarExtensions.contains(documentArchiveExtension(name));
}

QString stripCompressionName(const QString& name) {
  QString base = name.trimmed();
  const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
  if (cut >= 0) base = base.mid(cut + 1);
  // The first match ends the search, so the longer suffixes stand first: with ".gz" ahead of
  // ".tar.gz", "a.tar.gz" would become "a.tar". "logs/report.csv.gz" gives "report.csv", and a
  // bare ".gz" falls back to "file".
  static const QStringList kSuffixes{QStringLiteral(".tar.gz"), QStringLiteral(".tar.bz2"),
                                     QStringLiteral(".tar.xz"), QStringLiteral(".tgz"),
                                     QStringLiteral(".tbz2"),   QStringLiteral(".tbz"),
                                     QStringLiteral(".txz"),    QStringLiteral(".gz"),
                                     QStringLiteral(".bz2"),    QStringLiteral(".xz")};
  const QString lower = base.toLower();
  for (const QString& suffix : kSuffixes) {
    if (lower.endsWith(suffix)) {
      base = base.left(base.size() - suffix.size()).trimmed();
      break;
    }
  }
  return base.isEmpty() ? QStringLiteral("file") : base;
}

void sortEntries(QList<DocumentArchiveEntry>& entries) {
  // Paths that differ only in case compare equal, and the stable sort leaves them in archive
  // order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DocumentArchiveEntry& a, const DocumentArchiveEntry& b) {
                     return a.path.toLower() < b.path.toLower();
                   });
}

// Entry names are UTF-8 whatever the process locale is: libarchive converts names to the current
// thread's character set, and under a non-UTF-8 locale names it cannot convert come out empty.
class Utf8NamesScope {
 public:
  // When the locale cannot be created the thread keeps its own, and the destructor then has
  // nothing to undo.
  Utf8NamesScope() : _utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {
    if (_utf8) _previous = uselocale(_utf8);
  }
  // The previous locale goes back in place before the new one is freed, because a locale must not
  // be freed while a thread uses it. As uselocale acts on the calling thread, the scope has to end
  // on the thread where it began.
  ~Utf8NamesScope() {
    if (!_utf8) return;
    uselocale(_previous);
    freelocale(_utf8);
  }
  Utf8NamesScope(const Utf8NamesScope&) = delete;
  Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

 private:
  locale_t _utf8;
  locale_t _previous = nullptr;
};

// ---- Reading with limits -----------------------------------------------------------------------

// What one archive has produced so far, against the limits.
class Budget {
 public:
  // A packed size of at least 1 keeps the ratio's division defined for empty input.
  Budget(const ZipReadLimits& limits, qint64 packedBytes)
      : _limits(limits), _packed(std::max<qint64>(packedBytes, 1)) {}

  void countEntry() {
    if (++_entries > _limits.maxEntryCount) fail(kArchiveTooLargeKey);
  }
  // `fileBytes` is what the current file has produced including `added`.
  void produce(qint64 added, qint64 fileBytes) {
    _produced += added;
    if (_produced > _limits.maxTotalUnpackedBytes) fail(kArchiveTooLargeKey);
    // The ratio sets one file against the whole packed archive and counts only above
    // ratioFreeBytes, so small files that compress well pass. The division rounds down: with 100
    // packed bytes and a ratio limit of 50, 5099 bytes still pass and 5100 fail.
    if (fileBytes > _limits.ratioFreeBytes && fileBytes / _packed > _limits.maxUnpackedRatio) {
      fail(kArchiveTooLargeKey);
    }
  }
  // The most bytes the current file, now at `fileBytes` (all counted), may reach within the limits.
  qint64 fileCeiling(qint64 fileBytes) const {
    const qint64 byTotal = fileBytes + std::max<qint64>(0, _limits.maxTotalUnpackedBytes - _produced);
    // The largest size that produce accepts, its test turned around: for 100 packed bytes and a
    // ratio of 50, (50 + 1) * 100 - 1 = 5099.
    const qint64 byRatio = std::max(_limits.ratioFreeBytes, (_limits.maxUnpackedRatio + 1) * _packed - 1);
    return std::min(byTotal, byRatio);
  }

 private:
  ZipReadLimits _limits;
  qint64 _packed;
  qint64 _entries = 0;
  qint64 _produced = 0;
};

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

enum class Format { zip, tar, raw };

// A reader over bytes that the caller keeps alive for as long as the reader.
ArchivePtr openReader(const QByteArray& bytes, Format format, int filter = ARCHIVE_FILTER_NONE,
                      const QByteArray& passphrase = {}) {
  // Only the requested format and filter are enabled, so libarchive cannot settle on another one
  // from the content. The unique_ptr frees the reader when a later step throws.
  ArchivePtr a(archive_read_new());
  if (!a) fail(kArchiveFailedKey);
  switch (format) {
    case Format::zip:
      archive_read_support_format_zip(a.get());
      break;
    case Format::tar:
      archive_read_support_format_tar(a.get());
      break;
    case Format::raw:
      archive_read_support_format_raw(a.get());
      break;
  }
  switch (filter) {
    case ARCHIVE_FILTER_GZIP:
      archive_read_support_filter_gzip(a.get());
      break;
    case ARCHIVE_FILTER_BZIP2:
      archive_read_support_filter_bzip2(a.get());
      break;
    case ARCHIVE_FILTER_XZ:
      archive_read_support_filter_xz(a.get());
      break;
    default:
      break;
  }
  if (!passphrase.isEmpty() && archive_read_add_passphrase(a.get(), passphrase.constData()) != ARCHIVE_OK) {
    fail(kArchiveFailedKey);
  }
  // libarchive reads straight from this memory and makes no copy, which is why the bytes must
  // outlive the reader.
  if (archive_read_open_memory(a.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != ARCHIVE_OK) {
    fail(kArchiveFailedKey);
  }
  return a;
}

// The next header: true for one, false at the end; a damaged header fails.
bool nextHeader(archive* a, archive_entry** entry) {
  const int r = archive_read_next_header(a, entry);
  if (r == ARCHIVE_EOF) return false;
  // A warning still delivers a usable entry, so it does not end the reading.
  if (r != ARCHIVE_OK && r != ARCHIVE_WARN) fail(kArchiveFailedKey);
  return true;
}

// The current file's content, counted against the budget as it is produced; throws on a read error.
QByteArray readData(archive* a, Budget& budget) {
  QByteArray out;
  char buffer[64 * 1024];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n < 0) fail(kArchiveFailedKey);
    if (n == 0) break;
    // Throws before the block is appended, so a file that unpacks far beyond its packed size stops
    // at the first block over a limit, whatever size its header declared.
    budget.produce(n, out.size() + n);
    // Counted before the buffer grows, and grown by doubling only up to what the file may still reach:
    // left to itself the buffer would double past the limit, to about twice the memory it guards.
    if (out.size() + n > out.capacity()) {
      const qint64 doubled = std::max<qint64>(out.capacity() * 2, qint64(sizeof buffer));
      // The ceiling cannot fall below the bytes needed now, because produce has just accepted that
      // same size; the reserve therefore has room for the append.
      out.reserve(std::min(std::max(doubled, out.size() + n), budget.fileCeiling(out.size() + n)));
    }
    out.append(buffer, n);
  }
  // A finished file keeps no room it will not use: every file of a pass stays in memory together.
  out.squeeze();
  return out;
}

// The entry's stored path: UTF-8 when the archive says so, else its raw bytes read as UTF-8.
QString storedPath(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
  if (const char* raw = archive_entry_pathname(entry)) return QString::fromUtf8(raw);
  return {};
}

// Directories and symbolic links have no content to offer. Callers still count them as entries,
// both for the limit and for the index.
bool isSkipped(archive_entry* entry) {
  if (archive_entry_filetype(entry) == AE_IFDIR) return true;
  const char* link = archive_entry_symlink(entry);
  return link && *link;
}

// An archive read without a password: the entries read their content on first use, through a reader
// opened afresh over the kept bytes, and keep it.
class LazyArchive {
 public:
  LazyArchive(QByteArray bytes, Format format, const ZipReadLimits& limits)
      : _bytes(std::move(bytes)), _format(format), _budget(limits, _bytes.size()) {}

  const QByteArray& bytes() const { return _bytes; }
  Format format() const { return _format; }

  // `index` is the position among all headers, skipped ones included, exactly as fromArchive
  // numbers them. The lock covers the whole read, since the cache and the budget are shared by the
  // entries and these may be loaded from different threads.
  QByteArray load(int index) {
    const std::lock_guard lock(_mutex);
    // Set again here because the scope of decodeDocumentArchive has ended by the time an entry is
    // loaded, perhaps on another thread.
    const Utf8NamesScope names;
    // A cached file returns before the budget is touched, so opening it twice does not count its
    // bytes twice.
    if (const auto it = _cache.constFind(index); it != _cache.constEnd()) return *it;
    ArchivePtr a = openReader(_bytes, _format);
    archive_entry* entry = nullptr;
    // The reader only moves forward, so a load starts at the front and passes over the earlier
    // files: index 2 takes three headers. An archive that ends sooner is a failure.
    for (int i = 0; i <= index; ++i) {
      if (!nextHeader(a.get(), &entry)) fail(kArchiveFailedKey);
    }
    const QByteArray content = readData(a.get(), _budget);
    _cache.insert(index, content);
    return content;
  }

 private:
  std::mutex _mutex;
  // Must stay declared before _budget, whose initializer takes its size after the constructor's
  // argument has been moved in here.
  QByteArray _bytes;
  Format _format;
  // One budget for all loads, so files opened one after another add up towards the total limit.
  Budget _budget;
  QHash<int, QByteArray> _cache;
};

QList<DocumentArchiveEntry> fromArchive(QByteArray bytes, Format format, const ZipReadLimits& limits) {
  auto lazy = std::make_shared<LazyArchive>(std::move(bytes), format, limits);
  ArchivePtr a = openReader(lazy->bytes(), format);
  // Counts entries and nothing else, since no content is read while listing; LazyArchive has its
  // own budget for the bytes.
  Budget listing(limits, lazy->bytes().size());
  QList<DocumentArchiveEntry> entries;
  archive_entry* entry = nullptr;
  // The index advances for skipped entries too. Were it to count only listed files, load would
  // stop at the wrong header after the first directory.
  for (int index = 0; nextHeader(a.get(), &entry); ++index) {
    listing.countEntry();
    if (isSkipped(entry)) continue;
    const std::optional<QString> path = sanitizeArchiveEntryPath(storedPath(entry));
    if (!path) continue;
    // The size the header declares, or 0 when it gives none; it is meant for display, and the
    // limits do not depend on it.
    const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    // The callback holds a share of the archive, so its bytes live until the last entry is gone.
    // The index is captured by value and stays right after sorting.
    entries.append({.path = *path, .size = size, .loadBytes = [lazy, index] { return lazy->load(index); }});
  }
  sortEntries(entries);
  if (entries.isEmpty()) fail(kArchiveEmptyKey);
  return entries;
}

// The one stream of a GZip, BZip2 or XZ file, decompressed within the limits.
QByteArray decompressStream(const QByteArray& bytes, int filter, const ZipReadLimits& limits) {
  ArchivePtr a = openReader(bytes, Format::raw, filter);
  archive_entry* entry = nullptr;
  if (!nextHeader(a.get(), &entry)) return {};
  // The raw reader passes bytes through when the filter did not recognise its stream.
  if (archive_filter_count(a.get()) < 2 || archive_filter_code(a.get(), 0) != filter) fail(kArchiveFailedKey);
  Budget budget(limits, bytes.size());
  return readData(a.get(), budget);
}

QList<DocumentArchiveEntry> fromCompressed(const QByteArray& data, const QString& name,
                                           const ZipReadLimits& limits) {
  // The name or the mark in the unpacked data is enough to read it as a TAR. That second pass gets
  // a fresh budget, measured against the unpacked size.
  if (nameLooksLikeTarArchive(name) || looksLikeTar(data)) return fromArchive(data, Format::tar, limits);
  return {{.path = stripCompressionName(name), .size = data.size(), .loadBytes = [data] { return data; }}};
}

QList<DocumentArchiveEntry> fromCryptoEntries(const QList<ZipCryptoEntry>& files) {
  QList<DocumentArchiveEntry> entries;
  for (const ZipCryptoEntry& file : files) {
    // Stored names pass the same path check as in the other routes, and a file with a refused path
    // is left out. If none remains, the archive counts as empty.
    const std::optional<QString> path = sanitizeArchiveEntryPath(file.name);
    if (!path) continue;
    const QByteArray content = file.bytes;
    entries.append({.path = *path, .size = content.size(), .loadBytes = [content] { return content; }});
  }
  sortEntries(entries);
  if (entries.isEmpty()) fail(kArchiveEmptyKey);
  return entries;
}

// Every file of the archive read at once with one passphrase; nothing when any file fails to read or
// to check out. A file without content counts as read. A passed limit still fails the whole decode.
std::optional<QList<DocumentArchiveEntry>> fromUnlockedArchive(const QByteArray& bytes,
                                                               const QByteArray& passphrase,
                                                               const ZipReadLimits& limits) {
  try {
    ArchivePtr a = openReader(bytes, Format::zip, ARCHIVE_FILTER_NONE, passphrase);
    // A new budget for each attempt, so bytes produced under a wrong passphrase do not count
    // against the next one.
    Budget budget(limits, bytes.size());
    QList<DocumentArchiveEntry> entries;
    archive_entry* entry = nullptr;
    while (nextHeader(a.get(), &entry)) {
      budget.countEntry();
      if (isSkipped(entry)) continue;
      const std::optional<QString> path = sanitizeArchiveEntryPath(storedPath(entry));
      if (!path) continue;
      // The reader checks each file's CRC-32 at its end and reports a mismatch as a read error.
      const QByteArray content = readData(a.get(), budget);
      entries.append({.path = *path, .size = content.size(), .loadBytes = [content] { return content; }});
    }
    if (entries.isEmpty()) return std::nullopt;
    sortEntries(entries);
    return entries;
  } catch (const DocumentArchiveException& error) {
    // A passed limit says nothing about the passphrase. Swallowed here, it would make decodeZip
    // unpack again with each remaining candidate and finally report a wrong password.
    if (error.messageKey() == QLatin1String(kArchiveTooLargeKey)) throw;
    return std::nullopt;
  }
}

// The password as typed, trimmed, and the byte encodings of both, without repeats.
QList<QByteArray> zipPasswordStrings(const QString& password) {
  QList<QByteArray> out;
  const auto add = [&out](const QByteArray& candidate) {
    // A candidate may cost a full pass over the archive, so repeats are dropped; the order of
    // adding is the order of trying, with the text as typed first.
    if (!candidate.isEmpty() && !out.contains(candidate)) out.append(candidate);
  };
  const QString trimmed = password.trimmed();
  add(password.toUtf8());
  if (trimmed != password) add(trimmed.toUtf8());
  for (const QByteArray& key : zipCryptoPasswordKeys(password)) add(key);
  if (trimmed != password) {
    for (const QByteArray& key : zipCryptoPasswordKeys(trimmed)) add(key);
  }
  return out;
}

QList<DocumentArchiveEntry> decodeZip(const QByteArray& bytes, const std::optional<QString>& password,
                                      const ZipReadLimits& limits) {
  // Without encryption a given password is simply ignored. An empty password on an encrypted
  // archive is treated like a missing one, so the user is asked and not told it was wrong.
  if (!zipArchiveRequiresPassword(bytes)) return fromArchive(bytes, Format::zip, limits);
  if (!password || password->isEmpty()) fail(kArchivePasswordRequiredKey);

  std::optional<QList<ZipCryptoEntry>> files;
  try {
    files = zipArchiveUsesAes(bytes, limits) ? decodeWinZipAesArchive(bytes, *password, limits)
                                             : decodeZipCryptoArchive(bytes, *password, limits);
  } catch (const ZipArchiveLimitException&) {
    fail(kArchiveTooLargeKey);
  }
  // No result from the two decoders is not final: libarchive then gets its turn with each form of
  // the password, and only when these fail too is the password called wrong.
  if (files) return fromCryptoEntries(*files);

  for (const QByteArray& passphrase : zipPasswordStrings(*password)) {
    if (auto entries = fromUnlockedArchive(bytes, passphrase, limits)) return *entries;
  }
  fail(kArchivePasswordWrongKey);
}

QList<DocumentArchiveEntry> decodeKind(DocumentArchiveKind kind, const QByteArray& bytes, const QString& name,
                                       const std::optional<QString>& password, const ZipReadLimits& limits) {
  switch (kind) {
    case DocumentArchiveKind::zip:
      return decodeZip(bytes, password, limits);
    case DocumentArchiveKind::tar:
      return fromArchive(bytes, Format::tar, limits);
    case DocumentArchiveKind::gzip:
      // Unpacking comes first, because the data itself may show that it is a TAR even when the
      // name does not.
      return fromCompressed(decompressStream(bytes, ARCHIVE_FILTER_GZIP, limits), name, limits);
    case DocumentArchiveKind::bzip2:
      return fromCompressed(decompressStream(bytes, ARCHIVE_FILTER_BZIP2, limits), name, limits);
    case DocumentArchiveKind::xz:
      return fromCompressed(decompressStream(bytes, ARCHIVE_FILTER_XZ, limits), name, limits);
    case DocumentArchiveKind::sevenZ:
      break;
  }
  fail(kArchiveUnsupportedKey);
}

quint16 u16(const QByteArray& d, qint64 pos) {
  // ZIP numbers are little-endian: the bytes 34 12 (hex) give 0x1234. The casts keep a byte above
  // 0x7F from turning negative and spoiling the high half. Both bytes must lie inside the data,
  // which the callers ensure.
  return quint16(static_cast<unsigned char>(d[pos]) | static_cast<unsigned char>(d[pos + 1]) << 8);
}

quint32 u32(const QByteArray& d, qint64 pos) {
  return quint32(u16(d, pos)) | quint32(u16(d, pos + 2)) << 16;
}

bool signatureAt(const QByteArray& d, qint64 pos, char third, char fourth) {
  return d[pos] == 'P' && d[pos + 1] == 'K' && d[pos + 2] == third && d[pos + 3] == fourth;
}

// The end record whose comment ends exactly at the end of the data.
std::optional<qint64> findZipEocd(const QByteArray& d) {
  const qint64 n = d.size();
  if (n < 22) return std::nullopt;
  const qint64 start = n - 22;
  // The record has 22 fixed bytes and a comment of up to 65535, so it cannot start earlier than
  // this.
  const qint64 stop = std::max<qint64>(0, start - 65535);
  for (qint64 pos = start; pos >= stop; --pos) {
    // The length field guards against a chance signature: with a 5-byte comment only the position
    // n - 27 fits, as 27 = 22 + 5.
    if (signatureAt(d, pos, 5, 6) && pos + 22 + u16(d, pos + 20) == n) return pos;
  }
  return std::nullopt;
}

// True or false when the directory could be read, nothing when it could not; the caller then scans
// the local headers.
std::optional<bool> zipCentralDirectoryEncrypted(const QByteArray& d) {
  const std::optional<qint64> eocd = findZipEocd(d);
  if (!eocd) return std::nullopt;
  const quint32 size = u32(d, *eocd + 12);
  const quint32 offset = u32(d, *eocd + 16);
  // These values mark a ZIP64 archive, which keeps the real ones in another record.
  if (size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu) return std::nullopt;
  // Added in 64 bits, since two large 32-bit values would wrap and pass the check against the data
  // size.
  const qint64 end = qint64(offset) + qint64(size);
  if (end > d.size()) return std::nullopt;
  bool seen = false;
  for (qint64 pos = offset; pos + 46 <= end && signatureAt(d, pos, 1, 2);) {
    seen = true;
    // Bit 0 of the flags marks an encrypted file, and one such file is enough for the archive to
    // need a password.
    if (u16(d, pos + 8) & 1) return true;
    // A record has 46 fixed bytes, then name, extra field and comment: with a 5-letter name and
    // nothing else the next one starts 51 bytes on.
    pos += 46 + u16(d, pos + 28) + u16(d, pos + 30) + u16(d, pos + 32);
  }
  if (seen) return false;
  return std::nullopt;
}

bool zipLocalHeadersEncrypted(const QByteArray& d) {
  for (qint64 pos = 0; pos + 30 <= d.size();) {
    if (signatureAt(d, pos, 3, 4)) {
      if (static_cast<unsigned char>(d[pos + 6]) & 1) return true;
      // Skips the fixed 30 bytes, the name and the extra field. The packed data is then walked
      // byte by byte up to the next signature, without use of the size field.
      pos += 30 + u16(d, pos + 26) + u16(d, pos + 28);
    } else {
      ++pos;
    }
  }
  return false;
}

}  // namespace

QString DocumentArchiveEntry::name() const {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? path : path.mid(slash + 1);
}

DocumentArchiveException::DocumentArchiveException(const QString& messageKey)
    : std::runtime_error(messageKey.toStdString()), _messageKey(messageKey) {}

QList<DocumentArchiveEntry> decodeDocumentArchive(const QByteArray& bytes, const QString& contentType,
                                                  const QString& name, const std::optional<QString>& password,
                                                  const ZipReadLimits& limits) {
  if (bytes.isEmpty()) fail(kArchiveEmptyKey);
  // Names are converted while the archive is being listed, so the scope must be open before any
  // reader is.
  const Utf8NamesScope names;
  const std::optional<DocumentArchiveKind> kind = documentArchiveKind(contentType, name, bytes);
  if (!kind) fail(kArchiveFailedKey);
  try {
    return decodeKind(*kind, bytes, name, password, limits);
  } catch (const DocumentArchiveException&) {
    throw;
  } catch (const ZipArchiveLimitException&) {
    fail(kArchiveTooLargeKey);
  } catch (...) {
    fail(kArchiveFailedKey);
  }
}

QCoro::Task<QList<DocumentArchiveEntry>> decodeDocumentArchiveInBackground(QByteArray bytes,
                                                                           QString contentType, QString name,
                                                                           std::optional<QString> password) {
  // The arguments are captured by value, so the work does not depend on the coroutine's frame.
  // Only the decoding goes to the background: a lazily read entry is loaded on whichever thread
  // calls its loadBytes.
  auto work = [bytes, contentType, name, password] {
    return decodeDocumentArchive(bytes, contentType, name, password);
  };
  auto task = runInBackground(std::move(work));
  co_return co_await std::move(task);
}

std::optional<DocumentArchiveKind> documentArchiveKind(const QString& contentType, const QString& name,
                                                       const QByteArray& bytes) {
  // Content wins over the name, so a ZIP that was renamed to .tar is still opened as a ZIP.
  if (const auto kind = kindFromMagic(bytes)) return kind;
  return kindFromName(contentType, name);
}

QString documentArchiveExtension(const QString& name) {
  const QString lower = name.trimmed().toLower();
  // Double extensions are tested first, as the general lookup need not see them as one. Adding 1
  // to the suffix skips its dot: "Report.TAR.GZ" gives "tar.gz".
  for (const char* suffix : {".tar.gz", ".tar.bz2", ".tar.xz"}) {
    if (lower.endsWith(QLatin1String(suffix))) return QLatin1String(suffix + 1);
  }
  const QString ext = documentFilenameExtension(lower);
  return ext.startsWith(u'.') ? ext.mid(1) : ext;
}

std::optional<QString> sanitizeArchiveEntryPath(const QString& path) {
  QString p = path;
  // Comes before the split, so that a ".." written with backslashes is caught as well.
  p.replace(u'\\', u'/');
  p = p.trimmed();
  while (p.startsWith(QLatin1String("./"))) p = p.mid(2);
  QStringList segments;
  for (const QString& segment : p.split(u'/')) {
    // Dropping empty segments makes an absolute path relative: "/docs//a.txt" becomes
    // "docs/a.txt". A ".." refuses the whole path and is not resolved, so "a/../b" gives nothing.
    if (segment.isEmpty() || segment == u".") continue;
    if (segment == u"..") return std::nullopt;
    segments.append(segment);
  }
  if (segments.isEmpty()) return std::nullopt;
  return segments.join(u'/');
}

bool zipArchiveRequiresPassword(const QByteArray& bytes) {
  if (bytes.size() < 30) return false;
  // The central directory is the archive's own list and decides when it can be read; the scan from
  // the front is for files whose directory is cut off or unreadable.
  if (const std::optional<bool> answer = zipCentralDirectoryEncrypted(bytes)) return *answer;
  return zipLocalHeadersEncrypted(bytes);
}
