// The real program's converter page on a (virtual) display: start-up as the program runs it, a user
// signed in against the fake service with a history of conversions, the page on its route.
// Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "data/grpc_api_client.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"
#include "fake_backend/fake_talvex.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/table/generic_table.h"
#include "main.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "view/apps/tools/talvex_converter_screen.h"

namespace {

class TalvexConverterDisplayTest : public test::ProgramOnFakeTest {
 protected:
  // Overrides the base fixture's locale, so this program runs in Russian, matching the Cyrillic
  // user and file names below.
  QString locale() const override { return QStringLiteral("ru-RU"); }
};

TEST_F(TalvexConverterDisplayTest, TheSignedInProgramShowsTheConverterWithItsHistory) {
  // The account and its conversions are put into the fake before start-up, so the page's first
  // load already finds them. The email and password must match those given to loginUser() below.
  const std::string user = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "secret-pass", .name = "Анна Иванова", .acl = 8});
  auto& store = backend.state().area<test::FakeTalvex>();
  for (const char* name : {"остатки_склад.json", "поставки_март.json", "товары.json"}) {
    store.addConversion(user, name, "[{\"a\": 1}]");
  }
  window->resize(1280, 800);
  window->show();
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  test::runTask(
      AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                                         {QStringLiteral("password"), QStringLiteral("secret-pass")}}));
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/tools/talvex-converter"));
  TalvexConverterScreen* page = nullptr;
  // A revision still at 0 keeps the wait going even when no load is running, so an idle page that
  // has not yet published anything does not pass for a loaded one.
  ASSERT_TRUE(test::waitUntil([&] {
    page = qobject_cast<TalvexConverterScreen*>(NavigationService::navigatorKey().currentPage());
    return page && page->controller()->revision() > 0 && !page->controller()->isLoadingHistory();
  }));
  test::processEventsFor(std::chrono::milliseconds(800));
  // Checked after the pause, so being sent to another route in the meantime would fail here.
  EXPECT_EQ(NavigationService::navigatorKey().currentRoute(), QStringLiteral("/app/tools/talvex-converter"));
  EXPECT_TRUE(page->isVisible());
  ASSERT_NE(page->table(), nullptr);
  EXPECT_TRUE(page->table()->isVisible());
  // The props hold the rows the page handed to the table, and loadedRowCount() tells what the
  // table itself has loaded. Both must match the three conversions stored above.
  EXPECT_EQ(page->table()->props().rows.size(), 3u);
  EXPECT_EQ(page->table()->loadedRowCount(), 3);
  // An unset variable reads as an empty string; the picture is then skipped and the checks above
  // stand alone.
  const QString shots = qEnvironmentVariable("ZENMOR_SCREENSHOT_DIR");
  if (!shots.isEmpty())
    window->grab().toImage().save(QDir(shots).filePath(QStringLiteral("talvex_converter.png")));
}

}  // namespace
