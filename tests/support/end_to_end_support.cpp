/*
 * Drives the running program as a user would, by clicks and keys, against the fake backend, and
 * checks what it shows in Russian and in English. A test signs in first, which sets the account
 * name used in the photographs' names, and then moves on through the workspace list or the left
 * bar. Arriving at a screen waits until it has settled and, on the first visit, runs
 * checkLanguageSwitch, which switches the language there and back and examines texts and popups.
 * Texts exchanged with the backend are collected along the way, so that data is not mistaken for
 * an untranslated text. The marks of checked screens and popups are kept by the fixture, so each
 * test begins with none.
 */
#include "end_to_end_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <algorithm>

#include "api/pb/workspaces.pb.h"
#include "core/app_paths.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/text_fit.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/workspace_list_screen.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/zenmor_text_field.h"

namespace test {

using namespace std::chrono_literals;

::testing::internal::ParamGenerator<QString> endToEndLanguages() {
  // The values GetParam() gives: each end-to-end test runs once per language, and the constructor
  // picks the program's locale from it.
  return ::testing::Values(QStringLiteral("ru"), QStringLiteral("en"));
}

// Becomes the suffix of the test's name, so the value has to stay within the letters, digits and
// underscores GoogleTest accepts there.
std::string languageName(const ::testing::TestParamInfo<QString>& info) {
  return info.param.toStdString();
}

// Sends the characters as key events that carry the text itself and no key code, so any script can
// be typed whatever the keyboard layout. Text already in the widget is not cleared;
// EndToEndTest::type does that first.
void typeText(QWidget* widget, const QString& text) {
  widget->setFocus();
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

// The first visible table of the page, or null when there is none or no page. With withRows, a
// visible table that is still empty is passed over, so the function can be polled until the rows
// have arrived.
GenericTable* shownTable(QWidget* page, bool withRows) {
  if (!page) return nullptr;
  for (auto* table : page->findChildren<GenericTable*>())
    if (table->isVisible() && (!withRows || !table->gridRows().empty())) return table;
  return nullptr;
}

// The index of the first row whose field equals the text exactly, or -1. A null table also gives
// -1, which lets listed() pass on whatever shownTable() returned.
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

// A part of a label's text is enough for a match, and hidden labels do not count.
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

EndToEndTest::EndToEndTest()
    : ProgramOnFakeTest(
          {.locale = GetParam() == QStringLiteral("ru") ? QStringLiteral("ru-RU") : QStringLiteral("en-US"),
           .demo = true}) {}

// A fatal failure in the base fixture returns from the base's SetUp only, so it is asked for here
// before going on. The record of missing translations is cleared before the program starts, so
// that texts of the very first screen are counted too.
void EndToEndTest::SetUp() {
  ProgramOnFakeTest::SetUp();
  if (HasFatalFailure()) return;
  // Only what this run shows counts: the record is process-wide.
  Translator::clearFallenBackKeys();
  startProgram();
}

// Missing translations are checked here unless the test has done so itself. The program is then
// signed out and sent back to its start route, both ahead of the base fixture's own teardown.
void EndToEndTest::TearDown() {
  if (!_fallenBackChecked) expectNoFallenBackKeys();
  if (AuthService::instance().isSignedIn()) runTask(AuthService::instance().logout());
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  ProgramOnFakeTest::TearDown();
}

// Signs in through the login form and waits for the landing route. Call it before the other steps:
// it stores the account's name, which clickNav and enterDemoWorkspace pass on to their checks.
void EndToEndTest::signInAs(const DemoAccount& account, const QString& landing) {
  Navigator& navigator = NavigationService::navigatorKey();
  // The route alone is not enough: the fields are typed into right after this, so the wait also
  // asks for a visible e-mail field.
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
  _account = QString::fromStdString(account.email).section(QLatin1Char('@'), 0, 0);
  checkLanguageSwitch(_account, screenName(landing));
}

// Expects the workspace list to be the current page. It opens the demo workspace by clicking its
// row, and checks that this sent exactly one connect request, for the right workspace.
void EndToEndTest::enterDemoWorkspace() {
  auto* list = qobject_cast<WorkspaceListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(list, nullptr);
  const QString demoWorkspace = QString::fromStdString(seed.workspaceName);
  GenericTable* workspaces = list->table()->table();
  // Looked up again at each use, because the rows arrive from the backend and the position found
  // earlier need not hold.
  const auto demoRow = [&] {
    const std::vector<GenericTableRow>& rows = workspaces->gridRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].value(u"name").toString() == demoWorkspace) return int(i);
    return -1;
  };
  ASSERT_TRUE(waitUntil([&] { return demoRow() >= 0; }));
  // Taken before the click, so that connect calls from earlier in the test are not counted.
  const size_t mark = callMark();
  clickTableCell(workspaces, demoRow(), QStringLiteral("name"));
  ASSERT_TRUE(waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/ws/warehouses"); },
      15s));
  const auto connects = callsSince(mark, rpc::kWorkspaceConnect);
  // Fatal, because the next line reads the first element.
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0].requestAs<zenmor::ConnectWorkspaceRequest>().workspace_id(), seed.workspaceId);
  settle();
  checkLanguageSwitch(_account, screenName(QStringLiteral("/app/ws/warehouses")));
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

