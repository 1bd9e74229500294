/*
 * Reads a picked file by trying its ways of reading in turn, repeating the round after growing
 * waits until one gives bytes. The rounds share a record of the last failure, which decides at the
 * end between an exception and an empty result. A refusal of the file itself leaves through the
 * same calls without another round.
 */
#include "helpers/utils/platform_file_bytes.h"

#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/platform_file_bytes_io.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

constexpr int kReadAttempts = 5;

// A function-local static, built on first use; while it is empty, real timers do the waiting.
std::function<QCoro::Task<>(int)>& waitOverride() {
  static std::function<QCoro::Task<>(int)> wait;
  return wait;
}

QCoro::Task<> timerWait(int milliseconds) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(milliseconds);
  co_await timer;
}

}  // namespace

QByteArray readSecondaryViewBytes(PickedFile& file, qint64 maxBytes) {
  PickedFile::SecondaryView view = file.secondaryView();
  if (view.bytes) {
    if (view.bytes->size() > maxBytes) throw PickedFileTooLargeException(view.bytes->size(), maxBytes);
    return *view.bytes;
  }
  return readChosenLocalFile(view.path, maxBytes);
}

namespace {

QByteArray readChunks(PickedFile& file, qint64 maxBytes) {
  std::unique_ptr<PickedFile::ChunkStream> stream = file.openChunks();
  // A file without a chunked read gives nothing this way.
  if (!stream) return {};
  QByteArray bytes;
  try {
    while (std::optional<QByteArray> chunk = stream->next()) {
      // Compares with the room left: at a limit of 100 with 80 bytes held, a chunk of 20 is
      // appended and one of 21 throws before it is copied.
      if (chunk->size() > maxBytes - bytes.size()) {
        throw PickedFileTooLargeException(bytes.size() + chunk->size(), maxBytes);
      }
      bytes.append(*chunk);
    }
  } catch (...) {
    stream->cancel();
    throw;
  }
  return bytes;
}

// One read way: its bytes, or nothing with the type of its failure remembered. A refusal of the file
// itself (no regular file, too large) is no failure to try again: it ends the read.
template <typename Read>
std::optional<QByteArray> tryWay(Read read, std::optional<QString>& lastFailure) {
  try {
    QByteArray bytes = read();
    // An empty read is not recorded as a failure, and an earlier recorded one stays.
    if (!bytes.isEmpty()) return bytes;
  } catch (const PlatformFileReadException&) {
    // This handler has to come first: a later one would record the refusal as an ordinary failure
    // and let the rounds go on.
    throw;
  } catch (const std::exception& error) {
    lastFailure = failureTypeName(error);
  } catch (...) {
    lastFailure = QStringLiteral("unknown");
  }
  return std::nullopt;
}

}  // namespace

QString failureTypeName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  // The demangled name is allocated with malloc, so it is freed here, after the QString has copied
  // it; freeing null does nothing.
  std::free(demangled);
  return name;
}

QCoro::Task<> waitBeforeReadAttempt(int attempt) {
  const int milliseconds = attempt * 200;
  if (waitOverride()) {
    QCoro::Task<> wait = waitOverride()(milliseconds);
    co_await std::move(wait);
  } else {
    co_await timerWait(milliseconds);
  }
}

void setReadRetryWaitForTesting(std::function<QCoro::Task<>(int)> wait) {
  waitOverride() = std::move(wait);
}

QCoro::Task<std::optional<QByteArray>> readPlatformFileBytes(std::shared_ptr<PickedFile> file,
                                                             qint64 maxBytes) {
  std::optional<QString> lastFailure;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) co_await waitBeforeReadAttempt(attempt);
    if (auto bytes = tryWay([&] { return file->readAll(maxBytes); }, lastFailure)) co_return bytes;
    const QUrl uri = file->uri();
    if (uri.scheme() == QStringLiteral("file")) {
      // Leaves no trace in lastFailure: readFilePathBytes turns exceptions into nothing, so a
      // refusal met here is left for the ways below to raise.
      std::optional<QByteArray> bytes = readFilePathBytes(uri.toLocalFile(), maxBytes);
      if (bytes && !bytes->isEmpty()) co_return bytes;
    }
    if (auto bytes = tryWay([&] { return readSecondaryViewBytes(*file, maxBytes); }, lastFailure)) {
      co_return bytes;
    }
    if (auto bytes = tryWay([&] { return readChunks(*file, maxBytes); }, lastFailure)) co_return bytes;
  }
  // The record outlives its round: one failure in the first attempt makes the call throw even when
  // the later attempts merely gave no bytes.
  if (!lastFailure) co_return std::nullopt;
  throw PlatformFileReadException(QStringLiteral("Failed to read the selected file (%1)").arg(*lastFailure));
}

QCoro::Task<QByteArray> requirePlatformFileBytes(std::shared_ptr<PickedFile> file, qint64 maxBytes) {
  std::optional<QByteArray> bytes = co_await readPlatformFileBytes(std::move(file), maxBytes);
  // An empty local file ends here too, after five rounds and waits of 200 + 400 + 600 + 800 =
  // 2,000 ms.
  if (!bytes || bytes->isEmpty()) {
    throw PlatformFileReadException(QStringLiteral("Failed to read the selected file"));
  }
  co_return *bytes;
}
