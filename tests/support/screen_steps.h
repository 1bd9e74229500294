#pragma once

// The steps of the runs that open a place of the program and the dialogs over it with outside answers
// (the sweep of every answer, the dialogs of outside texts): the account signed in, a route opened and
// settled, its dialogs opened one from the other as the user opens them, and closed again.
//
//   class MyRun : public test::ScreenStepsTest, public ::testing::WithParamInterface<test::Opener> {};
//   TEST_P(MyRun, ...) {
//     startAs(GetParam());
//     go(QStringLiteral("/app/ws/orgs"));
//     std::vector<QPointer<AppModalDialog>> shown;
//     openDialogs({{QStringLiteral("short_name"), QStringLiteral("orgEditDialog")}}, &shown);
//     closeDialogs(shown);
//   }

#include <QPointer>
#include <QString>

#include <vector>

#include "program_on_fake_test.h"

class AppModalDialog;
class QWidget;

namespace test {

// Who opens the place: the account, and whether it is a place inside the demo workspace.
enum class Opener { memberInWorkspace, member, admin, root };

const char* openerName(Opener opener);

// The part of a stock tree's row a step clicks.
enum class TreeClick { none, row, expander, checkBox };

// A dialog opened as the user opens it: from the route's page, a click on a cell of a row of its table
// (the first row, the row of index `row`, or the one whose `field` reads `rowText`), or on button `action`
// (from the left) of the row's action cell of `actions` buttons of the usual size, or, with `onPage`, on the
// page's first shown widget whose object name begins with `field` (a report's tile), or, with `tree`, on that
// part of the row of the page's stock tree named `field` (the first row, or the stock named `rowText`); from
// the last dialog still open (one a step closed is passed over), a click on the widget named `field` (or,
// with `rowText`, on the row of its tile list named `field` whose key is `rowText`), or,
// with `pickFirst`, on the first entry of its picker list named `field` (a product picked), or, with
// `typed`, that text typed into its field named `field` (a line or a text edit, or a form field that holds
// one: a search's query, a comment, a new name); of several widgets of that
// name, the last in the dialog, or with `first` the first; from a menu of the window, a click on the widget
// named `menu` that opens it, then on its entry named `field`. A step without a `dialog` opens none: its
// click makes what the next step opens from (a stock of a tree, whose positions then fill the page's table).
struct DialogStep {
  QString field;
  QString dialog;  // the object name of the dialog it opens
  QString rowText = {};
  QString menu = {};
  int action = -1;
  int actions = 0;
  bool onPage = false;
  TreeClick tree = TreeClick::none;
  bool pickFirst = false;
  QString typed = {};
  bool first = false;
  int row = 0;
};

// The shown widget of the name within: the shell's widgets rebuilt on a screen change linger hidden until
// their deferred deletion.
QWidget* shownWidget(QWidget* within, const QString& name);
// The first shown widget within, in the order of the widget tree, whose object name begins with `prefix`.
QWidget* shownWidgetNamedFrom(QWidget* within, const QString& prefix);

class ScreenStepsTest : public ProgramOnFakeTest {
 protected:
  using ProgramOnFakeTest::ProgramOnFakeTest;

  // Starts the program with the opener's account signed in (and, inside the workspace, connected to the
  // demo workspace).
  void startAs(Opener opener);
  // Every call answered and its answer taken in by the program (an answer of megabytes is still on its
  // way to the client when the service has sent it), the screen's follow-ups run.
  void settle();
  // Opens the route as the program's navigation does and settles; false when it did not open.
  bool go(const QString& route);
  // Opens the steps' dialogs one from the other, each waited for and settled. False (and a failure naming
  // the step) when one did not open; those that did are in `shown`.
  bool openDialogs(const std::vector<DialogStep>& steps, std::vector<QPointer<AppModalDialog>>* shown);
  // Closes the dialogs as the user does, the last opened first, and settles.
  void closeDialogs(std::vector<QPointer<AppModalDialog>>& shown);

 private:
  bool clickPageStep(QWidget* page, const DialogStep& step);
  bool clickDialogStep(AppModalDialog* within, const DialogStep& step);
};

}  // namespace test
