#include "helpers/utils/pick_document_attachment.h"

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
