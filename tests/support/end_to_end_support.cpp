#include "end_to_end_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "api/pb/workspaces.pb.h"
#include "core/app_paths.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/form_modal_template.h"
#include "helpers/widgets/generic_table.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/workspace_list_screen.h"
#include "widgets/zenmor_text_field.h"

namespace test {

using namespace std::chrono_literals;

::testing::internal::ParamGenerator<QString> endToEndLanguages() {
  return ::testing::Values(QStringLiteral("ru"), QStringLiteral("en"));
}

std::string languageName(const ::testing::TestParamInfo<QString>& info) {
  return info.param.toStdString();
}

void typeText(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

GenericTable* shownTable(QWidget* page, bool withRows) {
  if (!page) return nullptr;
  for (auto* table : page->findChildren<GenericTable*>())
    if (table->isVisible() && (!withRows || !table->gridRows().empty())) return table;
  return nullptr;
}

int rowWith(const GenericTable* table, QStringView field, const QString& text) {
  if (!table) return -1;
  const std::vector<GenericTableRow>& rows = table->gridRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].value(field).toString() == text) return int(i);
  return -1;
}

bool listed(QWidget* page, QStringView field, const QString& text) {
  return rowWith(shownTable(page), field, text) >= 0;
}

bool showsLabel(QWidget* within, const QString& text) {
  if (!within) return false;
  for (auto* label : within->findChildren<QLabel*>())
    if (label->isVisible() && label->text().contains(text)) return true;
  return false;
}

QStringList administratorRoutes() {
  return {QStringLiteral("/app/tools/talvex-converter"),
          QStringLiteral("/app/contact/member_list"),
          QStringLiteral("/app/contact/org_list"),
          QStringLiteral("/app/admin/unit_list"),
          QStringLiteral("/app/admin/workspace_list"),
          QStringLiteral("/app/admin/tariffs"),
          QStringLiteral("/app/admin/issues"),
          QStringLiteral("/app/admin/broadcasts"),
          QStringLiteral("/app/admin/broadcast-templates")};
}

void EndToEndTest::SetUp() {
  AppPaths::setPreferredLocalesForTesting(
      {language() == QStringLiteral("ru") ? QStringLiteral("ru-RU") : QStringLiteral("en-US")});
  seed = seedDemo(backend);
  window = new QMainWindow();
  window->resize(1280, 800);
  window->show();
  // Only what this run shows counts: the record is process-wide.
  Translator::clearFallenBackKeys();
  runTask(appMain({QStringLiteral("zenmor")}, window));
}

void EndToEndTest::TearDown() {
  if (!_fallenBackChecked) expectNoFallenBackKeys();
  if (AuthService::instance().isSignedIn()) runTask(AuthService::instance().logout());
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  settleServiceCalls();
  delete window;
  window = nullptr;
}

void EndToEndTest::signInAs(const DemoAccount& account, const QString& landing) {
  Navigator& navigator = NavigationService::navigatorKey();
  ASSERT_TRUE(waitUntil(
      [&] {
        QWidget* page = navigator.currentPage();
        auto* email = page ? page->findChild<ZenmorTextField*>(QStringLiteral("emailField")) : nullptr;
        return navigator.currentRoute() == QStringLiteral("/auth/login") && email && email->isVisible();
      },
      15s))
      << navigator.currentRoute().toStdString();
  type(navigator.currentPage(), QStringLiteral("emailField"), QString::fromStdString(account.email));
  type(navigator.currentPage(), QStringLiteral("passwordField"), QString::fromStdString(account.password));
  QTest::keyClick(
      navigator.currentPage()->findChild<ZenmorTextField*>(QStringLiteral("passwordField"))->lineEdit(),
      Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == landing && navigator.currentPage(); }, 15s))
      << navigator.currentRoute().toStdString();
  settle();
}

