// Messages and the bell in the real program on a (virtual) display against the fake service with the
// demo data, in Russian and in English: a message with the issue card open stands clear of the card's
// title and close button; dialogs opened over it one after another leave it on top, undimmed; the
// bell's panel cuts a long notice's third line with "…". Screenshots go to $ZENMOR_SCREENSHOT_DIR when
// it is set.

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "demo_seed/demo_seed.h"
#include "di/service_locator.h"
#include "domain/usecases/issues_use_cases.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_snackbar.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/widgets/inbox/notifications_inbox_panel.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

// The parameter is the locale. It goes to the program under test and into the screenshot names, so
// each test runs once per language and leaves its own pictures.
class MessagesDisplayTest : public test::ProgramOnFakeTest,
                            public ::testing::WithParamInterface<const char*> {
 protected:
  // GetParam() is static in googletest, so it can be called here even though WithParamInterface is
  // the second base and not yet constructed.
  MessagesDisplayTest() : ProgramOnFakeTest({.locale = QString::fromLatin1(GetParam()), .demo = true}) {}

  // Only the first two letters of the locale are kept: "bell_long_notice" under "ru-RU" gives
  // "bell_long_notice_ru.png", and the English run does not overwrite it.
  QString shotName(const char* what) const {
    return QStringLiteral("%1_%2.png")
        .arg(QString::fromLatin1(what), QString::fromLatin1(GetParam()).left(2));
  }
  void shot(const char* what) {
    // Widgets already handed to deleteLater() are destroyed first, so that none of them is still
    // in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::saveWindowShot(window, shotName(what));
  }
  // A timeout is recorded as a non-fatal failure, because ASSERT_* cannot be used in a function
  // that returns a value. The result is null then, so callers must assert on it before using it.
  AppModalDialog* waitForDialog(const char* name) {
    AppModalDialog* found = nullptr;
    EXPECT_TRUE(test::waitUntil(
        [&] { return (found = test::shownDialog(window, QString::fromLatin1(name))) != nullptr; }, 15s));
    return found;
  }
  // The part's rectangle in the window's coordinates. Its own geometry() would be relative to its
  // direct parent. mapTo() requires `window` to be an ancestor of `part`.
  static QRect placeIn(const QWidget* window, const QWidget* part) {
    return {part->mapTo(window, QPoint(0, 0)), part->size()};
  }
};

TEST_P(MessagesDisplayTest, AMessageStandsClearOfTheCardsTitleAndAboveDialogsOpenedOverIt) {
  ASSERT_NE(openDemoWorkspaceRoute(QStringLiteral("/app/ws/units")), nullptr);
  const PaginatedIssues mine = test::runTask(getIt().get<IssuesUseCases>()->listMine(20, 1, std::nullopt));
  ASSERT_FALSE(mine.items.isEmpty());
  // The task is kept, not run here: the steps below need the card open, and it is run to its end
  // only after the card is rejected at the bottom.
  auto card = showIssueCardDialog(window, false, mine.items.front().id);
  AppModalDialog* dialog = waitForDialog("issueCardDialog");
  ASSERT_NE(dialog, nullptr);
  auto* cardBody = dialog->findChild<IssueCardDialog*>();
  ASSERT_NE(cardBody, nullptr);
  // The dialog can be found while its body is still loading, so the body is waited for separately.
  ASSERT_TRUE(test::waitUntil([&] { return !cardBody->loading(); }, 15s));
  test::processEventsFor(500ms);

  // 1. A message with the card open.
  AppTooltipNotifier::instance().showEvent(QStringLiteral("issues.commented"));
  AppSnackbar* snackbar = AppTooltipNotifier::instance().currentSnackbar();
  ASSERT_NE(snackbar, nullptr);
  // Becomes null when the snackbar is deleted, so the later waits can tell a message that is gone
  // from one that moved to another dialog. A raw pointer would dangle.
  const QPointer<AppSnackbar> shown(snackbar);
  // The message has to belong to the dialog, not the main window: the checks below compare its
  // geometry() with rectangles in the dialog's coordinates.
  ASSERT_EQ(snackbar->window(), dialog);
  auto* frame = dialog->findChild<ReportModalTemplate*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(snackbar->geometry().intersects(placeIn(dialog, frame->titleBar())))
      << "over the card's title";
  EXPECT_FALSE(snackbar->geometry().intersects(placeIn(dialog, frame->closeButton()))) << "over the ×";
  test::processEventsFor(300ms);
  shot("message_over_issue_card");

  // 2. The composer's files, then a confirmation over them: three dialogs, the message on top.
  test::click(dialog->findChild<QWidget*>(QStringLiteral("issueCommentAttach")));
  AppModalDialog* files = waitForDialog("issueFilesDialog");
  ASSERT_NE(files, nullptr);
  // Opened from the content of the files dialog, which makes it the third one. Its task is also
  // held until the dialog has been rejected.
  auto confirm = showDeleteConfirmDialog(files->content(), tr_(QStringLiteral("issue_delete_title")),
                                         tr_(QStringLiteral("issue_delete_warning")));
  // Waits for two things at once: a dialog that is neither the files nor the card, and the message
  // living in it. While the files dialog is still the one found, the condition stays false.
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* top = test::shownDialog(window);
    return top && top != files && top != dialog && shown && shown->window() == top;
  })) << "the message stays under the dialogs";
  AppModalDialog* top = test::shownDialog(window);
  // childAt() returns the visible child at that point, so a widget covering the message's centre
  // would be returned instead of it.
  EXPECT_EQ(top->childAt(shown->geometry().center()), shown.data());
  test::processEventsFor(300ms);
  shot("message_over_three_dialogs");
  // Closed from the top down. Each held task is run to its end once its dialog has been rejected.
  top->reject();
  test::runTask(std::move(confirm));
  files->reject();
  // The message may have ended by itself meanwhile; if it is still there, it must have returned to
  // the card.
  ASSERT_TRUE(test::waitUntil([&] { return !shown || shown->window() == dialog; }));
  dialog->reject();
  test::runTask(std::move(card));
}

