/*
 * Binds the documents widgets to the connected workspace. One factory pairs the located repository
 * with a permission check, and the installer registers three callbacks that hand such an access
 * value to the dialog, the bulk step and the attach control. Each callback calls the factory when
 * it runs, so installing them does not yet ask the locator for the repository.
 */
#include "controller/documents_access.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/repositories/documents_repository.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/documents/documents_attach_button.h"
#include "helpers/widgets/documents/documents_dialog_hook.h"
#include "utils/ws_acl_role_bits.h"

DocumentsAccess workspaceDocumentsAccess() {
  return DocumentsAccess{
      .repository = getIt().get<DocumentsRepository>(),
      .canChange =
          [] {
            // Asked anew at each call instead of stored as a bool, so the answer follows the
            // session's state at that moment.
            return WorkspaceSessionService::instance().hasWsPermissionsAnySync(
                WsAclRoleBits::managerOrAbove());
          },
  };
}

namespace {
QCoro::Task<> openWorkspaceDocumentsDialog(QWidget* parent, DocumentsDialogRequest request) {
  DocumentsDialogOptions options;
  options.entityType = request.entityType;
  options.entityId = request.entityId;
  options.productModel = request.productModel;
  options.productArticle = request.productArticle;
  options.productName = request.productName;
  co_await showDocumentsDialog(parent, workspaceDocumentsAccess(), std::move(options));
}
}  // namespace

void installWorkspaceDocumentsDialogs() {
  setDocumentsDialogOpener(&openWorkspaceDocumentsDialog);
  setBulkDocumentsDialogOpener([](QWidget* parent, QString title) {
    return showBulkOperationDocumentsDialog(parent, workspaceDocumentsAccess(), std::move(title));
  });
  setOperationDocumentsAttach([](const OperationDocumentsArgs& args) {
    return operationDocumentsAttach(workspaceDocumentsAccess())(args);
  });
}
