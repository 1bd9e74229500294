#pragma once

#include "helpers/widgets/documents/documents_dialog.h"

// The documents of the connected workspace as the documents dialog and its attach controls use them:
// the registered documents repository, and changes allowed to owners, assistants and managers.
DocumentsAccess workspaceDocumentsAccess();

// Registers the documents dialog, the bulk operations' documents step and the operations' attach control
// with the screens that open them
// through the documents hook; both read the workspace's access when they open.
void installWorkspaceDocumentsDialogs();
