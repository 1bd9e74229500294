#pragma once

// The end-to-end runs of the program: appMain in this process against the fake service with the demo
// data, in a real (virtual) window, in one language per run. A run signs an account in through the
// sign-in screen, goes where its menus lead and acts there as a user does; the helpers here are the
// user's hands (a click on the left bar, the account menu, a field) and eyes (the dialog shown, the
// screen settled, a photograph).
//
//   class MemberEndToEnd : public test::EndToEndTest {};
//   TEST_P(MemberEndToEnd, ...) { signInAs(seed.member, "/app/workspace/list"); clickNav("/app/..."); }
//   INSTANTIATE_TEST_SUITE_P(Languages, MemberEndToEnd, test::endToEndLanguages(), test::languageName);
//
// Screenshots go to $ZENMOR_SCREENSHOT_DIR as <lang>_<account>_<screen>.png when it is set.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_backend.h"
#include "program_on_fake_test.h"

class AppModalDialog;
class GenericTable;
class QWidget;

namespace test {

// The languages every end-to-end run goes through: their codes.
::testing::internal::ParamGenerator<QString> endToEndLanguages();
std::string languageName(const ::testing::TestParamInfo<QString>& info);

// Types the text into the focused-to widget key by key, as a keyboard does; unlike QTest::keyClicks also
// letters beyond ASCII (Cyrillic names).
void typeText(QWidget* widget, const QString& text);

// The first shown table of the page (with rows, when `withRows`); nullptr when there is none.
GenericTable* shownTable(QWidget* page, bool withRows = false);
// The index of the table's first row whose field reads `text`; -1 when none does (or no table).
int rowWith(const GenericTable* table, QStringView field, const QString& text);
// Whether the page's shown table has a row whose field reads `text`.
bool listed(QWidget* page, QStringView field, const QString& text);
// Whether a shown label of the widget contains the text.
bool showsLabel(QWidget* within, const QString& text);
// The left bar's places of an administrator, in their order (the root user has the inbox after them).
QStringList administratorRoutes();

// A record renamed through its list: the first row opened by a click on its `field` cell, `name` typed
// into the dialog's `nameField` and saved with `saveButton`; the service receives the name through
// `path` (read from the request by `sentName`) and the list then shows it in `field`.
struct RenamedRecord {
  QString route;
  QString field;
  QString dialog;
  QString nameField;
  std::string path;
  std::function<QString(const FakeCall&)> sentName;
  QString name;
  QString saveButton = QStringLiteral("saveButton");
};
// `sentName` of a request whose field is `name`.
template <typename Request>
QString requestName(const FakeCall& call) {
  return QString::fromStdString(call.requestAs<Request>().name());
}

// The program on the fake with the demo data, in the language of the run, started by SetUp.
class EndToEndTest : public ProgramOnFakeTest, public ::testing::WithParamInterface<QString> {
 protected:
  EndToEndTest();
  void SetUp() override;
  void TearDown() override;

  // The language of this run ("ru", "en").
  QString language() const { return GetParam(); }

  // Types the account's address and password into the sign-in screen, presses Enter and waits for the
  // landing route.
  void signInAs(const DemoAccount& account, const QString& landing);
  // From the workspace list, into the demo workspace as a click on its row does; waits for its first
  // place, the stocks, settled.
  void enterDemoWorkspace();
  // Clicks the left bar's item of the route and waits until its page is shown and settled.
  QWidget* clickNav(const QString& route);
  // The shown widget of the object name in the window; nullptr when none is shown.
  QWidget* shownWidget(const QString& name) const;
  // The routes of the left bar's items, in their order.
  QStringList navRoutes() const;
  // Opens the account menu of the top bar and clicks its item of the key ("profile_label", "log_out" …).
  void clickAccountMenu(const QString& key);
  // Waits until the service has answered every call made so far and no table shows its spinner.
  void settle();
  // The shown dialog of the object name, once it is visible; nullptr (and a failure) when it is not.
  // A form dialog whose title is a bare key fails the run.
  AppModalDialog* waitForDialog(const QString& name);
  // Closes the dialog as Escape does and waits until it is gone.
  void closeDialog(AppModalDialog* dialog);
  // Types into the named text field (ZenmorTextField or QLineEdit) inside `within`, after clearing it.
  void type(QWidget* within, const QString& fieldName, const QString& text);
  // Clicks the named widget inside `within`.
  void clickNamed(QWidget* within, const QString& name);

