#include "controller/documents_access.h"

#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/repositories/documents_repository.h"
#include "helpers/services/session/workspace_session_service.h"
#include "utils/ws_acl_role_bits.h"

DocumentsAccess workspaceDocumentsAccess() {
  return DocumentsAccess{
      .repository = getIt().get<DocumentsRepository>(),
      .canChange =
          [] {
            return WorkspaceSessionService::instance().hasWsPermissionsAnySync(
                WsAclRoleBits::managerOrAbove());
          },
  };
}
