#include "helpers/utils/document_zip.h"

#include "core/clock.h"
#include "helpers/utils/document_filename.h"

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

void check(archive* a, int rc) {
  if (rc < ARCHIVE_WARN)
    throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "zip failed");
}

}  // namespace

QString uniqueArchiveEntryName(const QString& name, const QSet<QString>& used) {
  QString base = name.trimmed();
  if (!base.isEmpty()) {
    const qsizetype slash = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    base = base.mid(slash + 1);
  }
  // A name that would point at the archive's own folder or above is no file name.
  if (base.isEmpty() || base == QStringLiteral(".") || base == QStringLiteral(".."))
    base = QStringLiteral("file");
  if (!used.contains(base)) return base;
  QString stem = documentFilenameStem(base);
  if (stem.isEmpty()) stem = QStringLiteral("file");
  const QString extension = documentFilenameExtension(base);
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
    if (!used.contains(candidate)) return candidate;
  }
}

QByteArray zipNamedFiles(const QList<ArchiveInputPair>& files) {
  QByteArray out;
  std::unique_ptr<archive, ArchiveDeleter> writer(archive_write_new());
  archive* a = writer.get();
  check(a, archive_write_set_format_zip(a));
  // Names in UTF-8 with general-purpose bit 11 set on every entry, ASCII ones too.
  check(a, archive_write_set_options(a, "zip:compression=deflate,zip:hdrcharset=UTF-8"));
  check(a, archive_write_set_bytes_in_last_block(a, 1));
  check(a, archive_write_open(a, &out, nullptr, writeToBuffer, nullptr));

  const qint64 mtime = Clock::now().toSecsSinceEpoch();
  QSet<QString> used;
  for (const ArchiveInputPair& file : files) {
    const QString name = uniqueArchiveEntryName(file.name, used);
    used.insert(name);
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), file.bytes.size());
    archive_entry_set_mtime(entry.get(), time_t(mtime), 0);
    check(a, archive_write_header(a, entry.get()));
    if (!file.bytes.isEmpty() &&
        archive_write_data(a, file.bytes.constData(), size_t(file.bytes.size())) != file.bytes.size()) {
      check(a, ARCHIVE_FATAL);
    }
  }
  check(a, archive_write_close(a));
  return out;
}
