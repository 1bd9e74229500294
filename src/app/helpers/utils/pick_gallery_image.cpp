#include "helpers/utils/pick_gallery_image.h"

#include "core/clock.h"
#include "helpers/services/url_service.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/image_to_pdf.h"
#include "helpers/utils/platform_file_bytes.h"

namespace {

constexpr int kAvatarMaxSide = 1024;
constexpr int kPickAttempts = 5;

// "photo.png" gives "photo.jpg", ".hidden" gives ".hidden.jpg", "scan" gives "scan.jpg".
QString withJpgExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".jpg");
}

// The image picker's file: its bytes in memory, else its path; up to 5 attempts with the same waits as
// any picked file.
QCoro::Task<QByteArray> readXFileWithRetry(std::shared_ptr<PickedFile> file) {
  std::optional<QString> lastFailure;
  for (int attempt = 0; attempt < kPickAttempts; ++attempt) {
    if (attempt > 0) co_await waitBeforeReadAttempt(attempt);
    QByteArray bytes;
    try {
      bytes = readSecondaryViewBytes(*file, kPickedFileMaxBytes);
    } catch (const PlatformFileReadException&) {
      throw;  // refused as it is (no regular file, too large): no attempt can change that
    } catch (const std::exception& error) {
      lastFailure = failureTypeName(error);
    } catch (...) {
      lastFailure = QStringLiteral("unknown");
    }
    if (!bytes.isEmpty()) co_return bytes;
  }
  throw PlatformFileReadException(QStringLiteral("Failed to read the selected file (%1)")
                                      .arg(lastFailure.value_or(QStringLiteral("empty"))));
}

QCoro::Task<std::optional<PickedFilePair>> pickFromImagePicker(QWidget* parent) {
  std::shared_ptr<PickedFile> file = co_await FileDialogs::shared()->pickImage(parent);
  if (!file) co_return std::nullopt;
  co_await awaitAppResumed();
  QByteArray bytes = co_await readXFileWithRetry(file);
  if (bytes.isEmpty()) throw PlatformFileReadException(QStringLiteral("Failed to read the selected file"));
  QString name = file->name();
  if (file->uri().path().section(u'/', -1).trimmed().isEmpty()) {
    name = QStringLiteral("avatar_%1.jpg").arg(Clock::nowMsecsSinceEpoch());
  }
  co_return PickedFilePair{std::move(bytes), name, {}};
}

// The image picker; when it fails other than in reading, the open dialog for one file.
QCoro::Task<std::optional<PickedFilePair>> pickRaw(QWidget* parent) {
  std::optional<PickedFilePair> picked;
  bool fallBack = false;
  try {
    picked = co_await pickFromImagePicker(parent);
  } catch (const PlatformFileReadException&) {
    throw;
  } catch (...) {
    fallBack = true;
  }
  if (!fallBack) co_return picked;
  const OpenFileRequest request{};
  auto open = FileDialogs::shared()->openFile(parent, request);
  std::shared_ptr<PickedFile> file = co_await std::move(open);
  if (!file) co_return std::nullopt;
  co_await awaitAppResumed();
  QByteArray bytes = co_await requirePlatformFileBytes(file, kPickedFileMaxBytes);
  co_return PickedFilePair{std::move(bytes), file->name(), {}};
}

}  // namespace

QCoro::Task<std::optional<PickedFilePair>> pickGalleryImageBytes(QWidget* parent) {
  std::optional<PickedFilePair> raw = co_await pickRaw(parent);
  if (!raw) co_return std::nullopt;
  // Decoded as every outside picture is: on the pictures' pool, within their bounds.
  const QString name = withJpgExtension(raw->filename);
  auto normalize = normalizeImageBytesForPdfInBackground(std::move(raw->bytes), kAvatarMaxSide);
  QByteArray jpeg = co_await std::move(normalize);
  co_return PickedFilePair{std::move(jpeg), name, {}};
}
