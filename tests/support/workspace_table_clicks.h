#pragma once

// Clicks on the workspaces table as a user does: a row's action button by its place in the cell.

#include <QString>

class WorkspacesTableBox;

namespace test {

// Clicks the `index`-th action button (from the left) of the row whose name is `name`; false when the
// row is not shown.
bool clickWorkspaceAction(WorkspacesTableBox* table, const QString& name, int index);

}  // namespace test
