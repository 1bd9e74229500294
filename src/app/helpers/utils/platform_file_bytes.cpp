#include "helpers/utils/platform_file_bytes.h"

#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/platform_file_bytes_io.h"

#include <QFile>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

constexpr int kReadAttempts = 5;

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

QByteArray readSecondaryViewBytes(PickedFile& file) {
  PickedFile::SecondaryView view = file.secondaryView();
  if (view.bytes) return *view.bytes;
  QFile disk(view.path);
  if (!disk.open(QIODevice::ReadOnly)) throw FileReadError(disk.errorString().toStdString());
  QByteArray bytes = disk.readAll();
  if (disk.error() != QFileDevice::NoError) throw FileReadError(disk.errorString().toStdString());
  return bytes;
}

namespace {

QByteArray readChunks(PickedFile& file) {
  std::unique_ptr<PickedFile::ChunkStream> stream = file.openChunks();
  // A file without a chunked read gives nothing this way.
  if (!stream) return {};
  QByteArray bytes;
  try {
    while (std::optional<QByteArray> chunk = stream->next()) bytes.append(*chunk);
  } catch (...) {
    stream->cancel();
    throw;
  }
  return bytes;
}

// One read way: its bytes, or nothing with the type of its failure remembered.
template <typename Read>
std::optional<QByteArray> tryWay(Read read, std::optional<QString>& lastFailure) {
  try {
    QByteArray bytes = read();
    if (!bytes.isEmpty()) return bytes;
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

QCoro::Task<std::optional<QByteArray>> readPlatformFileBytes(std::shared_ptr<PickedFile> file) {
  std::optional<QString> lastFailure;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) co_await waitBeforeReadAttempt(attempt);
    if (auto bytes = tryWay([&] { return file->readAll(); }, lastFailure)) co_return bytes;
    const QUrl uri = file->uri();
    if (uri.scheme() == QStringLiteral("file")) {
      std::optional<QByteArray> bytes = readFilePathBytes(uri.toLocalFile());
      if (bytes && !bytes->isEmpty()) co_return bytes;
    }
    if (auto bytes = tryWay([&] { return readSecondaryViewBytes(*file); }, lastFailure)) co_return bytes;
    if (auto bytes = tryWay([&] { return readChunks(*file); }, lastFailure)) co_return bytes;
  }
  if (!lastFailure) co_return std::nullopt;
  throw PlatformFileReadException(QStringLiteral("Failed to read the selected file (%1)").arg(*lastFailure));
}

QCoro::Task<QByteArray> requirePlatformFileBytes(std::shared_ptr<PickedFile> file) {
  std::optional<QByteArray> bytes = co_await readPlatformFileBytes(std::move(file));
  if (!bytes || bytes->isEmpty()) {
    throw PlatformFileReadException(QStringLiteral("Failed to read the selected file"));
  }
  co_return *bytes;
}
