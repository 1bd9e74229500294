// The decrypting ZIP reader's memory at its peak, against the bytes it hands back. Each archive below
// unpacks to just under the read limit (512 MiB) and is opened once; the program prints the peak resident
// memory above what the process held before the call (VmHWM, reset through /proc/self/clear_refs) and
// the unpacked bytes. A reader that holds nothing but its result stays near 1.0; one that grows its
// buffers by copying, or keeps a second copy, goes towards 1.5 to 2.
//
//   zip_crypto_peak_benchmark [scenario ...]
//
// With scenario names only those run, which suits a run under heaptrack (its peak heap figure counts
// what was allocated, touched or not). Scenarios: aes-one, aes-many, aes-unknown-size, zipcrypto-one,
// zipcrypto-descriptor.
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

#include "helpers/utils/zip_crypto.h"
#include "support/archive_fixtures.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;
const QByteArray kPassword = "peak-password";

// A line of /proc/self/status ("VmHWM:") in KiB.
qint64 statusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
  }
  return -1;
}

void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void putU32(QByteArray& data, qsizetype pos, quint32 v) {
  for (int i = 0; i < 4; ++i) data[pos + i] = char((v >> (8 * i)) & 0xFF);
}

// Every central directory header states an uncompressed size of 0, as a writer that does not know it.
QByteArray withoutStatedSizes(QByteArray zip) {
  for (const qsizetype at : test::zipLayout(zip).centralHeaders) putU32(zip, at + 24, 0);
  return zip;
}

// The same for the compressed sizes of both headers: only the data descriptors and the gaps between the
// files tell where a file ends.
QByteArray withoutAnySizes(QByteArray zip) {
  const test::ZipLayout layout = test::zipLayout(zip);
  for (qsizetype i = 0; i < layout.centralHeaders.size(); ++i) {
    putU32(zip, layout.centralHeaders[i] + 20, 0);
    putU32(zip, layout.centralHeaders[i] + 24, 0);
    putU32(zip, layout.localHeaders[i] + 18, 0);
    putU32(zip, layout.localHeaders[i] + 22, 0);
  }
  return zip;
}

struct Scenario {
  const char* name;
  std::function<QByteArray()> archive;
  bool aes;
};

test::ZipFixtureFile zeros(const QString& name, qint64 size, const char* encryption) {
  return {name, {}, encryption, size};
}

}  // namespace

int main(int argc, char** argv) {
  const qint64 total = 500 * kMiB;
  const Scenario scenarios[] = {
      {"aes-one",
       [&] { return test::writeLibarchiveZip({zeros(QStringLiteral("a.bin"), total, "aes256")}, kPassword); },
       true},
      {"aes-many",
       [&] {
         QList<test::ZipFixtureFile> files;
         for (int i = 0; i < 5; ++i)
           files.append(zeros(QStringLiteral("f%1.bin").arg(i), total / 5, "aes256"));
         return test::writeLibarchiveZip(files, kPassword);
       },
       true},
      {"aes-unknown-size",
       [&] {
         return withoutStatedSizes(
             test::writeLibarchiveZip({zeros(QStringLiteral("a.bin"), total, "aes256")}, kPassword));
       },
       true},
      {"zipcrypto-one",
       [&] {
         return test::writeLibarchiveZip({zeros(QStringLiteral("a.bin"), total, "zipcrypt")}, kPassword);
       },
       false},
      {"zipcrypto-descriptor",
       [&] {
         return withoutAnySizes(
             test::writeLibarchiveZip({zeros(QStringLiteral("a.bin"), total, "zipcrypt")}, kPassword));
       },
       false},
  };
  QStringList wanted;
  for (int i = 1; i < argc; ++i) wanted.append(QString::fromLocal8Bit(argv[i]));
  for (const Scenario& s : scenarios) {
    if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(s.name))) continue;
    const QByteArray zip = s.archive();
    qint64 unpacked = 0;
    qint64 peakKiB = 0;
    {
      const qint64 before = statusKiB("VmRSS:");
      resetPeak();
      const std::optional<QList<ZipCryptoEntry>> entries =
          s.aes ? decodeWinZipAesArchive(zip, QString::fromLatin1(kPassword))
                : decodeZipCryptoArchive(zip, QString::fromLatin1(kPassword));
      peakKiB = statusKiB("VmHWM:") - before;
      if (entries) {
        for (const ZipCryptoEntry& e : *entries) unpacked += e.bytes.size();
      }
    }
    std::printf("%-22s archive %6.1f MiB  unpacked %6.1f MiB  peak above the start %6.1f MiB  (%.2f x)\n",
                s.name, double(zip.size()) / kMiB, double(unpacked) / kMiB, double(peakKiB) / 1024,
                unpacked > 0 ? double(peakKiB) * 1024 / double(unpacked) : 0.0);
    std::fflush(stdout);
  }
  return 0;
}
