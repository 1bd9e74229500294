/*
 * Runs the open dialog, then reads the chosen files one after another into pairs of bytes and
 * name. An oversized file stays in the list as a pair carrying its refusal, while another read
 * failure ends the whole pick. The second function wraps the first, turning such a failure into a
 * tooltip.
 */
#include "helpers/utils/pick_document_attachment.h"

#include "core/task_attempt.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/url_service.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/files/platform_file_read_exception.h"
#include "helpers/utils/platform_file_bytes.h"

QCoro::Task<QList<PickedFilePair>> pickDocumentAttachments(QWidget* parent, qint64 maxBytes) {
  const QList<std::shared_ptr<PickedFile>> files =
      co_await FileDialogs::shared()->openFiles(parent, QString());
  if (files.isEmpty()) co_return QList<PickedFilePair>();
  co_await awaitAppResumed();
  QList<PickedFilePair> picked;
  for (const std::shared_ptr<PickedFile>& file : files) {
    auto reading = attempt(requirePlatformFileBytes(file, maxBytes));
    Attempt<QByteArray> bytes = co_await std::move(reading);
    if (bytes.failed()) {
      // Rethrowing drops the pairs already read: with files A, B and C where B is unreadable, A's
      // bytes are discarded and C is not tried.
      if (!isPickedFileTooLarge(bytes.error)) std::rethrow_exception(bytes.error);
      picked.append({QByteArray(), file->name(), bytes.error});
      continue;
    }
    picked.append({std::move(*bytes.value), file->name(), {}});
  }
  co_return picked;
}

QCoro::Task<std::optional<QList<PickedFilePair>>> pickDocumentAttachmentsOrReport(QWidget* parent,
                                                                                  qint64 maxBytes) {
  auto picking = attempt(pickDocumentAttachments(parent, maxBytes));
  Attempt<QList<PickedFilePair>> picked = co_await std::move(picking);
  if (picked.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(picked.error,
                                                          QStringLiteral("documents.file_read.failed"));
    // Tells a failure already shown from a cancelled dialog, which gives an empty list.
    co_return std::nullopt;
  }
  co_return std::move(*picked.value);
}
