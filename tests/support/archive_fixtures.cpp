/*
 * Builds archives in memory and takes ZIP archives apart again. The libarchive writers share one
 * path: openWriter directs the output into a QByteArray, writeEntry adds the entries in turn, and
 * close writes the trailer and hands the bytes back. ZIP files with mixed encryptions are written
 * as several archives and joined by patching offsets, which relies on zipLayout to find each end
 * record. Info-ZIP archives come from running the zip program in a temporary directory. Failures
 * in setup, headers or structure are thrown as std::runtime_error, while the libarchive reader
 * reports its errors as entries.
 */
#include "archive_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <stdexcept>

namespace test {

namespace {

// The client pointer is the output array given to openWriter. Returning the full length tells
// libarchive that the whole block was taken; a smaller number would count as a partial write.
la_ssize_t appendTo(archive*, void* client, const void* data, size_t length) {
  static_cast<QByteArray*>(client)->append(static_cast<const char*>(data), qsizetype(length));
  return la_ssize_t(length);
}

// libarchive's codes grow more negative with severity, so ARCHIVE_OK and ARCHIVE_WARN pass, and
// ARCHIVE_FAILED and ARCHIVE_FATAL throw. The error text may be null, hence the fallback.
void must(archive* a, int rc) {
  if (rc < ARCHIVE_WARN)
    throw std::runtime_error(archive_error_string(a) ? archive_error_string(a) : "libarchive");
}

// A writer of the format, through the filter (none when empty), with the writer's options ("zip:…")
// and, when not empty, the passphrase of its encryption.
archive* openWriter(const QByteArray& format, const QByteArray& filter, QByteArray* out,
                    const QList<QByteArray>& options = {}, const QByteArray& passphrase = {}) {
  archive* a = archive_write_new();
  must(a, archive_write_set_format_by_name(a, format.constData()));
  if (!filter.isEmpty()) must(a, archive_write_add_filter_by_name(a, filter.constData()));
  for (const QByteArray& option : options) must(a, archive_write_set_options(a, option.constData()));
  if (!passphrase.isEmpty()) must(a, archive_write_set_passphrase(a, passphrase.constData()));
  // Turns off padding of the last block. Padding after a ZIP end record would break zipLayout,
  // which wants the record and its comment to end exactly at the end of the data.
  must(a, archive_write_set_bytes_in_last_block(a, 1));
  // Format, filter, options and passphrase must be set before this call. The output array is kept
  // by address, so it has to outlive the archive handle.
  must(a, archive_write_open(a, out, nullptr, appendTo, nullptr));
  return a;
}

// When several kinds are set, writeEntry lets directory win over symlink; for a regular file,
// zeroFill wins over bytes.
struct Entry {
  QString name{};
  QByteArray bytes{};
  bool directory = false;
  QString symlink{};
  qint64 zeroFill = 0;  // above 0: the content is this many zero bytes, written in pieces
  std::time_t mtime = 0;
};

void writeEntry(archive* a, const Entry& file) {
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
    // The size is declared before any content, because the header goes out first; it must
    // therefore match what the code below writes.
    archive_entry_set_size(entry, file.zeroFill > 0 ? file.zeroFill : file.bytes.size());
  }
  archive_entry_set_mtime(entry, file.mtime, 0);
  must(a, archive_write_header(a, entry));
  if (file.zeroFill > 0) {
    // One buffer of 1 MiB serves every piece, so memory use does not grow with the fill. A fill of
    // 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = file.zeroFill; left > 0;) {
      const qint64 n = std::min<qint64>(left, zeros.size());
      archive_write_data(a, zeros.constData(), size_t(n));
      left -= n;
    }
  } else if (!file.directory && !file.bytes.isEmpty()) {
    archive_write_data(a, file.bytes.constData(), size_t(file.bytes.size()));
  }
  archive_entry_free(entry);
}

