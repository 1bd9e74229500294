/*
 * Checks the two duties of a controller: telling its subscribed views when to repaint, and owning
 * the coroutines launched on it. Theme and language changes reach open controllers through
 * ThemeCustomizer, while update() addresses subscribers by id; small subclasses record what
 * arrives. The coroutine tests launch work, then close or delete the controller while a timer or a
 * gate holds it, and look at what still runs afterwards. Appearance is shared state, so the
 * fixture resets it before and after each test.
 */
#include <QObject>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "controller/my_controller.h"
#include "helpers/services/localizations/language.h"
#include "support/run_task.h"
#include "support/task_gate.h"
#include "support/ui_test_support.h"

namespace {

// Counts the two reactions to a change separately: the repaint of a subscriber and the virtual
// hook. The empty id subscribes to the whole controller, so an update with whatever ids would
// count too.
class CountingController : public MyController {
 public:
  int repaints = 0;
  int themeChanges = 0;
  QObject view;

  CountingController() {
    subscribe(&view, QString(), [this] { ++repaints; });
  }
  void onThemeChanged() override { ++themeChanges; }
};

class MyControllerTest : public ::testing::Test {
 protected:
  // Reset on both sides: a theme left by another test would turn a switch into no change and spoil
  // the counts.
  void SetUp() override { test::resetAppearance(); }
  void TearDown() override { test::resetAppearance(); }
};

TEST_F(MyControllerTest, ThemeSwitchesRepaintEveryOpenControllerOncePerChange) {
  CountingController first;
  CountingController second;
  test::switchTheme(ThemeMode::dark);
  test::switchTheme(ThemeMode::light);
  // Two switches, dark and back to light, must give exactly 2 in both controllers; a higher number
  // would mean one change was announced twice.
  for (CountingController* c : {&first, &second}) {
    EXPECT_EQ(c->repaints, 2);
    EXPECT_EQ(c->themeChanges, 2);
  }
}

TEST_F(MyControllerTest, CondensingTheBarRepaintsOnlyWhenTheRecordedOldStateDiffers) {
  CountingController controller;
  // Toggling the bar changes neither theme nor language, the two things compared with the recorded
  // old state, so nothing repaints yet.
  ThemeCustomizer::toggleLeftBarCondensed();
  EXPECT_EQ(controller.repaints, 0) << "right after start-up the old state has the same theme and language";

  test::switchTheme(ThemeMode::dark);
  EXPECT_EQ(controller.repaints, 1);
  // The recorded state lags one step behind. After the switch it still says light while the
  // current theme is dark, so this toggle looks like a theme change and raises both counts to 2.
  ThemeCustomizer::toggleLeftBarCondensed();
  EXPECT_EQ(controller.repaints, 2) << "the recorded old state is still the light one";
  EXPECT_EQ(controller.themeChanges, 2);
}

TEST_F(MyControllerTest, LanguageChangeRepaintsAfterNotify) {
  CountingController controller;
  // The language is changed first and announced separately, so a caller that forgets notify()
  // leaves the views in the old language.
  test::runTask(ThemeCustomizer::changeLanguage(*Language::findFromCode(QStringLiteral("ru"))));
  EXPECT_EQ(controller.repaints, 0) << "changing the language does not notify by itself";
  ThemeCustomizer::notify();
  EXPECT_EQ(controller.repaints, 1);
  // The theme hook runs for a language change as well, despite its name.
  EXPECT_EQ(controller.themeChanges, 1);
}

TEST_F(MyControllerTest, AClosedControllerHearsNothing) {
  CountingController controller;
  // Closed but not destroyed: both routes are then tried, the announced theme change and a direct
  // update().
  controller.close();
  test::switchTheme(ThemeMode::dark);
  controller.update();
  EXPECT_EQ(controller.repaints, 0);
  EXPECT_EQ(controller.themeChanges, 0);
}

TEST_F(MyControllerTest, UpdateIdsRepaintTheirPartsOnly) {
  MyController controller;
  QStringList rebuilt;
  QObject tree, toolbar, whole;
  // On the heap so that it can be deleted while the controller lives. It shares the "toolbar" id,
  // so a subscription that outlived its object would show up as "gone" in the updates below.
  auto* gone = new QObject;
  controller.subscribe(&tree, "ws_stock_tree", [&] { rebuilt << "tree"; });
  controller.subscribe(&toolbar, "toolbar", [&] { rebuilt << "toolbar"; });
  controller.subscribe(&whole, QString(), [&] { rebuilt << "whole"; });
  controller.subscribe(gone, "toolbar", [&] { rebuilt << "gone"; });
  delete gone;

  // The subscriber without an id hears a partial update too, next to the one that was named.
  controller.update({"ws_stock_tree"});
  EXPECT_EQ(rebuilt, (QStringList{"tree", "whole"}));
  rebuilt.clear();
  // An id nobody subscribed to is ignored, and "whole" runs once although two ids were given.
  controller.update({"toolbar", "other"});
  EXPECT_EQ(rebuilt, (QStringList{"toolbar", "whole"}));
  rebuilt.clear();
  // No ids means everyone, in the order of subscription.
  controller.update();
  EXPECT_EQ(rebuilt, (QStringList{"tree", "toolbar", "whole"}));
}

// A screen's controller whose loading runs across a few event-loop turns.
class LoadingController : public MyController {
 public:
  QStringList steps;