// Opens a screen from the left bar and returns its page, or null after reporting a failure. The
// checks are EXPECT ones with explicit returns, since the ASSERT macros cannot be used in a
// function that returns a value. The page is asked for again at the end, after the language check,
// and not kept from the wait.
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
  checkLanguageSwitch(_account, screenName(route));
  return navigator.currentPage();
}

QWidget* EndToEndTest::shownWidget(const QString& name) const {
  return shownChild(window, name);
}

// The routes the left bar offers, from top to bottom, taken from the object names:
// "navItem:/app/ws/warehouses" gives "/app/ws/warehouses". Without a visible bar the list is
// empty.
QStringList EndToEndTest::navRoutes() const {
  QStringList routes;
  auto* bar = shownChild(window, QStringLiteral("leftBar"));
  if (!bar) return routes;
  const QString prefix = QStringLiteral("navItem:");
  QList<QWidget*> items;
  for (auto* each : bar->findChildren<QWidget*>())
    if (each->objectName().startsWith(prefix) && each->isVisible()) items.append(each);
  // findChildren follows the object tree and not the layout, so the items are ordered by their
  // height. Mapping them to the bar makes items under different parents comparable.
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
    // Polled until an item of that name is visible, as the menu opens after the click and hidden
    // items may exist.
    for (auto* each : window->findChildren<QAbstractButton*>(QStringLiteral("account_") + key))
      if (each->isVisible()) item = each;
    return item != nullptr;
  })) << key.toStdString();
  click(item);
}

void EndToEndTest::settle() {
  // Quiet means that no recorded call is still unanswered and no table shows its spinner.
  const auto quiet = [this] {
    for (const FakeCall& call : backend.calls())
      if (!call.endedAt) return false;
    for (auto* spinner : window->findChildren<QWidget*>(QStringLiteral("genericTableSpinner")))
      if (spinner->isVisible()) return false;
    return true;
  };
  EXPECT_TRUE(waitUntil(quiet, 15s)) << "the screen did not settle";
  // The answers' follow-ups run on later turns of the event loop, and the window paints after them: the
  // loop runs until it has nothing more to do. Widgets let go with deleteLater (a closed menu, the previous
  // screen) go as the program's own event loop lets them go; the test's loop alone would keep them, drawn
  // in the photographs.
  runUntilIdle(300ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  runUntilIdle(100ms);
  // The answers' follow-ups may have sent new requests in the meantime, so quiet is asked for a
  // second time.
  EXPECT_TRUE(waitUntil(quiet, 15s)) << "the screen did not settle";
}

// Returns the dialog once it is shown and its data has loaded, or null after reporting a failure.
// Callers have to check for null before using it.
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
  // A dialog may be deleted once it closes. The guarded pointer turns null then, so the wait does
  // not touch a deleted object.
  QPointer<AppModalDialog> alive(dialog);
  dialog->reject();
  EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
  settle();
}

// Replaces the text of a named field. Hidden widgets of the same name are skipped, and the name
// may belong to the line edit itself or to a widget around it.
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
  // Deletes the selected text before typing, so an empty text leaves the field empty.
  QTest::keyClick(edit, Qt::Key_Delete);
  typeText(edit, text);
}