QByteArray close(archive* a, QByteArray& out) {
  // Closing flushes buffered data and the format's trailer through appendTo, so the output is
  // complete only after this call.
  must(a, archive_write_close(a));
  archive_write_free(a);
  return out;
}

constexpr std::time_t kArchiveTime = 1700000000;
constexpr std::time_t kZipTime = 1765000000;

// Reads little-endian, starting from the highest byte: 50 4B 05 06 becomes 0x06054B50. The cast to
// quint8 keeps a byte such as 0xFF from being sign-extended over the rest. The caller makes sure
// that four bytes exist at the position.
quint32 readU32(const QByteArray& data, qsizetype pos) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | quint8(data[pos + i]);
  return v;
}
quint16 readU16(const QByteArray& data, qsizetype pos) {
  return quint16(quint8(data[pos]) | quint8(data[pos + 1]) << 8);
}
void writeU32(QByteArray& data, qsizetype pos, quint32 v) {
  for (int i = 0; i < 4; ++i) data[pos + i] = char((v >> (8 * i)) & 0xFF);
}
void writeU16(QByteArray& data, qsizetype pos, quint16 v) {
  data[pos] = char(v & 0xFF);
  data[pos + 1] = char(v >> 8);
}

// One archive of the files of several (plain, 32-bit) archives: their local parts one after another,
// the central headers moved along.
QByteArray mergeZips(const QList<QByteArray>& parts) {
  QByteArray locals;
  QByteArray central;
  quint16 count = 0;
  for (const QByteArray& part : parts) {
    // The end record gives the size of the central directory at byte 12 and its offset at byte 16.
    const qsizetype eocd = zipLayout(part).endRecord;
    const quint32 cdSize = readU32(part, eocd + 12);
    const quint32 cdOffset = readU32(part, eocd + 16);
    QByteArray headers = part.mid(cdOffset, cdSize);
    // A central header is 46 fixed bytes followed by name, extra field and comment, whose lengths
    // stand at 28, 30 and 32.
    for (qsizetype pos = 0; pos + 46 <= headers.size();) {
      // Here locals holds only the earlier parts, so its size is the distance this part moves.
      // Appending the part before this loop would shift its offsets too far.
      writeU32(headers, pos + 42, readU32(headers, pos + 42) + quint32(locals.size()));
      pos += 46 + readU16(headers, pos + 28) + readU16(headers, pos + 30) + readU16(headers, pos + 32);
      ++count;
    }
    locals += part.left(cdOffset);
    central += headers;
  }
  // The explicit length keeps the zero bytes of the literal, which would otherwise end the string.
  // With the 14 bytes added next it makes the 22 bytes of an end record with an empty comment.
  QByteArray end("PK\x05\x06\0\0\0\0", 8);
  end += QByteArray(14, '\0');
  // The count is stored twice: entries on this disk and entries in all. An archive in a single
  // piece has the same number in both.
  writeU16(end, 8, count);
  writeU16(end, 10, count);
  writeU32(end, 12, quint32(central.size()));
  writeU32(end, 16, quint32(locals.size()));
  return locals + central + end;
}

// One ZIP archive written by libarchive, every file with one encryption.
QByteArray writeOneRun(const QList<ZipFixtureFile>& files, const QByteArray& passphrase,
                       const QByteArray& compression) {
  QList<QByteArray> options{"zip:compression=" + compression};
  // The first file decides for the whole run, so the caller must pass files of one encryption
  // only. An empty list gives an unencrypted archive without entries.
  const bool encrypted = !files.isEmpty() && !files.first().encryption.isEmpty();
  if (encrypted) options.append("zip:encryption=" + files.first().encryption);
  QByteArray out;
  archive* a = openWriter("zip", {}, &out, options, encrypted ? passphrase : QByteArray());
  for (const ZipFixtureFile& file : files) {
    const bool directory = file.name.endsWith(u'/');
    writeEntry(a, {.name = file.name,
                   .bytes = directory ? QByteArray() : file.bytes,
                   .directory = directory,
                   .zeroFill = file.zeroFill,
                   .mtime = kZipTime});
  }
  return close(a, out);
}

}  // namespace

