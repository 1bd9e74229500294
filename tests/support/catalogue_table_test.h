#pragma once

// The catalogue tables shown in a window against the fake service: clicks on cells and buttons, and
// the rows and counter as the user sees them.

#include <QHeaderView>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>
#include <cstdlib>

#include "helpers/widgets/table/paged_table_box.h"
#include "support/catalogue_controller_test.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"

namespace test {

class CatalogueTableTest : public CatalogueControllerTest {
 protected:
  void SetUp() override {
    CatalogueControllerTest::SetUp();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    window.reset();
    CatalogueControllerTest::TearDown();
  }

  // Shows the box and waits for its first page, then lets the window settle.
  void show(PagedTableBox* shown) {
    box = shown;
    QSignalSpy pages(box, &PagedTableBox::pageShown);
    window->layout()->addWidget(box);
    showWindow(window.get(), {1400, 700});
    ASSERT_TRUE(waitUntil([&] { return pages.count() > 0; }));
    processEventsFor(std::chrono::milliseconds(100));
  }
  QTableView* grid() const { return box->table()->gridView(); }
  QString cellText(int row, const QString& field) const {
    return genericTableValueText(box->table()->gridRows().at(std::size_t(row)).value(field));
  }
  void clickCell(int row, const QString& field) { clickTableCell(box->table(), row, field); }
  // Clicks the n-th button (from 0) of a row's action cell.
  void clickButton(int row, int n) {
    clickTableAction(box->table(), row, n, std::vector<PagedTableAction>(std::size_t(n + 1)));
  }

  // The rows in view whose action cell shows its buttons, read from what the window shows.
  int visibleRowsWithButtons(int* visible) {
    const QImage shown = window->windowHandle()->screen()->grabWindow(window->winId()).toImage();
    const int column = [&] {
      const auto& columns = box->table()->props().columns;
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field == u"action") return int(i);
      return -1;
    }();
    int withButtons = 0;
    *visible = 0;
    for (int row = 0; row < box->table()->loadedRowCount(); ++row) {
      QRect cell = grid()->visualRect(grid()->model()->index(row, column));
      cell = cell.intersected(grid()->viewport()->rect());
      if (cell.height() < 20) continue;
      ++*visible;
      const QRect at(grid()->viewport()->mapTo(window.get(), cell.topLeft()), cell.size());
      bool coloured = false;
      for (int y = at.top(); y <= at.bottom() && !coloured; y += 2)
        for (int x = at.left(); x <= at.right() && !coloured; x += 2) {
          const QColor c = shown.pixelColor(x, y);
          coloured = std::abs(c.red() - c.blue()) > 60 || std::abs(c.green() - c.blue()) > 60;
        }
      if (coloured) ++withButtons;
    }
    return withButtons;
  }

  std::unique_ptr<QWidget> window;
  PagedTableBox* box = nullptr;
};

}  // namespace test