void EndToEndTest::clickNamed(QWidget* within, const QString& name) {
  ASSERT_NE(within, nullptr);
  QWidget* target = shownChild(within, name);
  ASSERT_NE(target, nullptr) << name.toStdString();
  click(target);
}

// Turns a route into a name fit for a file: "/app/tools/talvex-converter" becomes
// "tools_talvex_converter". The first five characters, "/app/", are dropped only when the route
// starts with them. The same name marks the screen as checked in checkLanguageSwitch.
QString EndToEndTest::screenName(const QString& route) {
  QString name = route;
  if (name.startsWith(QStringLiteral("/app/"))) name = name.mid(5);
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
  return name;
}

// Photographs the screen and checks that its texts fit. The check also runs when no screenshot
// directory is set, since only the saving depends on it.
void EndToEndTest::shot(const QString& account, const QString& screen) {
  // An answer that came during the last turns may have left layouts asked for and not yet run: the
  // photograph and the fit check are of the screen once they have.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  saveWindowShot(
      window, language() + QLatin1Char('_') + account + QLatin1Char('_') + screen + QStringLiteral(".png"));
  expectTextsFit(account + QLatin1Char('_') + screen);
}

void EndToEndTest::expectTextsFit(const QString& screen) {
  // Each cut text is a failure of its own and none of them ends the test, so one run lists them
  // all.
  for (const CutText& cut : cutInterfaceTexts(window))
    ADD_FAILURE() << language().toStdString() << " " << screen.toStdString() << ": " << cut.describe();
}

// Stops at the first route that does not open; the trace names it in the failure.
void EndToEndTest::visitEach(const QStringList& routes, const QString& account) {
  for (const QString& route : routes) {
    SCOPED_TRACE(route.toStdString());
    ASSERT_NE(clickNav(route), nullptr);
    shot(account, screenName(route));
  }
}

// Goes through one edit from end to end: opens the first row of the route's table, types a new
// name, saves, and checks both the request sent and the name shown in the table afterwards. The
// record says which route, field, dialog and call are meant, so the same steps serve different
// kinds of records.
void EndToEndTest::renameFirstRow(const RenamedRecord& record, const QString& account) {
  SCOPED_TRACE(record.route.toStdString());
  QWidget* page = clickNav(record.route);
  ASSERT_NE(page, nullptr);
  GenericTable* table = nullptr;
  // A table that is visible but still empty has no row to click, so rows are waited for.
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
  // What the backend received is checked apart from what the table shows later, so a failure tells
  // which of the two went wrong.
  EXPECT_EQ(record.sentName(saved[0]), record.name);
  settle();
  EXPECT_TRUE(waitUntil([&] { return listed(page, record.field, record.name); }))
      << record.name.toStdString();
  shot(account, screenName(record.route) + QStringLiteral("_saved"));
}

void EndToEndTest::expectNoFallenBackKeys() {
  // Set before the check, so that TearDown does not report the same keys again.
  _fallenBackChecked = true;
  const QStringList fallen = Translator::fallenBackKeys();
  EXPECT_TRUE(fallen.isEmpty()) << "texts shown without a " << language().toStdString()
                                << " translation: " << fallen.join(QStringLiteral(", ")).toStdString();
}

namespace {

// Matches runs of characters from U+0400 to U+04FF. Hyphens, digits and quotes end a word:
// "Метиз-Про" is found as "Метиз" and "Про". Service data and shown texts are split by the same
// rule, which is what lets their words be compared.
const QRegularExpression& cyrillicWord() {
  static const QRegularExpression word(QStringLiteral("[\\x{0400}-\\x{04FF}]+"));
  return word;
}

QStringList cyrillicWords(const QString& text) {
  QStringList words;
  for (auto found = cyrillicWord().globalMatch(text); found.hasNext();) words << found.next().captured();
  return words;
}

// Every text of a message, those of its nested messages (and map entries) included.
void collectMessageTexts(const google::protobuf::Message& message, QSet<QString>& texts) {
  using google::protobuf::FieldDescriptor;
  const google::protobuf::Reflection* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  // Lists only the fields that are set, so empty texts of unset fields are not collected.
  reflection->ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    // Compares the declared type and not the C++ type, which bytes fields share with strings;
    // binary content is thus left out.
    if (field->type() == FieldDescriptor::TYPE_STRING) {
      if (field->is_repeated()) {
        for (int i = 0; i < reflection->FieldSize(message, field); ++i)
          texts.insert(QString::fromStdString(reflection->GetRepeatedString(message, field, i)));
      } else {
        texts.insert(QString::fromStdString(reflection->GetString(message, field)));
      }
    } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      // Reflection presents a map as a repeated field of entry messages, so the keys and values of
      // maps are collected by this branch too.
      if (field->is_repeated()) {
        for (int i = 0; i < reflection->FieldSize(message, field); ++i)
          collectMessageTexts(reflection->GetRepeatedMessage(message, field, i), texts);
      } else {
        collectMessageTexts(reflection->GetMessage(message, field), texts);
      }
    }
  }
}

