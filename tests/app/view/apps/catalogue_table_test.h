#pragma once

// The catalogue tables shown in a window against the fake service: clicks on cells and buttons, and
// the rows and counter as the user sees them.

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

#include "app/controller/apps/catalogue_controller_test.h"
#include "helpers/widgets/paged_table_box.h"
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

  // Shows the box and waits for its first page.
  void show(PagedTableBox* shown) {
    box = shown;
    window->layout()->addWidget(box);
    showWindow(window.get(), {1400, 700});
    ASSERT_TRUE(waitUntil([&] { return box->table()->loadedRowCount() > 0 || backend.callCount() > 0; }));
    processEventsFor(std::chrono::milliseconds(100));
  }
  QTableView* grid() const { return box->table()->gridView(); }
  int fieldColumn(const QString& field) const {
    const auto& columns = box->table()->props().columns;
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].field == field) return int(i);
    return -1;
  }
  QString cellText(int row, const QString& field) const {
    return genericTableValueText(box->table()->gridRows().at(std::size_t(row)).value(field));
  }
  void clickCell(int row, const QString& field, QPoint offset = QPoint(-1, -1)) {
    const QModelIndex index = grid()->model()->index(row, fieldColumn(field));
    grid()->scrollTo(index);
    const QRect rect = grid()->visualRect(index);
    const QPoint at = offset.x() < 0 ? rect.center() : rect.topLeft() + offset;
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Clicks the n-th button (from 0) of a row's action cell.
  void clickButton(int row, int n) {
    const QModelIndex index = grid()->model()->index(row, fieldColumn(QStringLiteral("action")));
    grid()->scrollTo(index);
    const QRect cell = grid()->visualRect(index);
    const std::vector<PagedTableAction> buttons(std::size_t(n + 1));
    const auto rects = PagedTableBox::actionButtonRects(buttons, QRect(QPoint(4, 0), cell.size()));
    clickCell(row, QStringLiteral("action"), rects.at(std::size_t(n)).center());
  }

  std::unique_ptr<QWidget> window;
  PagedTableBox* box = nullptr;
};

}  // namespace test
