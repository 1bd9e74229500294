// The product form in the program on a virtual X display, which has no compositing manager: the member
// opens the form from the products list, leaves the name empty and saves. The message shows on screen
// above the form, and the list behind the form stays visible, dimmed (a translucent window is black
// there without a compositor). Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSet>

#include <gtest/gtest.h>

#include "demo_seed/demo_seed.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "support/display_test_support.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

// The screen as the X server shows it, the part under the window.
QImage screenUnder(QWidget* window) {
  const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage();
}

int distinctColours(const QImage& image, const QRect& region) {
  QSet<QRgb> colours;
  for (int y = region.top(); y < region.bottom(); y += 2) {
    for (int x = region.left(); x < region.right(); x += 2) colours.insert(image.pixel(x, y));
  }
  return int(colours.size());
}

QAbstractButton* visibleButton(QWidget* in, const QString& name) {
  for (auto* button : in->findChildren<QAbstractButton*>(name))
    if (button->isVisible()) return button;
  return nullptr;
}

class ProductFormDisplayTest : public test::DemoWindowTest {};

TEST_F(ProductFormDisplayTest, AnEmptyNameShowsItsMessageAboveTheFormOverTheDimmedList) {
  ASSERT_NE(test::openDemoWorkspaceRoute(seed, window, QStringLiteral("/app/ws/products")), nullptr);
  test::processEventsFor(std::chrono::milliseconds(800));
  const QImage before = screenUnder(window);

  // The "+" button, then its "by hand" entry.
  QAbstractButton* fab = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (fab = visibleButton(window, QStringLiteral("admin_create_product_fab"))); }));
  fab->click();
  QAbstractButton* manual = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (manual = visibleButton(window, QStringLiteral("admin_product_fab_manual_button"))); }));
  manual->click();
  AppModalDialog* form = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (form = test::shownDialog(window, QStringLiteral("productFormDialog"))); },
                      std::chrono::seconds(10)));
  test::processEventsFor(std::chrono::milliseconds(600));

  // Save with the name left empty.
  FormPrimaryButton* save = nullptr;
  for (auto* button : form->findChildren<FormPrimaryButton*>())
    if (button->isVisible()) save = button;
  ASSERT_NE(save, nullptr);
  // A form closed by mistake deletes itself: it is read after the wait only through a guard.
  const QPointer<AppModalDialog> formShown(form);
  save->click();
  ASSERT_TRUE(test::waitUntil([] { return AppTooltipNotifier::instance().currentSnackbar() != nullptr; }));
  AppSnackbar* message = AppTooltipNotifier::instance().currentSnackbar();
  test::processEventsFor(std::chrono::milliseconds(400));

  // The message is in the form's window, on top, and the form is still open.
  ASSERT_TRUE(formShown);
  EXPECT_EQ(message->window(), form);
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(message->findChild<QLabel*>(QStringLiteral("appSnackbarText"))->text(),
            tr_(QStringLiteral("admin_product_name_required")));
  const QImage shot = screenUnder(window);
  if (const QString dir = qEnvironmentVariable("ZENMOR_SCREENSHOT_DIR"); !dir.isEmpty())
    shot.save(QDir(dir).filePath(QStringLiteral("product_form_empty_name.png")));
  // Where the message is, the screen shows its red.
  const QPoint messageCentre =
      message->mapTo(form, message->rect().center()) + QPoint(-message->width() / 3, 0);
  const QColor shown = shot.pixelColor(messageCentre);
  EXPECT_GT(shown.red(), 150);
  EXPECT_LT(shown.green(), 100);

  // The barrier's corner, outside the form: the list under it, darker, not black and not flat.
  const QRect corner(0, 0, 200, 200);
  EXPECT_GT(distinctColours(shot, corner), 6);
  const QColor dimmed = shot.pixelColor(100, 100);
  const QColor under = before.pixelColor(100, 100);
  EXPECT_GT(dimmed.value(), 20);
  EXPECT_LT(dimmed.value(), under.value());
  form->reject();
  test::processEventsFor(std::chrono::milliseconds(300));
}

}  // namespace
