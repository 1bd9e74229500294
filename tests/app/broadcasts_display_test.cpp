// The broadcasts screens on a real (virtual) display: the program started against the fake service with
// the demo data, the demo's root signed in, then "/app/admin/broadcasts" with every status
// shown and the create dialog with a select menu open, and "/app/admin/broadcast-templates".
// Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/inbox/broadcast_templates_table_box.h"
#include "helpers/widgets/inbox/broadcasts_table_box.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_broadcast_list_screen.h"
#include "view/apps/admin/admin_broadcast_template_list_screen.h"
#include "view/apps/admin/admin_list_screen_frame.h"

namespace {

using namespace std::chrono_literals;

class BroadcastsDisplayTest : public test::ProgramOnFakeTest {
 protected:
  BroadcastsDisplayTest() : ProgramOnFakeTest({.demo = true}) {}
};

TEST_F(BroadcastsDisplayTest, RootSeesTheBroadcastsTheCreateDialogAndTheTemplates) {
  // The broadcasts, every status ticked.
  auto* screen = qobject_cast<AdminBroadcastListScreen*>(
      openDemoRouteAs(seed.root, QStringLiteral("/app/admin/broadcasts")));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading; }));
  for (const char* status : {"sent", "canceled"}) {
    test::click(screen->chip(QString::fromLatin1(status)));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->anyFlagSet(); }));
  }
  // The demo's own four, and whatever else the demo sent.
  const auto shown = [&] { return screen->table()->table()->gridRows().size(); };
  ASSERT_TRUE(
      test::waitUntil([&] { return shown() >= 4 && shown() == size_t(screen->controller()->total); }));
  EXPECT_NE(screen->deleteButton(), nullptr);
  EXPECT_EQ(screen->table()->counterText(), QStringLiteral("%1 / %1").arg(shown()));
  test::runUntilIdle(400ms);
  test::saveWindowShot(window, QStringLiteral("broadcasts_list.png"));

  // The create dialog with the audience menu open.
  test::click(screen->createButton());
  AppModalDialog* create = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    create = window->findChild<AppModalDialog*>(QStringLiteral("broadcastCreateDialog"));
    return create && create->isVisible();
  }));
  auto* audience = create->findChild<BroadcastSelectFieldBase*>(QStringLiteral("broadcastTargetPicker"));
  ASSERT_NE(audience, nullptr);
  test::runUntilIdle(200ms);
  test::click(audience->box());
  ASSERT_TRUE(audience->isMenuOpen());
  test::runUntilIdle(300ms);
  test::saveWindowShot(window, QStringLiteral("broadcasts_create_dialog.png"));
  audience->closeMenu();
  create->reject();
  test::runUntilIdle(100ms);

  // The templates.
  auto* templates = qobject_cast<AdminBroadcastTemplateListScreen*>(
      test::openRouteOnScreen(QStringLiteral("/app/admin/broadcast-templates")));
  ASSERT_NE(templates, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return templates->table()->table()->gridRows().size() >= 3; }));
  test::runUntilIdle(400ms);
  test::saveWindowShot(window, QStringLiteral("broadcast_templates_list.png"));
}

}  // namespace
