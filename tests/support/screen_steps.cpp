#include "screen_steps.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <chrono>

#include "api/pb/grpc_unary_call.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"

namespace test {

using namespace std::chrono_literals;

const char* openerName(Opener opener) {
  switch (opener) {
    case Opener::memberInWorkspace:
      return "workspace";
    case Opener::member:
      return "member";
    case Opener::admin:
      return "admin";
    case Opener::root:
      return "root";
  }
  return "?";
}

QWidget* shownWidget(QWidget* within, const QString& name) {
  for (auto* each : within->findChildren<QWidget*>(name))
    if (each->isVisible()) return each;
  return nullptr;
}

QWidget* shownWidgetNamedFrom(QWidget* within, const QString& prefix) {
  for (auto* each : within->findChildren<QWidget*>())
    if (each->objectName().startsWith(prefix) && each->isVisible()) return each;
  return nullptr;
}

namespace {

// The row of the tree's stock of that name, or its first row when the name is empty; -1 when none.
int treeRow(const StockTreeView* tree, const QString& name) {
  const auto& rows = tree->treeModel()->rows();
  for (int i = 0; i < int(rows.size()); ++i)
    if (name.isEmpty() || rows[i].node->stock.name == name) return i;
  return -1;
}

// The last of the dialogs that is still open: one a step closed (a picker closed by its pick, a form by
// its save) is passed over.
AppModalDialog* lastOpen(const std::vector<QPointer<AppModalDialog>>& shown) {
  for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    if (*it && (*it)->isVisible()) return *it;
  return nullptr;
}

// Where typed keys go in the field: the field itself when it is an edit, else the line edit it holds (a
// labelled form field).
QWidget* typedInto(QWidget* field) {
  if (qobject_cast<QLineEdit*>(field) || qobject_cast<QTextEdit*>(field) ||
      qobject_cast<QPlainTextEdit*>(field))
    return field;
  QLineEdit* edit = field->findChild<QLineEdit*>();
  return edit ? edit : field;
}

}  // namespace

void ScreenStepsTest::startAs(Opener opener) {
  switch (opener) {
    case Opener::memberInWorkspace:
      startSignedIn(seed.member);
      runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                          QString::fromStdString(seed.workspaceName)));
      break;
    case Opener::member:
      startSignedIn(seed.member);
      break;
    case Opener::admin:
      startSignedIn(seed.admin);
      break;
    case Opener::root:
      startSignedIn(seed.root);
      break;
  }
}

namespace {

// The program has gone quiet once nothing has happened for this long: every answer on its way holds the
// wait on its own (a call in flight), so what is left to wait for is the follow-up work of the last
// events, which comes at once.
constexpr std::chrono::milliseconds kQuiet{30};

// Counts the objects deleted by the deletions posted so far, as it runs them.
class DeletionCount : public QObject {
 public:
  DeletionCount() { QCoreApplication::instance()->installEventFilter(this); }
  ~DeletionCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DeferredDelete) ++count;
    return false;
  }
};

}  // namespace

void ScreenStepsTest::settle() {
  const auto quiet = [this] {
    for (const FakeCall& call : backend.calls())
      if (!call.endedAt) return false;
    return GrpcPendingCall::callsInFlight() == 0;
  };
  waitUntil(quiet, 30s);
  // The answers' follow-ups run on later turns of the loop: it runs until it has nothing more to do.
  const int calls = backend.callCount();
  runUntilIdle(200ms, kQuiet);
  // The widgets and dialogs let go run their ends, and what those start runs in turn; when nothing was
  // deleted and nothing asked, the program was idle already.
  DeletionCount deleted;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (deleted.count == 0 && backend.callCount() == calls) return;
  waitUntil(quiet, 30s);
  runUntilIdle(100ms, kQuiet);
}

bool ScreenStepsTest::go(const QString& route) {
  Navigator& navigator = NavigationService::navigatorKey();
  navigator.offAllNamed(route);
  const bool opened =
      waitUntil([&] { return navigator.currentRoute() == route && navigator.currentPage(); }, 20s);
  settle();
  return opened;
}