  // The timer forces a real suspension, which gives a test the chance to close the controller in
  // between.
  QCoro::Task<int> fetch(int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return value;
  }
  // Each guarded wait is a point where the work ends if the controller has gone. Run to the end it
  // takes about 40 ms, two fetches of 20 ms.
  QCoro::Task<> load() {
    steps << "started";
    const int rows = co_await guard(fetch(42));
    steps << QStringLiteral("got %1").arg(rows);
    co_await guard(fetch(0));
    steps << "finished";
  }
  // The throw comes after a guarded wait, so on a closed or deleted controller it isn't reached
  // and there is nothing to log.
  QCoro::Task<> failing() {
    co_await guard(fetch(1));
    throw std::runtime_error("service unavailable");
  }
};

TEST_F(MyControllerTest, OwnedWorkRunsToTheEndWhileTheControllerIsOpen) {
  LoadingController controller;
  controller.launch(controller.load());
  ASSERT_TRUE(test::waitUntil([&] { return controller.steps.contains("finished"); }));
  EXPECT_EQ(controller.steps, (QStringList{"started", "got 42", "finished"}));
}

TEST_F(MyControllerTest, OwnedWorkStopsQuietlyWhenItsScreenClosedMeanwhile) {
  LoadingController closed;
  // launch() runs the work up to its first wait before it returns, so "started" is already
  // recorded when close() follows.
  closed.launch(closed.load());
  closed.close();
  // 80 ms is twice what the whole load needs, so a step that wrongly went on would have been
  // recorded by now.
  test::processEventsFor(std::chrono::milliseconds(80));
  EXPECT_EQ(closed.steps, QStringList{"started"}) << "nothing ran after the pending step";

  auto* deleted = new LoadingController;
  deleted->launch(deleted->load());
  delete deleted;  // the pending step resumes into nothing and stops
  test::processEventsFor(std::chrono::milliseconds(80));
}

// What a failed root task leaves: one line of the error log naming the failure while the screen is
// open, nothing once it closed, and a controller that is still open and runs its next work.
TEST_F(MyControllerTest, AFailureInOwnedWorkNeverLeavesTheRoot) {
  enum class Meanwhile { nothing, closed, deleted };
  struct Case {
    const char* name;
    Meanwhile meanwhile;
    QStringList logged;
  } cases[] = {
      {"open", Meanwhile::nothing, {"AppError: unhandled failure in MyController : service unavailable"}},
      {"closed meanwhile", Meanwhile::closed, {}},
      {"deleted meanwhile", Meanwhile::deleted, {}},
  };
  // Static because a Qt message handler is a plain function pointer: the lambda can't capture, yet
  // it has to reach the list. It therefore keeps its lines between cases and is cleared in the
  // loop.
  static QStringList records;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // The category of failed root tasks; Qt's own warnings of the offscreen platform are no part.
        if (type == QtWarningMsg && context.category && qstrcmp(context.category, "AppError") == 0)
          records << QStringLiteral("%1: %2").arg(QLatin1String(context.category), message);
      });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    records.clear();
    auto* controller = new LoadingController;
    controller->launch(controller->failing());
    if (c.meanwhile == Meanwhile::closed) controller->close();
    if (c.meanwhile == Meanwhile::deleted) {
      delete controller;
      // Null keeps the later check off the deleted object and turns the delete at the end of the
      // loop into a no-op.
      controller = nullptr;
    }
    if (c.logged.isEmpty()) {
      test::processEventsFor(std::chrono::milliseconds(80));
    } else {
      EXPECT_TRUE(test::waitUntil([] { return !records.isEmpty(); }));
      // The first line has arrived; this extra time would let a second one in, and the comparison
      // below would then fail.
      test::processEventsFor(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(records, c.logged);
    if (controller && c.meanwhile == Meanwhile::nothing) {
      EXPECT_FALSE(controller->isClosed());
      // A second launch on the same controller shows that the failure ended that one task and not
      // the owner.
      controller->launch(controller->load());
      EXPECT_TRUE(test::waitUntil([&] { return controller->steps.contains("finished"); }))
          << "the controller runs no work after the failure";
      EXPECT_EQ(controller->steps, (QStringList{"started", "got 42", "finished"}));
    }
    delete controller;
  }
  // The handler is global to the process, so the previous one is put back for later tests.
  qInstallMessageHandler(previous);
}