// The response of a recorded call, decoded with its method's response type; none when it had none.
std::unique_ptr<google::protobuf::Message> responseOf(const FakeCall& call) {
  if (!call.rawResponse || call.path.size() < 2) return nullptr;
  std::string name = call.path.substr(1);  // "/zenmor.X/Op" → "zenmor.X.Op"
  std::replace(name.begin(), name.end(), '/', '.');
  const auto* method = google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(name);
  if (!method) return nullptr;
  // The prototype belongs to the factory; New() makes a separate message, which the unique_ptr
  // owns.
  std::unique_ptr<google::protobuf::Message> response(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(method->output_type())->New());
  if (!response->ParseFromString(*call.rawResponse)) return nullptr;
  return response;
}

// The English texts of the translation keys whose Russian text is another: text → key.
const QHash<QString, QString>& englishOnlyTexts() {
  // Built on first use and kept for the whole process, as it reads every translation file.
  static const QHash<QString, QString> texts = [] {
    QHash<QString, QString> found;
    const QDir directory(AppPaths::assetPath(QStringLiteral("assets/lang")));
    for (const QString& name : directory.entryList({QStringLiteral("*_tr.json")}, QDir::Files)) {
      QFile file(directory.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object();
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString en = entry.value(u"en").toString().trimmed();
        const QString ru = entry.value(u"ru").toString().trimmed();
        // Texts with placeholders are never shown as they stand.
        if (en.isEmpty() || ru.isEmpty() || en == ru || en.contains(u'{')) continue;
        // A text without a Latin letter, such as a number or a sign, does not tell one language
        // from the other.
        if (!en.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) continue;
        // When two keys have the same English text the later one stays. The key serves only to
        // name the text in the failure message.
        found.insert(en, it.key());
      }
    }
    return found;
  }();
  return texts;
}

struct ShownText {
  QString text;
  QString widget;
};

// Names a widget for a failure message by its class and the nearest object name, its own or an
// ancestor's, as in "QLabel in accountMenu".
QString describeWidget(const QWidget* widget) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  for (const QWidget* each = widget; each; each = each->parentWidget()) {
    if (!each->objectName().isEmpty()) return name + QStringLiteral(" in ") + each->objectName();
  }
  return name;
}

bool insideSnackbar(const QWidget* widget) {
  for (const QWidget* each = widget; each; each = each->parentWidget())
    if (qobject_cast<const AppSnackbar*>(each)) return true;
  return false;
}

