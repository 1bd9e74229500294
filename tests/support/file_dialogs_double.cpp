/*
 * Answers each dialog at once from fields the test sets, with no window shown.
 */
#include "file_dialogs_double.h"

namespace test {

// The caller shares the installed object, so it can change answers and read requests afterwards.
std::shared_ptr<FileDialogsDouble> FileDialogsDouble::install() {
  auto dialogs = std::make_shared<FileDialogsDouble>();
  FileDialogs::setSharedForTesting(dialogs);
  return dialogs;
}

QCoro::Task<std::optional<QString>> FileDialogsDouble::saveFile(QWidget*, SaveFileRequest request) {
  saveRequests.append(request);
  const std::optional<QString> answer = savePath;  // co_return of a member would move from it
  co_return answer;
}

QCoro::Task<QList<std::shared_ptr<PickedFile>>> FileDialogsDouble::openFiles(QWidget*, QString) {
  const QList<std::shared_ptr<PickedFile>> answer = picked;
  co_return answer;
}

QCoro::Task<std::shared_ptr<PickedFile>> FileDialogsDouble::openFile(QWidget*, OpenFileRequest request) {
  openRequests.append(request);
  // With several files picked only the first is given, and picked is left as it was; null stands
  // for a cancelled dialog.
  const std::shared_ptr<PickedFile> answer = picked.isEmpty() ? nullptr : picked.first();
  co_return answer;
}

}  // namespace test
