#include "helpers/utils/pick_document_attachment.h"

#include "core/task_attempt.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/url_service.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/platform_file_bytes.h"

QCoro::Task<QList<PickedFilePair>> pickDocumentAttachments(QWidget* parent) {
  const QList<std::shared_ptr<PickedFile>> files =
      co_await FileDialogs::shared()->openFiles(parent, QString());
  if (files.isEmpty()) co_return QList<PickedFilePair>();
  co_await awaitAppResumed();
  QList<PickedFilePair> picked;
  for (const std::shared_ptr<PickedFile>& file : files) {
    QByteArray bytes = co_await requirePlatformFileBytes(file);
    picked.append({std::move(bytes), file->name()});
  }
  co_return picked;
}

QCoro::Task<std::optional<QList<PickedFilePair>>> pickDocumentAttachmentsOrReport(QWidget* parent) {
  auto picking = attempt(pickDocumentAttachments(parent));
  Attempt<QList<PickedFilePair>> picked = co_await std::move(picking);
  if (picked.failed()) {
    AppTooltipNotifier::instance().showErrorFromException(picked.error,
                                                          QStringLiteral("documents.file_read.failed"));
    co_return std::nullopt;
  }
  co_return std::move(*picked.value);
}
