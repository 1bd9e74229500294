/*
 * Runs the confirmation and info dialogs over a real window and checks how each way of closing
 * them ends the task that the show function returned. A test starts the task, finds buttons by
 * object name in the dialog on screen, acts on them, and then runs the task to collect the answer.
 * For the delete dialog, true and false come from its two buttons, while nullopt means it went
 * away without a choice. The last test adds a controller whose state the open dialog has to
 * follow.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "controller/my_controller.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

// The members are public because the lambdas in the table of cases reach find() and window through
// a plain reference to the fixture, which protected access would not allow from a derived test
// class.
class ConfirmDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    test::resetAppearance();
    test::showWindow(&window, QSize(1024, 768));
  }

  // Finds a child of the dialog on screen by object name, once that dialog is exposed. The result
  // is null when no dialog is shown or when the named child is not a T. A failed wait is recorded
  // with ADD_FAILURE, since the ASSERT macros return void and cannot be used in a function that
  // returns a value.
  template <typename T = QWidget>
  T* find(const char* name) {
    auto* dialog = test::shownDialog(&window);
    if (!dialog) return nullptr;
    if (!QTest::qWaitForWindowExposed(dialog)) ADD_FAILURE() << "dialog not shown";
    return dialog->findChild<T*>(QString::fromLatin1(name));
  }

  // Sends Enter straight to the focused widget, or to the dialog when nothing in it has focus, so
  // the test does not depend on the window being active. sendEvent() delivers before it returns,
  // so effects of the key handler can be checked on the next line. A dialog must be open.
  void pressEnter() {
    auto* dialog = test::shownDialog(&window);
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  QWidget window;
};

TEST_F(ConfirmDialogTest, DeleteDialogAnswersByItsButtons) {
  struct Case {
    const char* name;
    std::function<void(ConfirmDialogTest&)> act;
    // What the task has to yield: true for delete, false for cancel, nullopt when the dialog is
    // dismissed by its icon, a click outside or Escape.
    std::optional<bool> answer;
  };
  const Case cases[] = {
      {"delete", [](ConfirmDialogTest& t) { test::click(t.find("confirmDeleteButton")); }, true},
      {"cancel", [](ConfirmDialogTest& t) { test::click(t.find("confirmCancelButton")); }, false},
      {"close icon", [](ConfirmDialogTest& t) { test::click(t.find("formModalClose")); }, std::nullopt},
      {"click outside", [](ConfirmDialogTest& t) { test::click(t.find("formModal"), QPoint(3, 3)); },
       std::nullopt},
      {"Escape", [](ConfirmDialogTest& t) { QTest::keyClick(test::shownDialog(&t.window), Qt::Key_Escape); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto task =
        showDeleteConfirmDialog(&window, QStringLiteral("Delete stock"), QStringLiteral("Are you sure?"));
    auto* frame = find<FormModalTemplate>("formModal");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->card()->width(), 320);
    EXPECT_EQ(frame->card()->height(), 260);
    auto* deleteButton = find<FormTextActionButton>("confirmDeleteButton");
    EXPECT_EQ(static_cast<MyText*>(deleteButton->label())->text(), tr_("delete"));
    EXPECT_EQ(static_cast<MyText*>(deleteButton->label())->textStyle().color, QColor(0xDC3545));
    EXPECT_EQ(find("confirmCancelButton")->width(), 260);
    c.act(*this);
    EXPECT_EQ(test::runTask(std::move(task)), c.answer);
    // The next case looks its widgets up by the same names, so the old dialog must be gone before
    // another one opens.
    EXPECT_TRUE(test::waitUntil([&] { return window.findChild<AppModalDialog*>() == nullptr; }))
        << "the dialog is gone afterwards";
  }
}

TEST_F(ConfirmDialogTest, DeleteDialogHasNoEnterBindingOfItsOwn) {
  auto task = showDeleteConfirmDialog(&window, QStringLiteral("Delete"), QStringLiteral("Sure?"),
                                      QStringLiteral("Purge"));
  EXPECT_EQ(static_cast<MyText*>(find<FormTextActionButton>("confirmDeleteButton")->label())->text(),
            "Purge");
  pressEnter();
  // Enter must neither delete nor cancel here: the dialog is still open, and the false below comes
  // from the cancel button.
  EXPECT_NE(test::shownDialog(&window), nullptr);
  test::click(find("confirmCancelButton"));
  EXPECT_EQ(test::runTask(std::move(task)), false);
}

TEST_F(ConfirmDialogTest, ActionDialogAnswersFalseOnEnterAndTrueOnlyForItsAction) {
  auto task = showActionConfirmDialog(&window, QStringLiteral("Reopen the issue?"), QStringLiteral("Reopen"));
  // Without a fourth argument the action button reads OK; the second dialog below passes its own
  // label.
  EXPECT_EQ(static_cast<MyText*>(find<FormOutlinedButton>("confirmOkButton")->label())->text(), "OK");
  EXPECT_GE(find<FormModalTemplate>("formModal")->card()->height(), 220) << "two stacked buttons need more";
  pressEnter();
  EXPECT_EQ(test::runTask(std::move(task)), false);

  task = showActionConfirmDialog(&window, QStringLiteral("Deactivate?"), QStringLiteral("Tariff"),
                                 QStringLiteral("admin_tariff_deactivate"));
  auto* ok = find<FormOutlinedButton>("confirmOkButton");
  EXPECT_EQ(static_cast<MyText*>(ok->label())->text(), "admin_tariff_deactivate");
  EXPECT_EQ(ok->width(), 260);
  test::click(ok);
  EXPECT_EQ(test::runTask(std::move(task)), true);
}

TEST_F(ConfirmDialogTest, InfoDialogClosesOnOkAndOnEnter) {
  auto task = showInfoDialog(&window, QStringLiteral("Saved"), QStringLiteral("Done"));
  EXPECT_EQ(find<FormModalTemplate>("formModal")->card()->height(), 200);
  pressEnter();
  // There is no answer to compare: the check is that the task ends at all, which it does only once
  // the dialog has closed.
  test::runTask(std::move(task));
  task = showInfoDialog(&window, QStringLiteral("Saved"), QStringLiteral("Done"));
  auto* ok = find<FormPrimaryButton>("infoOkButton");
  EXPECT_EQ(static_cast<MyText*>(ok->label())->text(), "OK");
  test::click(ok);
  test::runTask(std::move(task));
  // A caller may name the button in the user's language.
  task = showInfoDialog(&window, QStringLiteral("Expired"), QStringLiteral("Session"), QStringLiteral("ОК"));
  ok = find<FormPrimaryButton>("infoOkButton");
  EXPECT_EQ(static_cast<MyText*>(ok->label())->text(), "ОК");
  test::click(ok);
  test::runTask(std::move(task));
}

TEST_F(ConfirmDialogTest, DialogDestroyedWithItsParentCompletesWithoutAResult) {
  auto* parent = new QWidget(&window);
  parent->show();
  auto task = showDeleteConfirmDialog(parent, QStringLiteral("Delete"), QStringLiteral("Sure?"));
  // The parent takes the open dialog with it while the task is still pending. The task must then
  // finish with nullopt instead of waiting for an answer that can no longer come.
  delete parent;
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);
}

// The screen's controller: its deletion runs for a while, then fails or succeeds.
class StocksController : public MyController {
 public:
  // Read by the dialog through the busy callback the test passes in; it is true from the start of
  // a deletion until its wait is over.
  bool deleting = false;
  // Makes the first deletion fail and is cleared by it, so the second one succeeds.
  bool failNext = true;

  // Runs up to the sleep within the call itself, so deleting is already true when the key press
  // that started it returns. Each change of the flag is followed by update() with the id the
  // dialog was given, so that the dialog reads the flag again. The dialog is held by a QPointer
  // because it may be destroyed during the 30 ms wait.
  QCoro::Task<> deleteStock(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    deleting = true;
    update({"delete_dialog"});
    co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    // Cleared before the outcome is decided, so the buttons come back after a failure as well.
    deleting = false;
    update({"delete_dialog"});
    if (failNext) {
      failNext = false;
      co_return;  // the error was shown; the dialog stays open
    }
    // Only a successful deletion closes the dialog, and it is the controller that does so, not the
    // button.
    if (guard) guard->accept();
  }
};

TEST_F(ConfirmDialogTest, ReactiveDialogFollowsTheControllerAndClosesOnlyOnSuccess) {
  // Declared before the task so that it outlives it: the dialog keeps the controller's address and
  // both callbacks capture it by reference.
  StocksController controller;
  auto task = showReactiveDeleteConfirmDialog(
      &window, &controller, [&] { return controller.deleting; },
      [&](QDialog* dialog) { return controller.deleteStock(dialog); }, QStringLiteral("Delete stock"),
      QStringLiteral("It goes with its balances."), std::nullopt, QStringLiteral("delete_dialog"));
  // A dialog that closed on the failed deletion would take its buttons with it.
  const QPointer<FormTextActionButton> remove = find<FormTextActionButton>("confirmDeleteButton");
  const QPointer<FormPrimaryButton> cancel = find<FormPrimaryButton>("confirmCancelButton");
  ASSERT_TRUE(remove && cancel);

  pressEnter();  // Enter confirms while not busy
  EXPECT_TRUE(controller.deleting);
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_TRUE(remove->isLoading());
  EXPECT_FALSE(cancel->isEnabled());
  pressEnter();  // ignored while busy
  ASSERT_TRUE(test::waitUntil([&] { return !controller.deleting; }));
  ASSERT_TRUE(remove && cancel);
  EXPECT_TRUE(remove->isEnabled()) << "a failed deletion leaves the dialog open and usable";
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_NE(test::shownDialog(&window), nullptr);

  // The second attempt finds failNext cleared, so the controller accepts the dialog and the task
  // can end.
  test::click(remove);
  test::runTask(std::move(task));
  // Shows that the failing branch really ran, as nothing else clears the flag.
  EXPECT_FALSE(controller.failNext);
}

}  // namespace