// A form's submit: its button shows busy while the request runs, and a failed request is told apart
// from a closed screen.
class SubmittingController : public MyController {
 public:
  bool busy = false;
  // Takes the value of the flag at each repaint, which shows whether the flag was changed before
  // the button was told.
  QList<bool> busyWhenPainted;
  QString outcome;
  test::TaskGate ownGate;
  test::TaskGate* gate = &ownGate;  // a test may hold the request with a gate that outlives the controller
  QObject button;

  SubmittingController() {
    subscribe(&button, QStringLiteral("submit-btn"), [this] { busyWhenPainted << busy; });
  }
  QCoro::Task<> request(bool fails) {
    co_await gate->wait();
    if (fails) throw std::runtime_error("refused");
  }
  QCoro::Task<> submit(bool fails) {
    // The scope sets the flag and repaints the button, and undoes both when it is destroyed. It
    // needs a name: an unnamed one would end with this statement, before the request is even sent.
    const BusyScope scope = busyWhile(busy, QStringLiteral("submit-btn"));
    // Turns an exception of the request into a value, so a failure goes on to the next line. A
    // closed controller ends the coroutine here instead, and the outcome stays empty.
    const Attempt<void> failure = co_await failureOf(request(fails));
    outcome = failure.failed() ? QStringLiteral("failed") : QStringLiteral("sent");
  }
};

TEST_F(MyControllerTest, ABusySubmitShowsItsStateAndTellsFailuresApart) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "succeeding");
    SubmittingController controller;
    controller.launch(controller.submit(fails));
    // Already true, since the submit has run as far as the closed gate.
    EXPECT_TRUE(controller.busy);
    controller.gate->open();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.outcome.isEmpty(); }));
    EXPECT_EQ(controller.outcome, fails ? "failed" : "sent");
    EXPECT_FALSE(controller.busy);
    // Two repaints, the first with the flag on and the second with it off, whether the request
    // succeeds or fails.
    EXPECT_EQ(controller.busyWhenPainted, (QList<bool>{true, false}));
  }
  // Closed or deleted while the request runs: nothing after it runs, and nothing touches a gone
  // controller's flag.
  SubmittingController closed;
  // The request is set to fail, so an outcome of "failed" would show that a closed screen was
  // mistaken for a refusal.
  closed.launch(closed.submit(true));
  closed.close();
  closed.gate->open();
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_TRUE(closed.outcome.isEmpty());

  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing after the delete" : "succeeding after the delete");
    test::TaskGate outside;
    auto* deleted = new SubmittingController;
    // The controller's own gate would be destroyed with it and could no longer be opened. The
    // outer one lets the request resume after the delete.
    deleted->gate = &outside;
    deleted->launch(deleted->submit(fails));
    delete deleted;
    outside.open();  // resumes work whose controller is gone: it must stop without touching it
    test::processEventsFor(std::chrono::milliseconds(20));
  }
}

}  // namespace
