#include "archive_fixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace test {

namespace {

la_ssize_t appendTo(archive*, void* client, const void* data, size_t length) {
  static_cast<QByteArray*>(client)->append(static_cast<const char*>(data), qsizetype(length));
  return la_ssize_t(length);
}

void must(archive* a, int rc) {
  if (rc < ARCHIVE_WARN)
    throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "libarchive");
}

archive* openWriter(const QByteArray& format, const QByteArray& filter, QByteArray* out) {
  archive* a = archive_write_new();
  must(a, archive_write_set_format_by_name(a, format.constData()));
  if (!filter.isEmpty()) must(a, archive_write_add_filter_by_name(a, filter.constData()));
  archive_write_set_bytes_in_last_block(a, 1);
  must(a, archive_write_open(a, out, nullptr, appendTo, nullptr));
  return a;
}

void writeEntry(archive* a, const ArchiveFixtureFile& file, qint64 zeroFill = 0) {
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname_utf8(entry, file.name.toUtf8().constData());
  if (file.directory) {
    archive_entry_set_filetype(entry, AE_IFDIR);
    archive_entry_set_perm(entry, 0755);
    archive_entry_set_size(entry, 0);
  } else if (!file.symlink.isEmpty()) {
    archive_entry_set_filetype(entry, AE_IFLNK);
    archive_entry_set_perm(entry, 0777);
    archive_entry_set_symlink_utf8(entry, file.symlink.toUtf8().constData());
    archive_entry_set_size(entry, 0);
  } else {
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, zeroFill > 0 ? zeroFill : file.bytes.size());
  }
  archive_entry_set_mtime(entry, 1700000000, 0);
  must(a, archive_write_header(a, entry));
  if (zeroFill > 0) {
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = zeroFill; left > 0;) {
      const qint64 n = std::min<qint64>(left, zeros.size());
      archive_write_data(a, zeros.constData(), size_t(n));
      left -= n;
    }
  } else if (!file.bytes.isEmpty()) {
    archive_write_data(a, file.bytes.constData(), size_t(file.bytes.size()));
  }
  archive_entry_free(entry);
}

QByteArray close(archive* a, QByteArray& out) {
  must(a, archive_write_close(a));
  archive_write_free(a);
  return out;
}

}  // namespace

QByteArray writeArchive(const QByteArray& format, const QList<ArchiveFixtureFile>& files,
                        const QByteArray& filter) {
  QByteArray out;
  archive* a = openWriter(format, filter, &out);
  for (const ArchiveFixtureFile& file : files) writeEntry(a, file);
  return close(a, out);
}

QByteArray compressStream(const QByteArray& filter, const QByteArray& data) {
  QByteArray out;
  archive* a = openWriter("raw", filter, &out);
  writeEntry(a, {QStringLiteral("data"), data});
  return close(a, out);
}

QByteArray gzipOfZeros(qint64 count) {
  QByteArray out;
  archive* a = openWriter("raw", "gzip", &out);
  writeEntry(a, {QStringLiteral("data"), {}}, count);
  return close(a, out);
}

}  // namespace test