QByteArray writeArchive(const QByteArray& format, const QList<ArchiveFixtureFile>& files,
                        const QByteArray& filter) {
  QByteArray out;
  archive* a = openWriter(format, filter, &out);
  for (const ArchiveFixtureFile& file : files)
    writeEntry(a, {.name = file.name,
                   .bytes = file.bytes,
                   .directory = file.directory,
                   .symlink = file.symlink,
                   .mtime = kArchiveTime});
  return close(a, out);
}

QByteArray manyEmptyFilesArchive(int count, const QByteArray& format, const QByteArray& filter) {
  QByteArray out;
  archive* a = openWriter(format, filter, &out);
  // Texts, pictures and programs in folders of a hundred: rows of every look.
  const char* const extensions[] = {"txt", "png", "bin", "log"};
  // File 12345 becomes "export/part-123/entry-12345.png": the folder is the number divided by 100,
  // and the remainder of 1 by 4 picks the second extension.
  for (int i = 0; i < count; ++i)
    writeEntry(a, {.name = QStringLiteral("export/part-%1/entry-%2.%3")
                               .arg(i / 100, 3, 10, QLatin1Char('0'))
                               .arg(i, 5, 10, QLatin1Char('0'))
                               .arg(QLatin1String(extensions[i % 4])),
                   .mtime = kArchiveTime});
  return close(a, out);
}

QByteArray compressStream(const QByteArray& filter, const QByteArray& data) {
  QByteArray out;
  // The "raw" format writes the bytes of a single entry with no archive header around them, so the
  // result is just the filter's stream and the entry name is not stored.
  archive* a = openWriter("raw", filter, &out);
  writeEntry(a, {.name = QStringLiteral("data"), .bytes = data, .mtime = kArchiveTime});
  return close(a, out);
}

QByteArray gzipOfZeros(qint64 count) {
  QByteArray out;
  archive* a = openWriter("raw", "gzip", &out);
  writeEntry(a, {.name = QStringLiteral("data"), .zeroFill = count, .mtime = kArchiveTime});
  return close(a, out);
}

QByteArray writeLibarchiveZip(const QList<ZipFixtureFile>& files, const QByteArray& passphrase,
                              const QByteArray& compression) {
  // libarchive takes one encryption per archive: files of another encryption go into another archive,
  // and the archives are merged into one.
  QList<QByteArray> parts;
  // Only neighbours with equal encryption share a run, which keeps the order of the files.
  // Encryptions "", "", "aes256", "" give three runs and so three archives to merge.
  QList<ZipFixtureFile> run;
  for (const ZipFixtureFile& file : files) {
    if (!run.isEmpty() && run.first().encryption != file.encryption) {
      parts.append(writeOneRun(run, passphrase, compression));
      run.clear();
    }
    run.append(file);
  }
  // The loop writes a run only when the next one starts, so the last is written here. For an empty
  // list this is the one, empty, archive.
  parts.append(writeOneRun(run, passphrase, compression));
  // A single run is returned as libarchive wrote it, so the 32-bit limits of mergeZips do not
  // apply to it.
  return parts.size() == 1 ? parts.first() : mergeZips(parts);
}