// The step's click on the route's page: a widget, a stock of its tree or a cell of its table.
bool ScreenStepsTest::clickPageStep(QWidget* page, const DialogStep& step) {
  const std::string what = step.dialog.isEmpty() ? step.field.toStdString() : step.dialog.toStdString();
  if (step.onPage) {
    QWidget* widget = nullptr;
    if (!page ||
        !waitUntil([&] { return (widget = shownWidgetNamedFrom(page, step.field)) != nullptr; }, 10s)) {
      ADD_FAILURE() << "no widget named from " << step.field.toStdString() << " on the page to click";
      return false;
    }
    click(widget);
    return true;
  }
  if (step.tree != TreeClick::none) {
    StockTreeView* tree = nullptr;
    int row = -1;
    if (!page || !waitUntil(
                     [&] {
                       tree = qobject_cast<StockTreeView*>(shownWidget(page, step.field));
                       return tree && (row = treeRow(tree, step.rowText)) >= 0;
                     },
                     10s)) {
      ADD_FAILURE() << "no stock " << step.rowText.toStdString() << " in " << step.field.toStdString()
                    << " for " << what;
      return false;
    }
    const QRect rect = step.tree == TreeClick::expander   ? tree->expanderRect(row)
                       : step.tree == TreeClick::checkBox ? tree->checkBoxRect(row)
                                                          : tree->rowRect(row);
    const QPoint at =
        step.tree == TreeClick::row ? QPoint(rect.right() - 20, rect.center().y()) : rect.center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    return true;
  }
  GenericTable* table = nullptr;
  if (!waitUntil([&] { return (table = shownTable(page, true)) != nullptr; }, 10s)) {
    ADD_FAILURE() << "no table with rows to open " << what << " from";
    return false;
  }
  const int index = step.rowText.isEmpty() ? step.row : rowWith(table, step.field, step.rowText);
  if (index < 0) {
    ADD_FAILURE() << "no row with " << step.rowText.toStdString() << " to open " << what << " from";
    return false;
  }
  if (step.action >= 0) {
    clickTableAction(table, index, step.action, std::vector<PagedTableAction>(step.actions));
  } else {
    clickTableCell(table, index, step.field);
  }
  return true;
}

// The step's click in the dialog before: a widget of its, or the first entry of its picker list.
bool ScreenStepsTest::clickDialogStep(AppModalDialog* dialog, const DialogStep& step) {
  const QPointer<AppModalDialog> within = dialog;
  if (step.pickFirst) {
    PagedPickerList* list = nullptr;
    if (!waitUntil(
            [&] {
              list = within ? within->findChild<PagedPickerList*>(step.field) : nullptr;
              return list && list->isLoaded() && !list->rows().isEmpty();
            },
            10s)) {
      ADD_FAILURE() << "no entry of " << step.field.toStdString() << " to pick for "
                    << step.dialog.toStdString();
      return false;
    }
    PickerListView* view = list->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->rowRect(0).center());
    return true;
  }
  if (!step.typed.isEmpty()) {
    QWidget* field = nullptr;
    if (!waitUntil([&] { return within && (field = shownWidget(within, step.field)) != nullptr; })) {
      ADD_FAILURE() << "no field " << step.field.toStdString() << " to type into";
      return false;
    }
    field = typedInto(field);
    field->setFocus();
    QTest::keyClicks(field, step.typed);
    return true;
  }
  if (!step.rowText.isEmpty()) {
    TileListView* list = nullptr;
    int row = -1;
    if (!waitUntil(
            [&] {
              list = within ? qobject_cast<TileListView*>(shownWidget(within, step.field)) : nullptr;
              return list && (row = list->tileModel()->rowOf(step.rowText)) >= 0;
            },
            10s)) {
      ADD_FAILURE() << "no row " << step.rowText.toStdString() << " in " << step.field.toStdString();
      return false;
    }
    list->scrollTo(list->tileModel()->index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    return true;
  }
  QWidget* opener = nullptr;
  waitUntil([&] {
    if (!within) return false;
    for (auto* each : within->findChildren<QWidget*>(step.field)) {
      if (!each->isVisible()) continue;
      opener = each;
      if (step.first) break;
    }
    return opener != nullptr;
  });
  if (!opener) {
    // A dialog the answer does not offer is not measured: the step fails.
    ADD_FAILURE() << step.dialog.toStdString() << ": not offered by this answer (no "
                  << step.field.toStdString() << " to click)";
    return false;
  }
  click(opener);
  return true;
}

bool ScreenStepsTest::openDialogs(const std::vector<DialogStep>& steps,
                                  std::vector<QPointer<AppModalDialog>>* shown) {
  QWidget* page = NavigationService::navigatorKey().currentPage();
  for (const DialogStep& step : steps) {
    if (!step.menu.isEmpty()) {
      QWidget* entry = nullptr;
      if (QWidget* menu = shownWidget(window, step.menu)) click(menu);
      if (!waitUntil([&] { return (entry = shownWidget(window, step.field)) != nullptr; })) {
        ADD_FAILURE() << "no menu entry " << step.field.toStdString() << " to open "
                      << step.dialog.toStdString() << " from";
        return false;
      }
      click(entry);
    } else if (step.onPage || step.tree != TreeClick::none || !lastOpen(*shown)) {
      if (!clickPageStep(page, step)) return false;
    } else if (!clickDialogStep(lastOpen(*shown), step)) {
      return false;
    }
    if (step.dialog.isEmpty()) {
      settle();
      continue;
    }
    AppModalDialog* dialog = nullptr;
    if (!waitUntil([&] { return (dialog = shownDialog(window, step.dialog)) != nullptr; }, 20s)) {
      ADD_FAILURE() << step.dialog.toStdString() << " did not open";
      return false;
    }
    shown->push_back(dialog);
    settle();
  }
  return true;
}

void ScreenStepsTest::closeDialogs(std::vector<QPointer<AppModalDialog>>& shown) {
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (!*it) continue;
    (*it)->reject();
    waitUntil([&] { return !*it || !(*it)->isVisible(); });
  }
  shown.clear();
  settle();
}

}  // namespace test