void EndToEndTest::enterDemoWorkspace() {
  auto* list = qobject_cast<WorkspaceListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(list, nullptr);
  const QString demoWorkspace = QString::fromStdString(seed.workspaceName);
  GenericTable* workspaces = list->table()->table();
  const auto demoRow = [&] {
    const std::vector<GenericTableRow>& rows = workspaces->gridRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].value(u"name").toString() == demoWorkspace) return int(i);
    return -1;
  };
  ASSERT_TRUE(waitUntil([&] { return demoRow() >= 0; }));
  const size_t mark = callMark();
  clickTableCell(workspaces, demoRow(), QStringLiteral("name"));
  ASSERT_TRUE(waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/ws/warehouses"); },
      15s));
  const auto connects = callsSince(mark, rpc::kWorkspaceConnect);
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0].requestAs<zenmor::ConnectWorkspaceRequest>().workspace_id(), seed.workspaceId);
  settle();
}

namespace {
// The shown widget of the name: a screen change rebuilds the shell, and the old widgets linger hidden
// until their deferred deletion.
QWidget* shownChild(QWidget* within, const QString& name) {
  for (auto* each : within->findChildren<QWidget*>(name))
    if (each->isVisible()) return each;
  return nullptr;
}
}  // namespace

QWidget* EndToEndTest::clickNav(const QString& route) {
  auto* item = shownChild(window, QStringLiteral("navItem:") + route);
  EXPECT_NE(item, nullptr) << "the left bar shows no item for " << route.toStdString();
  if (!item) return nullptr;
  click(item);
  Navigator& navigator = NavigationService::navigatorKey();
  const bool opened =
      waitUntil([&] { return navigator.currentRoute() == route && navigator.currentPage(); }, 15s);
  EXPECT_TRUE(opened) << route.toStdString() << " did not open; the route is "
                      << navigator.currentRoute().toStdString();
  if (!opened) return nullptr;
  settle();
  return navigator.currentPage();
}

QWidget* EndToEndTest::shownWidget(const QString& name) const {
  return shownChild(window, name);
}

QStringList EndToEndTest::navRoutes() const {
  QStringList routes;
  auto* bar = shownChild(window, QStringLiteral("leftBar"));
  if (!bar) return routes;
  const QString prefix = QStringLiteral("navItem:");
  QList<QWidget*> items;
  for (auto* each : bar->findChildren<QWidget*>())
    if (each->objectName().startsWith(prefix) && each->isVisible()) items.append(each);
  std::sort(items.begin(), items.end(), [bar](QWidget* a, QWidget* b) {
    return a->mapTo(bar, QPoint(0, 0)).y() < b->mapTo(bar, QPoint(0, 0)).y();
  });
  for (auto* item : items) routes.append(item->objectName().mid(prefix.size()));
  return routes;
}

void EndToEndTest::clickAccountMenu(const QString& key) {
  auto* button = shownChild(window, QStringLiteral("accountButton"));
  ASSERT_NE(button, nullptr);
  click(button);
  QAbstractButton* item = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* each : window->findChildren<QAbstractButton*>(QStringLiteral("account_") + key))
      if (each->isVisible()) item = each;
    return item != nullptr;
  })) << key.toStdString();
  click(item);
}

