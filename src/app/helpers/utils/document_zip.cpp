#include "helpers/utils/document_zip.h"

#include "core/clock.h"
#include "helpers/utils/document_filename.h"
#include "helpers/utils/files/save_bytes.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace {

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

la_ssize_t writeToBuffer(archive*, void* client, const void* data, size_t length) {
  static_cast<QByteArray*>(client)->append(static_cast<const char*>(data), qsizetype(length));
  return la_ssize_t(length);
}

quint32 u32At(const QByteArray& data, qsizetype pos) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | quint8(data[pos + i]);
  return v;
}

// libarchive flags only non-ASCII names as UTF-8; every name is, so every local and central header
// gets general-purpose bit 11. Our own archive: 32-bit offsets, or the ZIP64 locator before the end.
void flagEveryNameAsUtf8(QByteArray& zip) {
  const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
  if (eocd < 0) return;
  qint64 offset = u32At(zip, eocd + 16);
  qint64 size = u32At(zip, eocd + 12);
  if ((offset == 0xFFFFFFFF || size == 0xFFFFFFFF) && eocd >= 20) {
    const qint64 record = qint64(u32At(zip, eocd - 20 + 8)) | qint64(u32At(zip, eocd - 20 + 12)) << 32;
    if (record < 0 || record + 56 > zip.size()) return;
    size = qint64(u32At(zip, record + 40)) | qint64(u32At(zip, record + 44)) << 32;
    offset = qint64(u32At(zip, record + 48)) | qint64(u32At(zip, record + 52)) << 32;
  }
  const auto setBit = [&zip](qint64 flagsAt) { zip[flagsAt + 1] = char(zip[flagsAt + 1] | 0x08); };
  for (qint64 pos = offset; pos + 46 <= offset + size && pos + 46 <= zip.size();) {
    if (u32At(zip, pos) != 0x02014b50) return;
    setBit(pos + 8);
    qint64 local = u32At(zip, pos + 42);
    if (local == 0xFFFFFFFF) {
      // The ZIP64 block of this header holds the offset last of its values that overflowed.
      const qint64 extra = pos + 46 + quint16(u32At(zip, pos + 28));
      const qint64 extraEnd = extra + quint16(u32At(zip, pos + 30));
      for (qint64 p = extra; p + 4 <= extraEnd;) {
        const quint16 id = quint16(u32At(zip, p));
        const quint16 length = quint16(u32At(zip, p + 2));
        if (id == 1 && length >= 8) {
          local = qint64(u32At(zip, p + 4 + length - 8)) | qint64(u32At(zip, p + 4 + length - 4)) << 32;
        }
        p += 4 + length;
      }
    }
    if (local >= 0 && local + 30 <= zip.size() && u32At(zip, local) == 0x04034b50) setBit(local + 6);
    pos += 46 + quint16(u32At(zip, pos + 28)) + quint16(u32At(zip, pos + 30)) + quint16(u32At(zip, pos + 32));
  }
}

void check(archive* a, int rc) {
  if (rc < ARCHIVE_WARN)
    throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "zip failed");
}

}  // namespace

QString uniqueArchiveEntryName(const QString& name, const QSet<QString>& used) {
  // The same rule as for every name we propose: nothing hidden, no folders, no leading dots, bounded.
  const QString base = plainSaveFileName(name, QStringLiteral("file"));
  if (!used.contains(base)) return base;
  QString stem = documentFilenameStem(base);
  QString extension = documentFilenameExtension(base);
  if (extension.toUtf8().size() > kMaxFileExtensionBytes) {
    stem = base;
    extension.clear();
  }
  if (stem.isEmpty()) stem = QStringLiteral("file");
  // The number stays whole: only the stem is cut, so every number gives another name.
  for (int n = 2;; ++n) {
    const QString candidate = boundedFileName(stem, QStringLiteral(" (%1)").arg(n) + extension);
    if (!used.contains(candidate)) return candidate;
  }
}

struct ZipBuilder::Writer {
  QByteArray out;  // the archive so far; libarchive writes into it
  std::unique_ptr<archive, ArchiveDeleter> writer;
  qint64 mtime = 0;
  QSet<QString> used;
};

ZipBuilder::ZipBuilder() : ZipBuilder(Clock::now()) {}

ZipBuilder::ZipBuilder(const QDateTime& modified) : _writer(std::make_unique<Writer>()) {
  _writer->writer.reset(archive_write_new());
  archive* a = _writer->writer.get();
  check(a, archive_write_set_format_zip(a));
  // Names in UTF-8 with general-purpose bit 11 set on every entry, ASCII ones too.
  check(a, archive_write_set_options(a, "zip:compression=deflate,zip:hdrcharset=UTF-8"));
  check(a, archive_write_set_bytes_in_last_block(a, 1));
  check(a, archive_write_open(a, &_writer->out, nullptr, writeToBuffer, nullptr));
  _writer->mtime = modified.toSecsSinceEpoch();
}

ZipBuilder::~ZipBuilder() = default;

void ZipBuilder::beginFile(const QString& fileName, qint64 size) {
  archive* a = _writer->writer.get();
  if (a == nullptr) throw std::runtime_error("The archive is already finished");
  const QString name = uniqueArchiveEntryName(fileName, _writer->used);
  _writer->used.insert(name);
  const QByteArray written = name.toUtf8();
  // Checked on the bytes handed over, not on the text they came from.
  if (written.contains('\0') || QString::fromUtf8(written) != name)
    throw std::runtime_error("An archive entry name cannot be written");
  std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
  archive_entry_set_pathname_utf8(entry.get(), written.constData());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), size);
  archive_entry_set_mtime(entry.get(), time_t(_writer->mtime), 0);
  check(a, archive_write_header(a, entry.get()));
}

void ZipBuilder::append(const char* data, qint64 length) {
  archive* a = _writer->writer.get();
  if (a == nullptr) throw std::runtime_error("The archive is already finished");
  if (length > 0 && archive_write_data(a, data, size_t(length)) != length) check(a, ARCHIVE_FATAL);
}

void ZipBuilder::addFile(const QByteArray& bytes, const QString& name) {
  beginFile(name, bytes.size());
  append(bytes.constData(), bytes.size());
}

QByteArray ZipBuilder::finish() {
  archive* a = _writer->writer.get();
  if (a == nullptr) throw std::runtime_error("The archive is already finished");
  check(a, archive_write_close(a));
  _writer->writer.reset();
  QByteArray out = std::move(_writer->out);
  flagEveryNameAsUtf8(out);
  return out;
}

QByteArray zipNamedFiles(const QList<ArchiveInputPair>& files) {
  ZipBuilder zip;
  for (const ArchiveInputPair& file : files) zip.addFile(file.bytes, file.name);
  return zip.finish();
}

QCoro::Task<bool> saveZipWithDialog(QWidget* parent, QString suggestedName, QList<ArchiveInputPair> files) {
  const QByteArray zip = zipNamedFiles(files);
  files.clear();  // the packed copy is all that is needed while the dialog is open
  auto saving = saveBytesWithDialog(parent, std::move(suggestedName), zip);
  const bool saved = co_await std::move(saving);
  co_return saved;
}
