/*
 * Finds a row of the workspaces table by its displayed name and clicks one of its action buttons
 * by position.
 */
#include "support/workspace_table_clicks.h"

#include "helpers/widgets/workspaces/workspaces_table_box.h"
#include "support/run_task.h"
#include "support/table_clicks.h"

namespace test {

bool clickWorkspaceAction(WorkspacesTableBox* table, const QString& name, int index) {
  const auto& rows = table->table()->gridRows();
  int row = -1;
  // With duplicate names the last row wins, as the loop does not stop at a match.
  for (size_t i = 0; i < rows.size(); ++i)
    if (genericTableValueText(rows[i].value(u"name")) == name) row = int(i);
  if (row < 0) return false;
  // The buttons of the workspaces table: 13 px icons padded by 5 px, 4 px apart.
  std::vector<PagedTableAction> buttons(size_t(index + 1));
  // Describes the buttons up to and including the clicked one; `index` must not be negative.
  for (PagedTableAction& button : buttons) {
    button.iconSize = 13;
    button.padding = 5;
    button.gapAfter = 4;
  }
  clickTableAction(table->table(), row, index, buttons);
  processEventsFor(std::chrono::milliseconds(30));
  return true;
}

}  // namespace test