void EndToEndTest::settle() {
  const auto quiet = [this] {
    for (const FakeCall& call : backend.calls())
      if (!call.endedAt) return false;
    for (auto* spinner : window->findChildren<QWidget*>(QStringLiteral("genericTableSpinner")))
      if (spinner->isVisible()) return false;
    return true;
  };
  EXPECT_TRUE(waitUntil(quiet, 15s)) << "the screen did not settle";
  // The answers' follow-ups run on later turns of the event loop, and the window paints after them.
  // Widgets let go with deleteLater (a closed menu, the previous screen) go as the program's own event
  // loop lets them go; the test's loop alone would keep them, drawn in the photographs.
  processEventsFor(300ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  processEventsFor(100ms);
  EXPECT_TRUE(waitUntil(quiet, 15s)) << "the screen did not settle";
}

AppModalDialog* EndToEndTest::waitForDialog(const QString& name) {
  AppModalDialog* dialog = nullptr;
  const bool shown = waitUntil([&] { return (dialog = shownDialog(window, name)) != nullptr; }, 15s);
  EXPECT_TRUE(shown) << name.toStdString() << " is not shown";
  if (!shown) return nullptr;
  settle();
  // A title is given as text, translated: a key there is shown to the user as it stands.
  for (auto* frame : dialog->findChildren<FormModalTemplate*>()) {
    const std::optional<QString>& title = frame->options().title;
    EXPECT_FALSE(title && Translator::isKey(*title))
        << name.toStdString() << " shows the key " << title->toStdString() << " as its title";
  }
  return dialog;
}

void EndToEndTest::closeDialog(AppModalDialog* dialog) {
  if (!dialog) return;
  QPointer<AppModalDialog> alive(dialog);
  dialog->reject();
  EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
  settle();
}

void EndToEndTest::type(QWidget* within, const QString& fieldName, const QString& text) {
  ASSERT_NE(within, nullptr);
  // A line edit of that name, or the one inside the named field.
  QLineEdit* edit = nullptr;
  for (auto* each : within->findChildren<QWidget*>(fieldName)) {
    if (!each->isVisible()) continue;
    edit = qobject_cast<QLineEdit*>(each);
    if (!edit) edit = each->findChild<QLineEdit*>();
    if (edit) break;
  }
  ASSERT_NE(edit, nullptr) << fieldName.toStdString();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  typeText(edit, text);
}

void EndToEndTest::clickNamed(QWidget* within, const QString& name) {
  ASSERT_NE(within, nullptr);
  QWidget* target = shownChild(within, name);
  ASSERT_NE(target, nullptr) << name.toStdString();
  click(target);
}

QString EndToEndTest::screenName(const QString& route) {
  QString name = route;
  if (name.startsWith(QStringLiteral("/app/"))) name = name.mid(5);
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
  return name;
}

void EndToEndTest::shot(const QString& account, const QString& screen) {
  saveWindowShot(
      window, language() + QLatin1Char('_') + account + QLatin1Char('_') + screen + QStringLiteral(".png"));
  expectTextsFit(account + QLatin1Char('_') + screen);
}

void EndToEndTest::expectTextsFit(const QString& screen) {
  for (const CutText& cut : cutInterfaceTexts(window))
    ADD_FAILURE() << language().toStdString() << " " << screen.toStdString() << ": " << cut.describe();
}

void EndToEndTest::visitEach(const QStringList& routes, const QString& account) {
  for (const QString& route : routes) {
    SCOPED_TRACE(route.toStdString());
    ASSERT_NE(clickNav(route), nullptr);
    shot(account, screenName(route));
  }
}

void EndToEndTest::renameFirstRow(const RenamedRecord& record, const QString& account) {
  SCOPED_TRACE(record.route.toStdString());
  QWidget* page = clickNav(record.route);
  ASSERT_NE(page, nullptr);
  GenericTable* table = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (table = shownTable(page, true)) != nullptr; }));
  clickTableCell(table, 0, record.field);
  AppModalDialog* dialog = waitForDialog(record.dialog);
  ASSERT_NE(dialog, nullptr);
  type(dialog, record.nameField, record.name);
  shot(account, screenName(record.route) + QStringLiteral("_") + record.dialog);
  const size_t mark = callMark();
  clickNamed(dialog, record.saveButton);
  ASSERT_TRUE(backend.waitForCalls(record.path, 1)) << record.path;
  const std::vector<FakeCall> saved = callsSince(mark, record.path);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(record.sentName(saved[0]), record.name);
  settle();
  EXPECT_TRUE(waitUntil([&] { return listed(page, record.field, record.name); }))
      << record.name.toStdString();
  shot(account, screenName(record.route) + QStringLiteral("_saved"));
}

void EndToEndTest::expectNoFallenBackKeys() {
  _fallenBackChecked = true;
  const QStringList fallen = Translator::fallenBackKeys();
  EXPECT_TRUE(fallen.isEmpty()) << "texts shown without a " << language().toStdString()
                                << " translation: " << fallen.join(QStringLiteral(", ")).toStdString();
}

std::vector<FakeCall> EndToEndTest::callsSince(size_t from, const std::string& path) const {
  std::vector<FakeCall> found;
  const std::vector<FakeCall> all = backend.calls();
  for (size_t i = from; i < all.size(); ++i)
    if (all[i].path == path) found.push_back(all[i]);
  return found;
}

}  // namespace test