// The texts the window shows: its title, and those of its visible widgets a user reads.
QList<ShownText> shownTexts(QWidget* window) {
  QList<ShownText> texts;
  // Texts are trimmed here, as ServiceData::add trims its own, so that the two can be compared as
  // they are. Blank ones are dropped.
  const auto add = [&texts](const QWidget* widget, const QString& text) {
    if (!text.trimmed().isEmpty()) texts.append({text.trimmed(), describeWidget(widget)});
  };
  add(window, window->windowTitle());
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // A message shown before a switch keeps its language until it goes.
    if (!widget->isVisible() || insideSnackbar(widget)) continue;
    if (auto* text = qobject_cast<MyText*>(widget)) {
      add(widget, text->displayText());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Markup is turned into plain text, so that tag and attribute names are not taken for words
      // on the screen.
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
      add(widget, rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      // Removes the mnemonic marks: "&Save" becomes "Save", and the escaped "A && B" becomes "A &
      // B".
      add(widget, QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // What has been typed is the user's own text in whatever language, so a field counts only by
      // its placeholder, and only while that is shown. The text editors below follow the same
      // rule.
      if (edit->text().isEmpty()) add(widget, edit->placeholderText());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
      if (plain->document()->isEmpty()) add(widget, plain->placeholderText());
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
      if (rich->document()->isEmpty()) add(widget, rich->placeholderText());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      add(widget, combo->currentText());
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) add(widget, tabs->tabText(i));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      add(widget, group->title());
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
      // "&Copy\tCtrl+C": the entry's words, without the mnemonic and the shortcut.
      for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
          add(widget,
              action->text().section(u'\t', 0, 0).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    }
    // A tooltip shows on hover: it is one of the widget's texts.
    if (!widget->toolTip().isEmpty() && !Qt::mightBeRichText(widget->toolTip()))
      add(widget, widget->toolTip());
    if (auto* tree = qobject_cast<StockTreeView*>(widget)) {
      // Only rows within the viewport are on the screen. The limit of 500 rows keeps the walk
      // through a long list short.
      const QRect shown = tree->viewport()->rect();
      for (int row = 0; row < tree->model()->rowCount() && row < 500; ++row)
        if (tree->visualRect(tree->model()->index(row, 0)).intersects(shown))
          add(widget, tree->rowLook(row).name);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      // A header is an item view as well; its texts are read through the table it belongs to, a
      // few lines below.
      if (qobject_cast<QHeaderView*>(view) || !view->model()) continue;
      QAbstractItemModel* model = view->model();
      auto* table = qobject_cast<QTableView*>(view);
      // Hidden columns exist for tables only; in other views every column counts as shown.
      const auto columnShown = [table](int column) { return !table || !table->isColumnHidden(column); };
      if (table && table->horizontalHeader()->isVisible()) {
        for (int column = 0; column < model->columnCount(); ++column)
          if (columnShown(column)) add(widget, model->headerData(column, Qt::Horizontal).toString());
      }
      const QRect shown = view->viewport()->rect();
      for (int row = 0; row < model->rowCount() && row < 500; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
          const QModelIndex index = model->index(row, column);
          if (!columnShown(column) || !view->visualRect(index).intersects(shown)) continue;
          add(widget, model->data(index).toString());
        }
      }
    }
  }
  return texts;
}

// The language a request asks its answer in (its "language" field, "ru" or "en"); empty when it names
// none.
QString askedLanguage(const google::protobuf::Message& request) {
  // Found by name through the descriptor, so it works for any request type. A value such as
  // "ru-RU" is cut to "ru", which matches the codes shownLanguage() is compared with.
  const google::protobuf::FieldDescriptor* field = request.GetDescriptor()->FindFieldByName("language");
  if (!field || field->is_repeated() || field->type() != google::protobuf::FieldDescriptor::TYPE_STRING)
    return {};
  return QString::fromStdString(request.GetReflection()->GetString(request, field))
      .trimmed()
      .toLower()
      .left(2);
}

// The parts of a shown text a key may give on its own: the whole, its lines and its " · " parts, each
// also without a closing colon.
QStringList keyShapedParts(const QString& text) {
  // For "Name:\nUnit · Price" the result is the whole text, "Name:", "Name", "Unit" and "Price". A
  // label joined with other texts can thus still be found among the translations.
  QStringList parts{text};
  for (const QString& line : text.split(u'\n')) parts << line.split(QStringLiteral(" · "));
  QStringList out;
  for (QString part : parts) {
    part = part.trimmed();
    out << part;
    if (part.endsWith(u':')) out << part.chopped(1).trimmed();
  }
  out.removeDuplicates();
  return out;
}

}  // namespace

