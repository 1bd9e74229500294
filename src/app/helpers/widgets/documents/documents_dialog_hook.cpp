/*
 * Keeps three replaceable callbacks in function-local statics reached by reference, so a setter
 * changes what later calls use. The two open functions are coroutines that run the stored callback
 * and finish after its task does. An empty callback makes them return early, since calling it
 * would throw std::bad_function_call.
 */
#include "helpers/widgets/documents/documents_dialog_hook.h"

namespace {

// Built on first call, so registering works even during static initialisation.
DocumentsDialogOpener& opener() {
  static DocumentsDialogOpener value;
  return value;
}

BulkDocumentsDialogOpener& bulkOpener() {
  static BulkDocumentsDialogOpener value;
  return value;
}

OperationDocumentsAttach& attach() {
  static OperationDocumentsAttach value;
  return value;
}

}  // namespace

void setDocumentsDialogOpener(DocumentsDialogOpener value) {
  opener() = std::move(value);
}

const DocumentsDialogOpener& documentsDialogOpener() {
  return opener();
}

QCoro::Task<> openDocumentsDialog(QWidget* parent, DocumentsDialogRequest request) {
  const DocumentsDialogOpener open = opener();  // a copy: it lives while its dialog runs
  if (!open) co_return;
  auto shown = open(parent, std::move(request));
  co_await std::move(shown);
}

void setBulkDocumentsDialogOpener(BulkDocumentsDialogOpener value) {
  bulkOpener() = std::move(value);
}

QCoro::Task<std::optional<QStringList>> openBulkDocumentsDialog(QWidget* parent, QString title) {
  const BulkDocumentsDialogOpener open = bulkOpener();  // a copy: it lives while its dialog runs
  // An empty list, not nullopt, which callers would take as the user leaving.
  if (!open) co_return QStringList();
  auto shown = open(parent, std::move(title));
  const std::optional<QStringList> ids = co_await std::move(shown);
  co_return ids;
}

void setOperationDocumentsAttach(OperationDocumentsAttach value) {
  attach() = std::move(value);
}

const OperationDocumentsAttach& operationDocumentsAttach() {
  return attach();
}
