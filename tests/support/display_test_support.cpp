/*
 * Opens routes in the running program and photographs its window for the display tests. Opening
 * reports a failure to the running test and returns null; photographing composes the window, its
 * dialogs and its menus into one picture.
 */
#include "display_test_support.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include "helpers/navigation/navigator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/run_task.h"

namespace test {

QWidget* openRouteOnScreen(const QString& route) {
  Navigator& navigator = NavigationService::navigatorKey();
  navigator.offAllNamed(route);
  // Both conditions are needed, as callers use the page at once and the route's name alone does
  // not give them one.
  const bool opened = waitUntil([&] { return navigator.currentRoute() == route && navigator.currentPage(); },
                                std::chrono::seconds(15));
  EXPECT_TRUE(opened) << route.toStdString() << " did not open; the route is "
                      << navigator.currentRoute().toStdString();
  return opened ? navigator.currentPage() : nullptr;
}

void saveWindowShot(QWidget* window, const QString& name) {
  const QString dir = qEnvironmentVariable("ZENMOR_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QPixmap shot = window->grab();
  QPainter painter(&shot);
  for (auto* dialog : window->findChildren<AppModalDialog*>()) {
    if (!dialog->isVisible()) continue;
    // The difference of the two global positions is the dialog's place inside the window's
    // picture.
    painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), dialog->grab());
  }
  // So are the menus open over it (a text field's context menu), drawn last, above the dialogs.
  for (auto* menu : window->findChildren<QMenu*>()) {
    if (!menu->isVisible()) continue;
    painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), menu->grab());
  }
  // The painter has to let go of the pixmap before it is saved.
  painter.end();
  shot.save(QDir(dir).filePath(name));
}

}  // namespace test
