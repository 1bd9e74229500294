// A text field's context menu is a window of its own. One that paints no background of its own shows
// whatever lies below where a compositor draws that, and black with its dark texts on it where none
// does (a bare X server): the menus of the list filter and the pickers' search paint their own.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

TEST(TextFieldContextMenuTest, TheMenusOfTheFilterAndSearchFieldsPaintAnOpaqueBackground) {
  test::resetAppearance();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* filter = new GenericTableSearchBox(&window);
  filter->restyle();
  auto* search = new PickerSearchField(QStringLiteral("search"), 16, false, &window);
  column->addWidget(filter);
  column->addWidget(search);
  test::showWindow(&window, QSize(640, 240));

  const struct {
    const char* name;
    QLineEdit* field;
  } cases[] = {{"the list filter", filter->edit}, {"a picker's search", search->edit()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint at = c.field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, c.field->mapToGlobal(at));
    QCoreApplication::sendEvent(c.field, &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      for (auto* each : c.field->findChildren<QMenu*>())
        if (each->isVisible()) menu = each;
      return menu != nullptr;
    }));
    const QImage shot = menu->grab().toImage();
    qsizetype seeThrough = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (qAlpha(shot.pixel(x, y)) < 255) ++seeThrough;
    EXPECT_EQ(seeThrough, 0) << "of " << shot.width() * shot.height() << " pixels";
    // Its texts stand out from that background.
    const QColor background = shot.pixelColor(shot.width() - 3, shot.height() / 2);
    EXPECT_GT(test::contrastRatio(background, menu->palette().color(QPalette::Text)), 4.5);
    const QPointer<QMenu> open(menu);
    menu->close();
    EXPECT_TRUE(test::waitUntil([&] { return !open || !open->isVisible(); }));
  }
}

}  // namespace