TEST_P(MessagesDisplayTest, TheBellsPanelCutsALongNoticesThirdLineWithAnEllipsis) {
  std::string body;
  // size() counts bytes, and a Cyrillic letter takes two in UTF-8, so the text has far fewer than
  // 2000 characters, yet far more than three lines hold.
  while (body.size() < 2000)
    body += "Остатки склада «Центральный» пересчитаны вечерней сменой, расхождения внесены в журнал. ";
  // Sent before the workspace opens, and with long text in both bodies, so that the cut is tested
  // whichever language is shown.
  backend.state().area<test::FakeNotifications>().notify(
      seed.member.id,
      {.type = "admin_broadcast",
       .title = "Inventory of the central stock",
       .body = "The central stock was counted by the evening shift; the differences went into "
               "the journal, each with its reason, and the balances now match the count. " +
               body,
       .titleRu = "Инвентаризация центрального склада",
       .bodyRu = body});
  ASSERT_NE(openDemoWorkspaceRoute(QStringLiteral("/app/ws/units")), nullptr);
  QWidget* bell = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // More than one bell may carry this name; hidden ones are passed over, since a click needs a
    // visible one.
    for (QWidget* candidate : window->findChildren<QWidget*>(QStringLiteral("notificationsBell")))
      if (candidate->isVisible()) bell = candidate;
    return bell != nullptr;
  }));
  test::processEventsFor(500ms);
  test::click(bell);
  NotificationsInboxPanel* panel = nullptr;
  // The panel is looked for inside the window first, then under every top-level widget, in case it
  // opens as a window of its own. One without tiles does not count, so the wait goes on until
  // notices are listed.
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* candidate : window->findChildren<NotificationsInboxPanel*>())
      if (candidate->isVisible() && !candidate->tiles().isEmpty()) panel = candidate;
    if (!panel)
      for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* candidate : top->findChildren<NotificationsInboxPanel*>())
          if (candidate->isVisible() && !candidate->tiles().isEmpty()) panel = candidate;
    return panel != nullptr;
  }));
  test::processEventsFor(300ms);
  const QLabel* longBody = nullptr;
  // The title is matched in either language, as the locale decides which is shown. Without a match
  // longBody stays null and the assertion below stops the test.
  for (NotificationTile* tile : panel->tiles())
    if (tile->notification().title.contains(QStringLiteral("Inventory")) ||
        tile->notification().title.contains(QStringLiteral("Инвентаризация")))
      longBody = tile->findChild<QLabel*>(QStringLiteral("notificationTileBody"));
  ASSERT_NE(longBody, nullptr);
  // The line breaks are in the label's text itself, so splitting at them counts the lines shown.
  // split() yields at least one element even for an empty text, which makes last() valid below.
  const QStringList lines = longBody->text().split(u'\n');
  EXPECT_EQ(lines.size(), 3) << longBody->text().toStdString();
  EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
  shot("bell_long_notice");
}

INSTANTIATE_TEST_SUITE_P(Languages, MessagesDisplayTest, ::testing::Values("ru-RU", "en-US"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // "ru-RU" becomes "ru": googletest allows no hyphen in a parameter's
                           // name.
                           return std::string(info.param).substr(0, 2);
                         });

}  // namespace