  // The name a route's photograph takes: "/app/admin/broadcast-templates" → "admin_broadcast_templates".
  static QString screenName(const QString& route);

  // Photographs the window as <lang>_<account>_<screen>.png, and checks that it shows its own texts
  // whole (expectTextsFit).
  void shot(const QString& account, const QString& screen);
  // Fails, naming widget and text, for every shipped text of the interface that the window or a dialog
  // over it shows cut: ellipsis-cut, or clipped by its box (test::cutInterfaceTexts). Data that is
  // meant to elide (names, addresses) is left alone.
  void expectTextsFit(const QString& screen);
  // Goes to every route through the left bar, photographing each page.
  void visitEach(const QStringList& routes, const QString& account);
  // Renames the record through its list as `record` says, photographing the dialog and the list after.
  void renameFirstRow(const RenamedRecord& record, const QString& account);

  // Fails, listing them, when the translator fell back on any key during the run, leaving out the keys
  // of `allowed`. A run that stops before its own check is checked with no keys allowed.
  void expectNoFallenBackKeys();

  // The other language than the one shown: switches through the top bar's language menu as the user
  // does, and waits until the screen has taken the language ("ru", "en").
  void switchLanguage(const QString& code);
  // The language shown now.
  QString shownLanguage() const;
  // Fails, naming each, on a visible text of the other language than the one shown (labels, buttons,
  // field hints, tab and table headers, table and tree cells, the window title). In English: Cyrillic
  // that is not the service's data (what the fake service sent or received). In Russian: the English
  // text of a translation key whose Russian text differs, unless the service's data reads so too.
  void expectNoTextOfOtherLanguage(const QString& where);
  // The screen shown, checked in the language shown, then switched to the other language, checked and
  // photographed as <lang>_<account>_<screen>_<other>.png, and switched back and checked again.
  // In the other language it also opens every popup it reaches (checkPopups).
  void checkLanguageSwitch(const QString& account, const QString& screen);
  // Opens the popups a user reaches from the screen, checks each open for texts of the other language
  // and photographs it as <lang>_<account>_<screen>_<language shown>_<popup>.png: the top bar's language
  // menu, bell panel and account menu and a text field's context menu once a run, the screen's speed
  // dial (the round add button's entries) wherever there is one.
  void checkPopups(const QString& account, const QString& screen);

  // The calls of the path made since `from` (an index into the record of all calls).
  std::vector<FakeCall> callsSince(size_t from, const std::string& path) const;
  size_t callMark() const { return backend.calls().size(); }
  // The one call of the path since the mark, once it has come, as its request (a failure when there is
  // not exactly one).
  template <typename Request>
  Request onlyRequest(size_t mark, const std::string& path) {
    EXPECT_TRUE(backend.waitForCalls(path, 1)) << path;
    const std::vector<FakeCall> calls = callsSince(mark, path);
    EXPECT_EQ(calls.size(), 1u) << path;
    return calls.empty() ? Request() : calls.back().template requestAs<Request>();
  }

 private:
  bool _fallenBackChecked = false;
  // The routes whose screens have been through checkLanguageSwitch in this run, and the account shown.
  QStringList _languageChecked;
  QString _account;
  // The popups checked so far.
  QSet<QString> _popupsChecked;
  bool firstPopupCheck(const QString& popup);
  void checkOpenPopup(const QString& account, const QString& screen, const QString& popup,
                      bool asksTheService);
  // The service's data seen so far: its texts and their Cyrillic words, from the calls up to
  // `_dataCalls`; the answers to calls that asked for a language under that language ("ru", "en"),
  // everything else under the empty name.
  struct ServiceData {
    QSet<QString> texts;
    QSet<QString> words;
    void add(const QString& text);
  };
  void collectServiceData();
  // Whether the service's data in the language shown (or in none) holds the text or the word.
  bool isServiceText(const QString& text) const;
  bool isServiceWord(const QString& word) const;
  size_t _dataCalls = 0;
  QHash<QString, ServiceData> _data;
};

}  // namespace test