// Adds the texts of the calls made since the last collection. Each call is read once, so the
// screen should have settled before this runs: an answer arriving later would not be picked up.
void EndToEndTest::collectServiceData() {
  const std::vector<FakeCall> all = backend.calls();
  for (size_t i = _dataCalls; i < all.size(); ++i) {
    QSet<QString> texts;
    if (all[i].request) collectMessageTexts(*all[i].request, texts);
    // An answer written in the language the call asked for is data of that language only: shown in
    // the other one, it is a text left over from before a switch.
    QSet<QString> answer;
    if (const auto response = responseOf(all[i])) collectMessageTexts(*response, answer);
    const QString asked = all[i].request ? askedLanguage(*all[i].request) : QString();
    // Request texts, and answers to requests that name no language, are valid in both languages
    // and go under the empty code. An answer in a requested language is stored under that language
    // alone.
    if (asked.isEmpty()) texts.unite(answer);
    ServiceData& inAll = _data[QString()];
    for (const QString& text : std::as_const(texts)) inAll.add(text);
    if (!asked.isEmpty()) {
      ServiceData& inAsked = _data[asked];
      for (const QString& text : std::as_const(answer)) inAsked.add(text);
    }
  }
  _dataCalls = all.size();
}

// Keeps the whole text and also its Cyrillic words. The words are needed where the interface puts
// data into a sentence of its own, which then equals no collected text.
void EndToEndTest::ServiceData::add(const QString& text) {
  texts.insert(text.trimmed());
  for (const QString& word : cyrillicWords(text)) words.insert(word);
}

// Looks in the data valid in both languages and in that of the language now shown. The match is
// exact, so the text has to be trimmed already.
bool EndToEndTest::isServiceText(const QString& text) const {
  for (const QString& language : {QString(), shownLanguage()})
    if (_data.value(language).texts.contains(text)) return true;
  return false;
}

bool EndToEndTest::isServiceWord(const QString& word) const {
  for (const QString& language : {QString(), shownLanguage()})
    if (_data.value(language).words.contains(word)) return true;
  return false;
}

// The language the program shows at the moment. It differs from the run's own while
// checkLanguageSwitch has the other one switched on.
QString EndToEndTest::shownLanguage() const {
  return ThemeCustomizer::instance().currentLanguage.code();
}

// Chooses a language from the top bar's menu, as a user does, and returns once the program has
// announced the change and the screen has settled.
void EndToEndTest::switchLanguage(const QString& code) {
  SCOPED_TRACE("switching to " + code.toStdString());
  clickNamed(window, QStringLiteral("languageMenu"));
  QAbstractButton* choice = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* each : window->findChildren<QAbstractButton*>(QStringLiteral("language_") + code))
      if (each->isVisible()) choice = each;
    return choice != nullptr;
  }));
  // The switch is done once the program has told everything that follows the language.
  bool notified = false;
  const ThemeCustomizer::ListenerId listener =
      ThemeCustomizer::addListener([&notified, code](const ThemeCustomizer&, const ThemeCustomizer& now) {
        // Only the announcement of the wanted language ends the wait; other changes of the theme
        // settings reach this listener too.
        if (now.currentLanguage.code() == code) notified = true;
      });
  click(choice);
  const bool switched = waitUntil([&] { return notified; }, 15s);
  // The listener refers to a local variable, so it has to be removed before the function can
  // return. That is why the result of the wait is kept and asserted only after this line.
  ThemeCustomizer::removeListener(listener);
  ASSERT_TRUE(switched) << "the language did not change";
  settle();
}

// The two languages are told apart differently. In English any Cyrillic word that is not data is a
// leftover. In Russian Latin letters prove nothing, as product codes have them too, so a text is
// wrong only when it equals a known English translation.
void EndToEndTest::expectNoTextOfOtherLanguage(const QString& where) {
  collectServiceData();
  const bool english = shownLanguage() == QStringLiteral("en");
  QStringList wrong;
  for (const ShownText& shown : shownTexts(window)) {
    if (english) {
      // The program's name is the same in both languages.
      for (const QString& word : cyrillicWords(shown.text)) {
        // Checked word by word, so that an English sentence with a Russian product name in it
        // passes.
        if (word == QStringLiteral("Зенмор") || isServiceWord(word)) continue;
        wrong << shown.widget + QStringLiteral(": \"") + shown.text + u'"';
        // One wrong word is enough: the whole text is reported once.
        break;
      }
    } else if (!isServiceText(shown.text)) {
      for (const QString& part : keyShapedParts(shown.text)) {
        const auto key = englishOnlyTexts().constFind(part);
        // A part that is also service data may rightly be shown in English, so it is not counted.
        if (key == englishOnlyTexts().constEnd() || isServiceText(part)) continue;
        wrong << shown.widget + QStringLiteral(": \"") + shown.text + QStringLiteral("\" (") + *key + u')';
        break;
      }
    }
  }
  wrong.removeDuplicates();
  EXPECT_TRUE(wrong.isEmpty()) << where.toStdString() << " in " << shownLanguage().toStdString()
                               << " shows texts of the other language:\n"
                               << wrong.join(u'\n').toStdString();
}

