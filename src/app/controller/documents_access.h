#pragma once

#include "helpers/widgets/documents/documents_dialog.h"

// The documents of the connected workspace as the documents dialog and its attach controls use them:
// the registered documents repository, and changes allowed to owners, assistants and managers.
DocumentsAccess workspaceDocumentsAccess();
