// The decrypting ZIP reader against the bare cryptography: an AES-256 archive holding one 64 MiB
// entry of incompressible bytes is opened (key derivation, HMAC-SHA1, WinZip's counter mode, inflate,
// CRC-32), and OpenSSL's HMAC-SHA1 plus AES-256-CTR run over the same number of bytes. The reader
// should reach at least half the bare rate.
//
//   zip_crypto_benchmark [--benchmark_filter=...]
//
// After the runs the program prints "reader/openssl ratio", the reader's rate over the bare rate. The
// bare run writes into one buffer made once; a reader must hand back new bytes every time, so the
// bare run is also timed writing into a new buffer each time ("fresh output", advised to huge pages as
// the reader's result is), which costs the same page faults and zeroing as the reader's result. Rates
// and ratios are of CPU time.
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <vector>

#include "helpers/utils/large_buffer.h"
#include "helpers/utils/zip_crypto.h"
#include "support/archive_fixtures.h"

namespace {

constexpr qsizetype kEntryBytes = qsizetype(64) * 1024 * 1024;

const QByteArray& payload() {
  static const QByteArray bytes = [] {
    QByteArray b(kEntryBytes, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
    return b;
  }();
  return bytes;
}

const QByteArray& archive() {
  static const QByteArray zip =
      test::writeLibarchiveZip({{QStringLiteral("noise.bin"), payload(), "aes256"}}, "benchmark-password");
  return zip;
}

double readerSeconds = 0;
double opensslSeconds = 0;
double opensslFreshSeconds = 0;

void ReaderDecryptInflate64MiB(benchmark::State& state) {
  const QByteArray& zip = archive();
  for (auto _ : state) {
    auto entries = decodeWinZipAesArchive(zip, QStringLiteral("benchmark-password"));
    if (!entries || entries->first().bytes.size() != kEntryBytes) state.SkipWithError("archive did not open");
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(state.iterations() * kEntryBytes);
}
BENCHMARK(ReaderDecryptInflate64MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// HMAC-SHA1 and AES-256-CTR over the payload into `out`.
void hmacAndCtr(const QByteArray& data, unsigned char* out) {
  const unsigned char key[32] = {1, 2, 3};
  const unsigned char iv[16] = {0};
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLength = 0;
  HMAC(EVP_sha1(), key, 32, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
       mac, &macLength);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_DecryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key, iv);
  int n = 0;
  EVP_DecryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
  EVP_CIPHER_CTX_free(ctx);
  benchmark::DoNotOptimize(mac);
}

void OpenSslHmacSha1AndAes256Ctr64MiB(benchmark::State& state) {
  const QByteArray& data = payload();
  std::vector<unsigned char> out(size_t(data.size()));
  for (auto _ : state) {
    hmacAndCtr(data, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kEntryBytes);
}
BENCHMARK(OpenSslHmacSha1AndAes256Ctr64MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void OpenSslHmacSha1AndAes256Ctr64MiBFreshOutput(benchmark::State& state) {
  const QByteArray& data = payload();
  for (auto _ : state) {
    QByteArray out(data.size(), Qt::Uninitialized);
    adviseLargeBuffer(out.data(), out.size());  // as the reader does for its result
    hmacAndCtr(data, reinterpret_cast<unsigned char*>(out.data()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kEntryBytes);
}
BENCHMARK(OpenSslHmacSha1AndAes256Ctr64MiBFreshOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Records each benchmark's mean time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // CPU time per iteration (milliseconds): on a shared machine the wall clock also counts waiting.
      const double seconds = run.GetAdjustedCPUTime() / 1000.0;
      if (run.benchmark_name().rfind("ReaderDecryptInflate", 0) == 0) readerSeconds = seconds;
      if (run.benchmark_name().rfind("OpenSslHmac", 0) == 0) {
        (run.benchmark_name().find("FreshOutput") != std::string::npos ? opensslFreshSeconds
                                                                       : opensslSeconds) = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (readerSeconds > 0 && opensslSeconds > 0) {
    std::printf("reader/openssl ratio: %.2f (reader %.0f MB/s, openssl %.0f MB/s)\n",
                opensslSeconds / readerSeconds, kEntryBytes / readerSeconds / 1e6,
                kEntryBytes / opensslSeconds / 1e6);
  }
  if (readerSeconds > 0 && opensslFreshSeconds > 0) {
    std::printf("reader/openssl ratio, fresh output: %.2f (openssl %.0f MB/s)\n",
                opensslFreshSeconds / readerSeconds, kEntryBytes / opensslFreshSeconds / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