// Checks a screen before a switch, after it and after the way back, and leaves the program in the
// language it started with. Each screen name is checked once per test, so returning to a screen
// costs no more switches. The name is marked at the start, so a failed check is not repeated
// either.
void EndToEndTest::checkLanguageSwitch(const QString& account, const QString& screen) {
  if (_languageChecked.contains(screen)) return;
  _languageChecked << screen;
  const QString own = shownLanguage();
  const QString other = own == QStringLiteral("ru") ? QStringLiteral("en") : QStringLiteral("ru");
  expectNoTextOfOtherLanguage(screen);
  ASSERT_NO_FATAL_FAILURE(switchLanguage(other));
  expectNoTextOfOtherLanguage(screen + QStringLiteral(" after the switch to ") + other);
  // The file name begins with the run's language and ends with the one shown, so a Russian run
  // leaves a name like ru_sklad_ws_warehouses_en.png.
  shot(account, screen + u'_' + other);
  // A popup built before the switch shows it here; the way back shows nothing new.
  ASSERT_NO_FATAL_FAILURE(checkPopups(account, screen));
  ASSERT_NO_FATAL_FAILURE(switchLanguage(own));
  expectNoTextOfOtherLanguage(screen + QStringLiteral(" after the switch back to ") + own);
}

// Asking also marks the popup as checked, so this belongs after the test that the popup's widget
// exists. Asked earlier, a screen without the popup would use up its only check.
bool EndToEndTest::firstPopupCheck(const QString& popup) {
  const QString key = popup;
  if (_popupsChecked.contains(key)) return false;
  _popupsChecked.insert(key);
  return true;
}

// Checks and photographs a popup that is already open; opening and closing it is left to the
// caller. asksTheService chooses between waiting for the answers and a short pause for painting.
void EndToEndTest::checkOpenPopup(const QString& account, const QString& screen, const QString& popup,
                                  bool asksTheService) {
  // An open popup that asks the service shows the answer once it is in; the others show at once.
  if (asksTheService) {
    settle();
  } else {
    processEventsFor(std::chrono::milliseconds(50));
  }
  const QString where = screen + QStringLiteral(", ") + popup + QStringLiteral(" open after a switch");
  expectNoTextOfOtherLanguage(where);
  // <run's language>_<account>_<screen>_<language shown>_<popup>.png
  QCoreApplication::sendPostedEvents();
  saveWindowShot(window, language() + u'_' + account + u'_' + screen + u'_' + shownLanguage() + u'_' + popup +
                             QStringLiteral(".png"));
}