QByteArray writeInfoZip(const QList<ZipFixtureFile>& files, const QByteArray& password,
                        const QStringList& extraArgs, bool toStdout) {
  // The directory is deleted when this function ends, so the archive is read into memory before
  // returning.
  QTemporaryDir dir;
  QStringList names;
  for (const ZipFixtureFile& file : files) {
    QFile out(dir.filePath(file.name));
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a fixture file");
    out.write(file.bytes);
    names.append(file.name);
  }
  // Quiet output, and no extra file attributes in the entries.
  QStringList args{QStringLiteral("-q"), QStringLiteral("-X")};
  args += extraArgs;
  const QString archivePath = dir.filePath(QStringLiteral("out.zip"));
  args.append(toStdout ? QStringLiteral("-") : archivePath);
  args += names;
  QProcess zip;
  zip.setWorkingDirectory(dir.path());
  // The password travels as raw bytes on the command line, as a user of another code page typed it.
  if (!password.isEmpty()) {
    // QProcess would convert a QString argument to the local encoding, which can alter arbitrary
    // bytes. The environment carries them unchanged and the shell expands them into the argument.
    // The extra "zip" fills $0, so "$@" holds exactly args, and exec lets zip's own exit code come
    // back.
    zip.setProgram(QStringLiteral("/bin/sh"));
    // Has to be set before the start, since the child receives its environment then.
    qputenv("ZIP_FIXTURE_PASSWORD", password);
    zip.setArguments(QStringList{QStringLiteral("-c"),
                                 QStringLiteral("exec zip -P \"$ZIP_FIXTURE_PASSWORD\" \"$@\""),
                                 QStringLiteral("zip")} +
                     args);
  } else {
    zip.setProgram(QStringLiteral("zip"));
    zip.setArguments(args);
  }
  // Standard output goes to a file: zip still streams (sizes in data descriptors) but may seek back,
  // which its ZIP64 end record needs.
  const QString streamedPath = dir.filePath(QStringLiteral("streamed.zip"));
  if (toStdout) zip.setStandardOutputFile(streamedPath);
  zip.start();
  if (!zip.waitForFinished(120000) || zip.exitCode() != 0) {
    throw std::runtime_error("zip failed: " + zip.readAllStandardError().toStdString());
  }
  qunsetenv("ZIP_FIXTURE_PASSWORD");
  QFile result(toStdout ? streamedPath : archivePath);
  if (!result.open(QIODevice::ReadOnly)) throw std::runtime_error("zip wrote no archive");
  return result.readAll();
}

// Errors show in three ways: data that cannot be opened gives a single "<error>" entry, unreadable
// content renames the entry concerned, and a failing header adds one at the end.
QList<ZipReadBack> readZipWithLibarchive(const QByteArray& bytes) {
  QList<ZipReadBack> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_memory(a, bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK) {
    archive_read_free(a);
    return {{QStringLiteral("<error>"), {}, 0, 0}};
  }
  archive_entry* entry = nullptr;
  int rc = ARCHIVE_OK;
  while ((rc = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    ZipReadBack read;
    read.name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
    read.perm = int(archive_entry_perm(entry));
    read.mtime = archive_entry_mtime(entry);
    char buffer[65536];
    la_ssize_t n = 0;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) read.bytes.append(buffer, qsizetype(n));
    // The bytes read before the failure stay in the entry; only its name is replaced.
    if (n < 0) read.name = QStringLiteral("<error>");
    entries.append(read);
  }
  // The loop stops at any result other than ARCHIVE_OK, and only ARCHIVE_EOF is the regular end,
  // so even a warning on a header yields an "<error>" entry.
  if (rc != ARCHIVE_EOF) entries.append({QStringLiteral("<error>"), {}, 0, 0});
  archive_read_free(a);
  return entries;
}

