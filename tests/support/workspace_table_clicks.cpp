#include "support/workspace_table_clicks.h"

#include <QTableView>
#include <QTest>

#include "helpers/widgets/workspaces_table_box.h"
#include "support/run_task.h"

namespace test {

bool clickWorkspaceAction(WorkspacesTableBox* table, const QString& name, int index) {
  const auto& rows = table->table()->gridRows();
  const auto& columns = table->table()->props().columns;
  int row = -1;
  int column = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (genericTableValueText(rows[i].value(u"name")) == name) row = int(i);
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == u"action") column = int(i);
  if (row < 0 || column < 0) return false;
  QTableView* grid = table->table()->gridView();
  grid->scrollTo(grid->model()->index(row, column));
  processEventsFor(std::chrono::milliseconds(50));
  // The buttons of the workspaces table: 13 px icons padded by 5 px, 4 px apart.
  std::vector<PagedTableAction> buttons(size_t(index + 1));
  for (PagedTableAction& button : buttons) {
    button.iconSize = 13;
    button.padding = 5;
    button.gapAfter = 4;
  }
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  const auto rects = PagedTableBox::actionButtonRects(buttons, PagedTableBox::actionContentRect(cell));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rects[size_t(index)].center());
  processEventsFor(std::chrono::milliseconds(30));
  return true;
}

}  // namespace test