// Runs while the other language is shown, between the two switches of checkLanguageSwitch. Each
// popup is closed again before the next one, so that it neither covers the next nor appears in its
// photograph.
void EndToEndTest::checkPopups(const QString& account, const QString& screen) {
  // The top bar's popups and a text field's menu are the same on every screen: each is opened once a
  // run; a screen's own speed dial on every screen that has one.
  // 1. The language menu.
  if (auto* menu = qobject_cast<CustomPopupMenu*>(shownWidget(QStringLiteral("languageMenu")));
      menu && firstPopupCheck(QStringLiteral("language_menu"))) {
    click(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->isOpen(); })) << "the language menu did not open";
    checkOpenPopup(account, screen, QStringLiteral("language_menu"), false);
    menu->closeMenu();
  }
  // 2. The bell's panel.
  if (auto* bell = qobject_cast<CustomPopupMenu*>(shownWidget(QStringLiteral("notificationMenu")));
      bell && firstPopupCheck(QStringLiteral("bell_panel"))) {
    click(bell);
    // Both are waited for, since the menu's open state does not tell that the panel inside it is
    // visible.
    ASSERT_TRUE(waitUntil([&] {
      return bell->isOpen() && shownWidget(QStringLiteral("notificationsInboxPanel"));
    })) << "the bell's panel did not open";
    checkOpenPopup(account, screen, QStringLiteral("bell_panel"), true);
    bell->closeMenu();
  }
  // 3. The account menu, closed by a press beside it.
  if (QWidget* button = shownWidget(QStringLiteral("accountButton"));
      button && firstPopupCheck(QStringLiteral("account_menu"))) {
    click(button);
    ASSERT_TRUE(waitUntil([&] { return shownWidget(QStringLiteral("accountMenu")) != nullptr; }))
        << "the account menu did not open";
    checkOpenPopup(account, screen, QStringLiteral("account_menu"), false);
    if (QWidget* layer = shownWidget(QStringLiteral("accountMenuLayer"))) {
      QPointer<QWidget> alive(layer);
      // A point two pixels from the layer's lower left corner, away from the menu, so that the
      // press closes the menu and chooses nothing in it.
      click(layer, QPoint(2, layer->height() - 2));
      // The menu goes by deleteLater, which the test's own turns of the loop do not run.
      EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !alive;
      })) << "the account menu stayed open";
    }
  }
  // 4. The context menu of a text field of the screen.
  QWidget* page = NavigationService::navigatorKey().currentPage();
  QLineEdit* field = nullptr;
  if (page) {
    for (auto* each : page->findChildren<QLineEdit*>())
      if (each->isVisible() && each->isEnabled() && !each->isReadOnly()) {
        field = each;
        break;
      }
  }
  if (field && firstPopupCheck(QStringLiteral("field_context_menu"))) {
    const QPoint at = field->rect().center();
    // The event is sent straight to the field, carrying its centre both in its own and in screen
    // coordinates. The menu is then looked for among the field's children.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QCoreApplication::sendEvent(field, &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* each : field->findChildren<QMenu*>())
        if (each->isVisible()) menu = each;
      return menu != nullptr;
    })) << "the text field's context menu did not open";
    checkOpenPopup(account, screen, QStringLiteral("field_context_menu"), false);
    // The menu may delete itself on closing, which the guarded pointer turns into null.
    const QPointer<QMenu> alive(menu);
    menu->close();
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
  }
  // 5. The screen's speed dial, opened and closed again.
  if (page) {
    // Two classes of speed dial are handled, each with its own signs of being open. A screen
    // without one, or whose main button is disabled, is passed over.
    if (auto* dial = page->findChild<WorkspacesFab*>();
        dial && dial->isVisible() && dial->mainButton()->isEnabled()) {
      click(dial->mainButton());
      ASSERT_TRUE(waitUntil([&] { return dial->isOpen() && dial->joinEntry()->isVisible(); }));
      // The entries are visible before their animation ends, so its length and 50 ms more are
      // waited out before the photograph.
      processEventsFor(std::chrono::milliseconds(FabMenu::kAnimationMs + 50));
      checkOpenPopup(account, screen, QStringLiteral("speed_dial"), false);
      click(dial->mainButton());
      EXPECT_TRUE(waitUntil([&] { return !dial->isOpen() && !dial->joinEntry()->isVisible(); }));
    }
    if (auto* dial = page->findChild<FabMenu*>();
        dial && dial->isVisible() && dial->mainButton()->isEnabled()) {
      click(dial->mainButton());
      // This dial reports its progress from 0.0, closed, to 1.0, fully open, so the end of the
      // animation can be waited for directly.
      ASSERT_TRUE(waitUntil([&] { return dial->isOpen() && dial->value() >= 1.0; }));
      checkOpenPopup(account, screen, QStringLiteral("speed_dial"), false);
      click(dial->mainButton());
      EXPECT_TRUE(waitUntil([&] { return !dial->isOpen() && dial->value() <= 0.0; }));
    }
  }
}

// The calls of one method recorded from the given mark on, in the order they were made. It works
// on a copy of the record, so calls arriving meanwhile do not disturb the loop. A mark at the end
// of the record gives an empty list.
std::vector<FakeCall> EndToEndTest::callsSince(size_t from, const std::string& path) const {
  std::vector<FakeCall> found;
  const std::vector<FakeCall> all = backend.calls();
  for (size_t i = from; i < all.size(); ++i)
    if (all[i].path == path) found.push_back(all[i]);
  return found;
}

}  // namespace test
