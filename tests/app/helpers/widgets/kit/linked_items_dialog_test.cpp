/*
 * Checks the dialogs that list linked items and edit one of them. The list body is driven through
 * its options: the test changes one options struct, passes it to setOptions and looks at which
 * content was built, reading the widgets anew after each change because the old ones are replaced.
 * The form scaffold is checked for its size and for saving by button and by Enter, and the badge
 * by its style and its painted pixels.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/linked_items_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/ui_test_support.h"

namespace {

class LinkedItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
};

TEST_F(LinkedItemsTest, TheListShowsProgressEmptyTextOrItems) {
  LinkedItemsListBodyOptions options;
  options.loading = true;
  options.empty = true;
  options.emptyText = QStringLiteral("No analogs");
  options.canAdd = true;
  options.addLabel = QStringLiteral("Add analog");
  int adds = 0;
  int cancels = 0;
  options.onAdd = [&] { ++adds; };
  options.onCancel = [&] { ++cancels; };
  LinkedItemsListBody body(options);
  test::showWindow(&body, QSize(500, 400));
  EXPECT_NE(body.progress(), nullptr) << "loading wins over empty";
  EXPECT_EQ(body.emptyLabel(), nullptr);

  options.loading = false;
  // Taken before setOptions, which replaces the spinner. The QPointer covers both outcomes: null
  // if it is already deleted, otherwise a widget that must be hidden.
  QPointer<BusySpinner> replaced = body.progress();
  body.setOptions(options);
  // The replaced content goes out of sight at once, whenever its deferred deletion comes.
  EXPECT_TRUE(!replaced || !replaced->isVisible());
  QCoreApplication::processEvents();  // the new content shows on the next turn, as any child added late
  ASSERT_NE(body.emptyLabel(), nullptr);
  EXPECT_EQ(body.emptyLabel()->textStyle().color.alpha(), 160);
  EXPECT_EQ(body.addButton()->width(), 260);
  test::click(body.addButton());
  test::click(body.cancelButton());
  EXPECT_EQ(adds, 1);
  EXPECT_EQ(cancels, 1);

  options.empty = false;
  options.canAdd = false;
  options.itemCount = 3;
  // Called with the indexes 0 to itemCount - 1 to make the rows.
  options.itemBuilder = [](int i) { return new MyText(QStringLiteral("Item %1").arg(i)); };
  body.setOptions(options);
  QCoreApplication::processEvents();
  ASSERT_EQ(body.items().size(), 3);
  EXPECT_EQ(body.addButton(), nullptr) << "without the right to add only cancel stands under the list";
  EXPECT_EQ(body.cancelButton()->width(), 260);
  QCoreApplication::processEvents();
  // The gap between the first two rows: the top of the second minus the bottom edge of the first.
  EXPECT_EQ(body.items()[1]->y() - (body.items()[0]->y() + body.items()[0]->height()), 4);
}

TEST_F(LinkedItemsTest, TheFormSavesOnEnterEvenWhileSaving) {
  int saves = 0;
  auto* name = new QLineEdit;
  LinkedItemFormScaffoldOptions options;
  options.title = QStringLiteral("Analog");
  options.fields = {name};
  options.onSave = [&] { ++saves; };
  options.onCancel = [] {};
  options.minHeight = 320;
  LinkedItemFormScaffold form(options);
  test::showWindow(&form, QSize(1024, 768));
  EXPECT_EQ(form.frame()->currentGeometry().cardWidth, 380);
  EXPECT_EQ(form.frame()->card()->height(), 320);

  form.setSaving(true);
  EXPECT_TRUE(form.saveButton()->spinner()->isSpinning());
  EXPECT_FALSE(form.saveButton()->isEnabled());
  test::click(form.saveButton());
  EXPECT_EQ(saves, 0);
  // Enter goes to the field, which stays usable while the button is disabled. The click before it
  // added nothing, so the single save comes from the key.
  name->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(name, &enter);
  EXPECT_EQ(saves, 1) << "the save action decides what to do while saving";
}

TEST_F(LinkedItemsTest, BadgeTintsItsBoxWithTheColour) {
  const QColor green(0x2E7D32);
  LinkedItemBadge badge(QStringLiteral("active"), green);
  EXPECT_EQ(badge.label()->font().pixelSize(), 10);
  EXPECT_EQ(badge.label()->font().weight(), 500);
  EXPECT_EQ(badge.label()->textStyle().color, green);
  EXPECT_EQ(badge.layout()->contentsMargins(), QMargins(6, 2, 6, 2));
  const QImage image = badge.grab().toImage();
  // x = 1 lies within the left margin of 6, so the pixel shows the background and not the text.
  // The colour has green 125 against red 46, and a tint of it keeps green ahead.
  const QColor centre = image.pixelColor(1, image.height() / 2);
  EXPECT_GT(centre.green(), centre.red()) << "a green tint";
}

}  // namespace