ZipLayout zipLayout(const QByteArray& archive) {
  const auto fail = [](const char* what) {
    throw std::runtime_error(std::string("no ZIP archive: ") + what);
  };
  // The signature test below goes through this check, so a negative or too large position counts
  // as no match instead of being read.
  const auto holds = [&](qsizetype pos, qsizetype length) {
    return pos >= 0 && pos + length <= archive.size();
  };
  const auto signatureAt = [&](qsizetype pos, char third, char fourth) {
    return holds(pos, 4) && archive[pos] == 'P' && archive[pos + 1] == 'K' && archive[pos + 2] == third &&
           archive[pos + 3] == fourth;
  };
  const auto readU64 = [&](qsizetype pos) {
    return quint64(readU32(archive, pos)) | quint64(readU32(archive, pos + 4)) << 32;
  };
  ZipLayout layout;
  // 1. The end record: its comment runs to the end of the data.
  for (qsizetype at = archive.size() - 22; at >= 0 && at >= archive.size() - 22 - 65535; --at) {
    if (signatureAt(at, '\x05', '\x06') && at + 22 + readU16(archive, at + 20) == archive.size()) {
      layout.endRecord = at;
      break;
    }
  }
  if (layout.endRecord < 0) fail("no end record");
  // 2. The central directory, through the ZIP64 end record when the 32-bit fields cannot hold it.
  quint64 count = readU16(archive, layout.endRecord + 10);
  quint64 offset = readU32(archive, layout.endRecord + 16);
  // All ones in either field means the real value stands in the ZIP64 end record. The 20-byte
  // locator directly before the end record gives that record's position at its byte 8.
  if (offset == 0xFFFFFFFF || count == 0xFFFF) {
    const qsizetype locator = layout.endRecord - 20;
    if (!signatureAt(locator, '\x06', '\x07')) fail("no ZIP64 locator");
    const auto record = qsizetype(readU64(locator + 8));
    if (!signatureAt(record, '\x06', '\x06') || !holds(record, 56)) fail("no ZIP64 end record");
    // Byte 32 holds the number of entries in all, byte 48 the offset of the central directory.
    count = readU64(record + 32);
    offset = readU64(record + 48);
  }
  // 3. The headers one after another, each local header where its central header says.
  auto at = qsizetype(offset);
  for (quint64 i = 0; i < count; ++i) {
    if (!signatureAt(at, '\x01', '\x02') || !holds(at, 46))
      fail("a central header is not where it should be");
    const quint16 nameLength = readU16(archive, at + 28);
    const quint16 extraLength = readU16(archive, at + 30);
    quint64 local = readU32(archive, at + 42);
    if (local == 0xFFFFFFFF) {
      // The ZIP64 block holds the sizes first when their fields are all ones, then the offset.
      qsizetype value = 0;
      // The block contains only values whose 32-bit field is all ones. With both sizes moved there
      // the offset starts at byte 16 of its data, with one at 8, with none at 0.
      if (readU32(archive, at + 24) == 0xFFFFFFFF) value += 8;
      if (readU32(archive, at + 20) == 0xFFFFFFFF) value += 8;
      local = 0;
      // Each extra block is a 2-byte id, a 2-byte length and its data, so the step is 4 plus that
      // length. Id 0x0001 is the ZIP64 block.
      for (qsizetype block = at + 46 + nameLength;
           holds(block, 4) && block < at + 46 + nameLength + extraLength;
           block += 4 + readU16(archive, block + 2)) {
        if (readU16(archive, block) == 0x0001) local = readU64(block + 4 + value);
      }
    }
    // Both positions are recorded only after this check, so the two lists stay in step and each
    // local offset points at a local header signature.
    if (!signatureAt(qsizetype(local), '\x03', '\x04')) fail("a local header is not where it should be");
    layout.centralHeaders.append(at);
    layout.localHeaders.append(qsizetype(local));
    at += 46 + nameLength + extraLength + readU16(archive, at + 32);
  }
  return layout;
}

// The flags stand at byte 8 of a central header. In the ZIP format bit 0 marks an encrypted entry
// and bit 3 sizes kept in a data descriptor. Data that zipLayout rejects throws here too.
QList<quint16> zipCentralFlags(const QByteArray& archive) {
  QList<quint16> flags;
  for (const qsizetype at : zipLayout(archive).centralHeaders) flags.append(readU16(archive, at + 8));
  return flags;
}

}  // namespace test
