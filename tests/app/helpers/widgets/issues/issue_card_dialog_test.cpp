// The issue card against the fake service: who may do what, the thread as the service sends it, the
// live comment poll (cursor, period, rate limiting, lifecycle, closing statuses) and the actions with
// their failure paths, the issue-gone rule above all.
#include "helpers/widgets/issues/issue_card_dialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "api/pb/issues.pb.h"
#include "controller/apps/support/issue_dialog_services_setup.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_service_state.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/issues/issue_note_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "support/heap_in_use.h"
#include "support/qt_printers.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "support/whole_text_steps.h"
#include "support/workspace_pages_test.h"

namespace {

const std::string kIssues = "/zenmor.IssuesService/";
const std::string kGetIssue = kIssues + "GetIssue";
const std::string kPoll = kIssues + "PollIssueComments";

using CardResult = std::shared_ptr<std::optional<std::optional<bool>>>;

QCoro::Task<> keepResult(QCoro::Task<std::optional<bool>> card, CardResult out) {
  const std::optional<bool> result = co_await std::move(card);
  *out = result;
}

UserIssue issueOf(const char* id, const char* status, const char* reporterId) {
  UserIssue issue;
  issue.id = QString::fromLatin1(id);
  issue.status = QString::fromLatin1(status);
  issue.reporterId = QString::fromLatin1(reporterId);
  return issue;
}

// ---- Who may do what ------------------------------------------------------------------------------

TEST(IssueCardRulesTest, EachViewerAndSideSeesItsOwnActions) {
  const IssueViewer privilegedAuthor{QStringLiteral("me"), true, false};
  const IssueViewer user{QStringLiteral("me"), false, false};
  const IssueViewer root{QStringLiteral("boss"), true, true};
  const UserIssue mineOpen = issueOf("i1", "open", "me");
  const UserIssue othersOpen = issueOf("i1", "in_progress", "someone");
  const UserIssue withdrawn = issueOf("i1", "withdrawn", "someone");
  const UserIssue resolved = issueOf("i1", "resolved", "someone");
  struct Case {
    const char* name;
    IssueViewer viewer;
    std::optional<bool> adminMode;
    const UserIssue* issue;
    IssueCardRules expected;
  };
  // author, admin, reviewerView, resolve, withdraw, reopen, delete, deleteComments, comment
  const Case cases[] = {
      {"privileged author, administrators' list",
       privilegedAuthor,
       true,
       &mineOpen,
       {true, true, true, true, false, false, false, false, true}},
      {"privileged author, own list",
       privilegedAuthor,
       false,
       &mineOpen,
       {true, true, false, false, true, false, false, false, true}},
      {"privileged author, notification without a side",
       privilegedAuthor,
       std::nullopt,
       &mineOpen,
       {true, true, false, true, false, false, false, false, true}},
      {"user who is neither author nor privileged",
       user,
       std::nullopt,
       &othersOpen,
       {false, false, false, false, false, false, false, false, false}},
      {"user author, no side",
       user,
       std::nullopt,
       &mineOpen,
       {true, false, false, false, true, false, false, false, true}},
      {"root on a withdrawn issue",
       root,
       true,
       &withdrawn,
       {false, true, true, false, false, false, true, true, false}},
      {"root on a resolved issue",
       root,
       true,
       &resolved,
       {false, true, true, false, false, true, true, true, false}},
      {"root on an active issue from a notification",
       root,
       std::nullopt,
       &othersOpen,
       {false, true, true, true, false, false, true, true, true}},
      {"no issue loaded", root, true, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(issueCardRules(c.viewer, c.adminMode, c.issue, false, false), c.expected);
  }
  // Locked: no comment deletion; busy: no composer either.
  const IssueCardRules sending = issueCardRules(root, true, &othersOpen, false, true);
  EXPECT_FALSE(sending.canDeleteComments);
  EXPECT_TRUE(sending.canComment);
  const IssueCardRules busy = issueCardRules(root, true, &othersOpen, true, true);
  EXPECT_FALSE(busy.canComment);
  // Signed out: never the author, even of an issue without a reporter.
  EXPECT_FALSE(issueCardRules({}, std::nullopt, &withdrawn, false, false).author);
  const UserIssue noReporter = issueOf("i1", "open", "");
  EXPECT_FALSE(issueCardRules({}, std::nullopt, &noReporter, false, false).author);
}

// ---- The card on the fake service -----------------------------------------------------------------

class IssueCardDialogTest : public test::WorkspacePagesTest {
 protected:
  void SetUp() override {
    WorkspacePagesTest::SetUp();
    installIssueDialogServices();
    test::showWindow(&window, QSize(1200, 900));
    issues = &backend.state().area<test::FakeIssues>();
    adminId = backend.state().addAccount(
        {.email = "support@example.ru", .password = "support-pass", .name = "Поддержка", .acl = 4});
  }

  void TearDown() override {
    if (AppModalDialog* d = test::shownDialog(&window)) d->reject();
    test::waitUntil([&] { return !result || result->has_value(); }, std::chrono::seconds(2));
    AppLifecycle::instance().reportForTesting(AppLifecycleState::resumed);
    WorkspacePagesTest::TearDown();
  }

  static void viewAs(IssueViewer viewer) {
    IssueDialogServices::instance().viewer = [viewer] { return viewer; };
  }
  static IssueViewer rootViewer() { return {QStringLiteral("root-id"), true, true}; }

  std::string memberIssue(const std::string& description = "Отчёт пустой") {
    return issues->addIssue({.reporterId = userId, .summary = "Отчёт", .description = description});
  }

  IssueCardDialog* open(const std::string& id, std::optional<bool> adminMode = std::nullopt,
                        std::optional<UserIssue> initial = std::nullopt) {
    cardIssue = id;
    result = std::make_shared<std::optional<std::optional<bool>>>();
    tasks.push_back(keepResult(
        showIssueCardDialog(&window, adminMode, QString::fromStdString(id), std::move(initial)), result));
    IssueCardDialog* card = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window, QStringLiteral("issueCardDialog"));
      card = d ? d->findChild<IssueCardDialog*>() : nullptr;
      return card != nullptr;
    });
    return card;
  }

  // Opened, loaded and polled once.
  IssueCardDialog* openLoaded(const std::string& id, std::optional<bool> adminMode = std::nullopt) {
    IssueCardDialog* card = open(id, adminMode);
    EXPECT_TRUE(card &&
                test::waitUntil([&] { return !card->loading() && pollCount() >= 1 && !card->polling(); }));
    return card;
  }

  // The polls of the card opened last: a card of an earlier case may still have one on its way, which
  // must neither count nor take that case's scripted answers.
  std::vector<zenmor::PollIssueCommentsRequest> cardPolls() const {
    std::vector<zenmor::PollIssueCommentsRequest> polls;
    for (const test::FakeCall& call : backend.calls(kPoll)) {
      auto request = call.requestAs<zenmor::PollIssueCommentsRequest>();
      if (request.id() == cardIssue) polls.push_back(std::move(request));
    }
    return polls;
  }
  int pollCount() const { return static_cast<int>(cardPolls().size()); }
  std::string lastAfter() const { return cardPolls().back().after(); }

  // Answers the confirmation dialog on screen with its action button.
  void confirm(const char* dialogName, const char* buttonName) {
    AppModalDialog* d = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (d = test::shownDialog(&window, QString::fromLatin1(dialogName))); }));
    auto* button = d->findChild<QWidget*>(QString::fromLatin1(buttonName));
    ASSERT_NE(button, nullptr);
    test::click(button);
  }

  bool closedWith(bool value) {
    return test::waitUntil([&] { return result->has_value(); }) && **result == value;
  }

  // The bubbles on screen; a rebuild shows its new parts on the next turn of the event loop.
  static QList<QWidget*> bubbles(IssueCardDialog* card, const char* kind) {
    QTest::qWait(20);
    QList<QWidget*> out;
    for (QWidget* w : card->findChildren<QWidget*>(QStringLiteral("issueBubble"))) {
      if (w->isVisible() && w->property("bubbleKind").toString() == QLatin1String(kind)) out.append(w);
    }
    return out;
  }
  // The comment bubbles of the thread in the order they stand, read from its layout.
  static QList<QWidget*> threadComments(IssueCardDialog* card) {
    QList<QWidget*> out;
    QLayout* layout = card->threadScroll()->widget()->layout();
    for (int i = 0; i < layout->count(); ++i) {
      QWidget* part = layout->itemAt(i)->widget();
      if (!part || part->isHidden()) continue;
      for (QWidget* w : part->findChildren<QWidget*>(QStringLiteral("issueBubble"))) {
        if (w->property("bubbleKind").toString() == u"comment") out.append(w);
      }
    }
    return out;
  }
  static QStringList idsOf(const QList<QWidget*>& bubbles) {
    QStringList ids;
    for (QWidget* bubble : bubbles) ids.append(bubble->property("commentId").toString());
    return ids;
  }
  // The ids of the issue's comments from `from` up to the end, oldest first.
  QStringList threadIds(const std::string& id, int from) {
    QStringList ids;
    const std::optional<zenmor::Issue> issue = issues->issue(id);
    for (int i = from; issue && i < issue->comments_size(); ++i)
      ids.append(QString::fromStdString(issue->comments(i).id()));
    return ids;
  }
  void addComments(const std::string& id, int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i)
      issues->addComment(id, i % 2 ? userId : adminId, prefix + " " + std::to_string(i));
  }
  static bool dotOn(QWidget* bubble) {
    auto* dot = bubble->findChild<QWidget*>(QStringLiteral("issuePresence"));
    return dot && dot->property("present").toBool();
  }

  test::FakeIssues* issues = nullptr;
  std::string adminId;
  std::string cardIssue;  // the issue of the card opened last
  CardResult result;
  std::vector<QCoro::Task<>> tasks;
  test::ShownMessages messages;
};

TEST_F(IssueCardDialogTest, TheThreadShowsAsSentWithPresenceAndTheComposer) {
  const std::string id = memberIssue("<i>opening</i>");
  issues->addComment(id, adminId, "<img src=x><b>hi</b>");
  issues->setPeerOpen(true);
  IssueCardDialog* card = openLoaded(id, false);
  ASSERT_NE(card, nullptr);

  // The member is the author and not privileged: Withdraw, no Resolve, the composer.
  EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("issueWithdraw")), nullptr);
  EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("issueResolve")), nullptr);
  EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("issueDelete")), nullptr);
  EXPECT_TRUE(card->findChild<QWidget*>(QStringLiteral("issueComposer"))->isVisible());

  const QList<QWidget*> opening = bubbles(card, "opening");
  const QList<QWidget*> comments = bubbles(card, "comment");
  ASSERT_EQ(opening.size(), 1);
  ASSERT_EQ(comments.size(), 1);
  // Markup in the service's texts shows as typed.
  auto* body = comments[0]->findChild<QLabel*>(QStringLiteral("issueBubbleText"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->text(), QStringLiteral("<img src=x><b>hi</b>"));
  EXPECT_EQ(body->textFormat(), Qt::PlainText);
  EXPECT_EQ(opening[0]->findChild<QLabel*>(QStringLiteral("issueBubbleText"))->text(),
            QStringLiteral("<i>opening</i>"));
  // A user never sees the support side's address; the support side stands on the other side.
  EXPECT_EQ(comments[0]->property("authorLabel").toString(), tr_("issue_comment_author_admin"));
  EXPECT_FALSE(comments[0]->property("ownSide").toBool());
  // Own side always has its dot while active; the other side once a poll found it watching.
  EXPECT_TRUE(dotOn(opening[0]));
  EXPECT_TRUE(dotOn(comments[0]));

  issues->setPeerOpen(false);
  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return pollCount() == 2 && !card->polling(); }));
  EXPECT_FALSE(dotOn(bubbles(card, "comment")[0]));
  EXPECT_TRUE(dotOn(bubbles(card, "opening")[0]));
}

TEST_F(IssueCardDialogTest, ThePrivilegedSeeTheAddressAndTheirOwnSide) {
  const std::string id = memberIssue();
  issues->addComment(id, adminId, "answer");
  viewAs({QStringLiteral("another-admin"), true, false});
  IssueCardDialog* card = openLoaded(id, true);
  ASSERT_NE(card, nullptr);
  const QList<QWidget*> comments = bubbles(card, "comment");
  ASSERT_EQ(comments.size(), 1);
  EXPECT_EQ(comments[0]->property("authorLabel").toString(), QStringLiteral("support@example.ru"));
  EXPECT_TRUE(comments[0]->property("ownSide").toBool());
  EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("issueResolve")), nullptr);
}

// A comment of one unbroken megabyte: laid out whole, its bubble held the window for about eleven
// seconds and stretched the card to the word's width. It shows a bounded start that wraps in the card.
TEST_F(IssueCardDialogTest, AnUnbrokenMegabyteCommentOpensInBoundedTimeAndWrapsInsideTheCard) {
  // The same card with a short comment first: what the megabyte may add to it is bounded, whatever the
  // card itself costs on a busy machine under the sanitizers.
  const auto timedOpen = [&](const std::string& comment, QLabel** body) {
    const std::string id = memberIssue();
    issues->addComment(id, adminId, comment);
    const qint64 started = test::threadCpuMs();
    IssueCardDialog* card = openLoaded(id, false);
    const QList<QWidget*> comments = card ? bubbles(card, "comment") : QList<QWidget*>();
    *body =
        comments.size() == 1 ? comments[0]->findChild<QLabel*>(QStringLiteral("issueBubbleText")) : nullptr;
    if (card) (void)card->grab();
    return test::threadCpuMs() - started;
  };
  const auto close = [&] {
    test::shownDialog(&window, QStringLiteral("issueCardDialog"))->reject();
    ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
  };
  QLabel* body = nullptr;
  const qint64 shortMs = timedOpen(std::string(40, 'w'), &body);
  ASSERT_NE(body, nullptr);
  close();
  const qint64 ms = timedOpen(std::string(1024 * 1024, 'w'), &body);
  ASSERT_NE(body, nullptr);
  // Laid out whole, the comment cost about eleven seconds in an optimised build and far more under the
  // sanitizers; its bounded start costs about a second here on a machine shared by several builds.
  EXPECT_LT(ms - shortMs, 5000) << "opening the card took " << ms << " ms against " << shortMs << " ms";
  EXPECT_TRUE(body->text().startsWith(QString(kUnbrokenRunPiece, u'w') + QChar(0x200B)));
  EXPECT_LE(body->text().size(), kMaxLabelTextLength + kMaxLabelTextLength / kUnbrokenRunPiece + 1);
  EXPECT_LE(body->window()->width(), window.width());
  close();
}

// A support request with a pasted log of 3,001 lines: its label holds 200 of them, and selecting and
// copying gave only those, so items 197 to 3,001 were reachable nowhere, for the member and for support
// staff alike. In both cards the label's copy is the whole description, and an action under it opens
// the whole text in a view of any length: read to its last line and copied whole, within a second of
// the interface thread (scaled as timing bounds are under the sanitizers).
TEST_F(IssueCardDialogTest, ALongDescriptionIsReadToItsLastLineAndCopiedWholeInBothCards) {
  std::string log;
  // A pasted log of 3,001 lines of a hundred characters (300 KB), as support requests carry them.
  for (int i = 1; i <= 3001; ++i)
    log += "item " + std::to_string(i) +
           ": REQ List [OK] 2026-12-24T12:00:00.123Z zenmor.data GrpcWsStocksApi::list took 42 ms of 5000\n";
  log.pop_back();
  const QString description = QString::fromStdString(log);
  const struct {
    const char* name;
    std::optional<bool> adminMode;
  } cards[] = {{"the member's card", false}, {"the support staff's card", true}};
  for (const auto& c : cards) {
    SCOPED_TRACE(c.name);
    if (c.adminMode == true) viewAs({QStringLiteral("another-admin"), true, false});
    const std::string id = memberIssue(log);
    issues->addComment(id, adminId, "Проверьте остатки на складе");
    const qint64 started = test::threadCpuMs();
    IssueCardDialog* card = openLoaded(id, c.adminMode);
    ASSERT_NE(card, nullptr);
    const QList<QWidget*> opening = bubbles(card, "opening");
    ASSERT_EQ(opening.size(), 1);
    auto* body = opening[0]->findChild<QLabel*>(QStringLiteral("issueBubbleText"));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->text().contains(QStringLiteral("item 3001:"))) << "the label holds a bounded start";

    // The label's copy, by its shortcut, is the whole text; a part of it copies as it stands. A short
    // comment shows whole, with nothing more to open.
    EXPECT_TRUE(test::copiedFromLabel(body) == description) << "the label's copy";
    EXPECT_EQ(test::copiedFromLabel(body, 6, 4), QStringLiteral(": RE"));
    // And so is its menu's, after its "Select all".
    const auto menuAction = [body](const char* key) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), body->mapToGlobal(QPoint(4, 4)));
      QCoreApplication::sendEvent(body, &event);
      QAction* found = nullptr;
      for (QMenu* menu : body->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions())
          if (menu->isVisible() && action->text() == tr_(QString::fromLatin1(key))) found = action;
      }
      return found;
    };
    QAction* selectAll = menuAction("text_select_all");
    ASSERT_NE(selectAll, nullptr);
    selectAll->trigger();
    QGuiApplication::clipboard()->clear();
    QAction* copy = menuAction("copy_to_clipboard");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == description) << "the menu's copy";
    for (QMenu* menu : body->findChildren<QMenu*>()) menu->close();
    const QList<QWidget*> comments = bubbles(card, "comment");
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0]->findChild<QWidget*>(QStringLiteral("wholeTextOpen")), nullptr);
    auto* comment = comments[0]->findChild<QLabel*>(QStringLiteral("issueBubbleText"));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(test::copiedFromLabel(comment, 10, 7), QStringLiteral("остатки"));

    OutsideTextView* view = test::openWholeText(&window, opening[0]);
    ASSERT_NE(view, nullptr) << "no way to the rest";
    AppModalDialog* reading = test::shownDialog(&window, QStringLiteral("wholeTextDialog"));
    QTest::keyClick(reading->focusWidget(), Qt::Key_End, Qt::ControlModifier);
    (void)reading->grab();
    const QString last = view->cursorForPosition(QPoint(4, view->viewport()->height() - 8)).block().text();
    EXPECT_TRUE(last.contains(QStringLiteral("item 3001:"))) << last.toStdString();
    view->selectAll();
    view->copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == description) << "the whole view's copy";
    const qint64 ms = test::threadCpuMs() - started;
    std::cout << "  " << c.name << ": opened, read to the end and copied in " << ms
              << " ms of the interface thread" << std::endl;
    EXPECT_LT(ms, test::kHostileBoundMs / 5);

    reading->reject();
    ASSERT_TRUE(
        test::waitUntil([&] { return !test::shownDialog(&window, QStringLiteral("wholeTextDialog")); }));
    test::shownDialog(&window, QStringLiteral("issueCardDialog"))->reject();
    ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
  }
}

// An issue whose id the service sends as 256 KB of letters each on its own line: the card takes the
// id's first group for the name of the issue's log, a name a file system takes (the whole id made one
// of 128,000 letters, after a regular expression's match for every line on each build of the thread).
TEST_F(IssueCardDialogTest, AnIdOfManyLinesGivesTheLogAFileNameAFileSystemTakes) {
  const std::string id = memberIssue();
  std::string lines;
  while (lines.size() < 256 * 1024) lines += "x\n";
  backend.setResponseMutator(kGetIssue, [lines](google::protobuf::Message& answer, const test::FakeCall&) {
    static_cast<zenmor::IssueResponse&>(answer).mutable_issue()->set_id(lines);
  });
  const qint64 started = test::threadCpuMs();
  IssueCardDialog* card = open(id, false);
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !card->loading() && card->issue().has_value(); }));
  (void)card->grab();
  const qint64 ms = test::threadCpuMs() - started;
  const QList<IssueFile> files = card->issue()->openingFiles();
  ASSERT_FALSE(files.isEmpty());
  EXPECT_LT(files.first().filename.toUtf8().size(), 255) << files.first().filename.size() << " characters";
  EXPECT_TRUE(
      files.first().filename.endsWith(QString(kIssueLogIdFragmentLength, u'x') + QStringLiteral(".zip")));
  EXPECT_LT(ms, test::kHostileBoundMs / 5) << "opening the card took " << ms << " ms";
  backend.clearResponseMutator(kGetIssue);
}

// ---- Long threads ---------------------------------------------------------------------------------

// What the work on a long thread may cost the interface thread: a second, scaled as the project scales
// timing bounds for the sanitized build.
constexpr qint64 kThreadBoundMs = test::kHostileBoundMs / 5;

// A thread of three thousand comments was built whole on opening (about nineteen seconds) and again on
// every poll that brought anything (a minute and more for a poll of a thousand). The card shows the
// newest page: opening and polling cost what that page costs, whatever the thread's length. Each step
// is timed on a thread of 3000 against the same step on a thread of 1000: what the answers themselves
// cost (their conversion, the support log that keeps the first thousand comments of each) is alike
// for both, what the card builds must be too.
TEST_F(IssueCardDialogTest, AThreadOfThousandsOpensAndPollsInTheTimeOfItsNewestPage) {
  struct Timed {
    qint64 openMs = 0;
    qint64 pollMs = 0;
  };
  const auto openAndPoll = [&](int comments, const char* name) {
    Timed timed;
    const std::string id = memberIssue();
    addComments(id, comments, "comment");
    const qint64 heapBefore = test::heapInUse();
    qint64 started = test::threadCpuMs();
    IssueCardDialog* card = openLoaded(id, false);
    if (!card) return timed;
    (void)card->grab();
    timed.openMs = test::threadCpuMs() - started;
    // The newest comments, in the thread's order, under a control that offers the earlier ones.
    EXPECT_EQ(idsOf(threadComments(card)), threadIds(id, comments - int(kIssueThreadPage)));
    auto* earlier = card->findChild<QWidget*>(QStringLiteral("issueEarlierComments"));
    EXPECT_TRUE(earlier && earlier->isVisible());

    // A poll that brings a thousand more shows the newest page again: it does not build them all.
    addComments(id, 1000, "more");
    started = test::threadCpuMs();
    card->tick();
    EXPECT_TRUE(test::waitUntil(
        [&] { return card->issue()->comments.size() == comments + 1000 && !card->polling(); }));
    QTest::qWait(20);
    (void)card->grab();
    timed.pollMs = test::threadCpuMs() - started;
    EXPECT_EQ(idsOf(threadComments(card)), threadIds(id, comments + 1000 - int(kIssueThreadPage)));
    std::cout << "  " << name << ": opening " << timed.openMs << " ms, a poll of 1000 " << timed.pollMs
              << " ms of the interface thread; the card holds " << (test::heapInUse() - heapBefore) / 1024
              << " KiB" << std::endl;
    test::shownDialog(&window, QStringLiteral("issueCardDialog"))->reject();
    EXPECT_TRUE(test::waitUntil([&] { return result->has_value(); }));
    return timed;
  };
  // The longer first: it also pays for what the first card of a program costs.
  const Timed longer = openAndPoll(3000, "3000 comments");
  const Timed shorter = openAndPoll(1000, "1000 comments");
  EXPECT_LT(longer.openMs - shorter.openMs, kThreadBoundMs);
  EXPECT_LT(longer.pollMs - shorter.pollMs, kThreadBoundMs);
}

// A poll appends what it brings under the bubbles on screen: those stay the same widgets, and the other
// side's coming moves their dots in place.
TEST_F(IssueCardDialogTest, APollAppendsNewCommentsAndKeepsTheBubblesOnScreen) {
  const std::string id = memberIssue();
  addComments(id, 5, "old");
  IssueCardDialog* card = openLoaded(id, false);
  ASSERT_NE(card, nullptr);
  const QList<QWidget*> before = threadComments(card);
  ASSERT_EQ(before.size(), 5);
  QList<QPointer<QWidget>> kept;
  for (QWidget* bubble : before) kept.append(bubble);
  QWidget* supportBubble = before[0];  // the first comment is the support side's
  ASSERT_FALSE(dotOn(supportBubble));

  addComments(id, 3, "new");
  issues->setPeerOpen(true);
  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return card->issue()->comments.size() == 8 && !card->polling(); }));
  QTest::qWait(20);
  const QList<QWidget*> after = threadComments(card);
  ASSERT_EQ(after.size(), 8);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(kept[i].isNull());
    EXPECT_EQ(after[i], kept[i].data());
    EXPECT_TRUE(kept[i]->isVisible());
  }
  EXPECT_EQ(idsOf(after), threadIds(id, 0));
  EXPECT_TRUE(dotOn(supportBubble));
  EXPECT_TRUE(dotOn(after[5]));  // a new comment of the support side has it as well
  EXPECT_EQ(card->pollAfter(), threadIds(id, 7).value(0));
}

// The earlier control shows the comments before those on screen a page at a time, in the thread's order,
// and goes once nothing is left above; its text is keyed in both languages.
TEST_F(IssueCardDialogTest, TheEarlierControlUnfoldsTheThreadInOrder) {
  const std::string id = memberIssue();
  addComments(id, 120, "comment");
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    IssueCardDialog* card = openLoaded(id, false);
    ASSERT_NE(card, nullptr);
    card->stopLiveTimer();
    auto* earlier = card->findChild<QWidget*>(QStringLiteral("issueEarlierComments"));
    ASSERT_NE(earlier, nullptr);
    const QString text =
        tr_(QStringLiteral("issue_comments_earlier"), {{QStringLiteral("count"), QStringLiteral("70")}});
    EXPECT_FALSE(text.startsWith(QStringLiteral("issue_")));
    EXPECT_TRUE(text.contains(u"70"));
    auto* label = earlier->findChild<MyText*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->displayText(), text);
    const QList<QWidget*> newest = threadComments(card);
    ASSERT_EQ(newest.size(), 50);

    test::click(earlier);
    QTest::qWait(20);
    const QList<QWidget*> more = threadComments(card);
    EXPECT_EQ(idsOf(more), threadIds(id, 20));
    // Those on screen before stay where they were in the list: under the earlier ones.
    EXPECT_EQ(more.mid(50), newest);
    EXPECT_EQ(label->displayText(), tr_(QStringLiteral("issue_comments_earlier"),
                                        {{QStringLiteral("count"), QStringLiteral("20")}}));

    test::click(earlier);
    QTest::qWait(20);
    EXPECT_EQ(idsOf(threadComments(card)), threadIds(id, 0));
    EXPECT_FALSE(earlier->isVisible());

    test::shownDialog(&window, QStringLiteral("issueCardDialog"))->reject();
    ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

// The header's text buttons hold their whole labels with room on both sides, in either language: the
// author's Withdraw, the support side's Resolve, and Reopen of a resolved request.
TEST_F(IssueCardDialogTest, TheHeaderButtonsHoldTheirWholeLabels) {
  const std::string openIssue = memberIssue();
  const std::string resolvedIssue = memberIssue();
  issues->resolveIssue(resolvedIssue, adminId, "готово");
  const struct {
    const char* button;
    const std::string* issue;
    bool admin;
  } cases[] = {{"issueWithdraw", &openIssue, false},
               {"issueResolve", &openIssue, true},
               {"issueReopen", &resolvedIssue, true}};
  for (const Language& language : Language::languages()) {
    test::runTask(ThemeCustomizer::changeLanguage(language));
    for (const auto& c : cases) {
      SCOPED_TRACE(language.code().toStdString() + " " + c.button);
      viewAs(c.admin ? rootViewer() : IssueViewer{QString::fromStdString(userId), false, false});
      IssueCardDialog* card = open(*c.issue, c.admin);
      ASSERT_NE(card, nullptr);
      QWidget* button = nullptr;
      ASSERT_TRUE(test::waitUntil([&] {
        button = card->findChild<QWidget*>(QString::fromLatin1(c.button));
        return !card->loading() && button && button->isVisible();
      }));
      QCoreApplication::processEvents();
      EXPECT_TRUE(test::showsWholeText(button->findChild<MyText*>(), button, 12));
      test::shownDialog(&window, QStringLiteral("issueCardDialog"))->reject();
      ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
    }
  }
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

TEST_F(IssueCardDialogTest, ThePollFollowsTheThreadEveryThreeSeconds) {
  const std::string id = memberIssue();
  IssueCardDialog* card = openLoaded(id);
  ASSERT_NE(card, nullptr);
  // An empty thread polls after the issue itself.
  EXPECT_EQ(lastAfter(), id);
  EXPECT_EQ(card->pollAfter(), QString::fromStdString(id));
  ASSERT_TRUE(card->liveTimer()->isActive());
  EXPECT_EQ(card->liveTimer()->interval(), kIssuePollIntervalMs);

  const std::string c1 = issues->addComment(id, adminId, "first answer");
  const int before = pollCount();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(
      test::waitUntil([&] { return pollCount() > before && !card->polling(); }, std::chrono::seconds(6)));
  EXPECT_GE(clock.elapsed(), 2500);
  ASSERT_EQ(card->issue()->comments.size(), 1);
  EXPECT_EQ(card->issue()->comments[0].id, QString::fromStdString(c1));
  EXPECT_EQ(card->pollAfter(), QString::fromStdString(c1));

  // The next poll asks after the comment the card now holds; the period stays.
  ASSERT_TRUE(test::waitUntil([&] { return pollCount() > before + 1; }, std::chrono::seconds(6)));
  EXPECT_EQ(lastAfter(), c1);
  EXPECT_EQ(card->liveTimer()->interval(), kIssuePollIntervalMs);
}

TEST_F(IssueCardDialogTest, RateLimitingSlowsThePollUntilTheAppComesBack) {
  const struct {
    const char* name;
    test::FakeIssues::RateLimit kind;
  } cases[] = {{"http 429", test::FakeIssues::RateLimit::http429},
               {"code 11000", test::FakeIssues::RateLimit::code11000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = memberIssue();
    issues->rateLimitPolls(id, 1, c.kind);
    IssueCardDialog* card = openLoaded(id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->liveTimer()->interval(), kIssueRateLimitedPollIntervalMs);
    EXPECT_TRUE(messages.texts().isEmpty());

    // Successful polls keep the longer period.
    card->tick();
    ASSERT_TRUE(test::waitUntil([&] { return pollCount() == 2 && !card->polling(); }));
    EXPECT_TRUE(card->liveTimer()->isActive());
    EXPECT_EQ(card->liveTimer()->interval(), kIssueRateLimitedPollIntervalMs);

    // Leaving the foreground stops the poll; coming back polls at once at the normal period.
    AppLifecycle::instance().reportForTesting(AppLifecycleState::inactive);
    EXPECT_FALSE(card->liveTimer()->isActive());
    AppLifecycle::instance().reportForTesting(AppLifecycleState::resumed);
    EXPECT_TRUE(test::waitUntil([&] { return pollCount() == 3; }));
    EXPECT_TRUE(card->liveTimer()->isActive());
    EXPECT_EQ(card->liveTimer()->interval(), kIssuePollIntervalMs);

    test::shownDialog(&window)->reject();
    ASSERT_TRUE(test::waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, std::nullopt);
    backend.clearCalls();
  }
}

TEST_F(IssueCardDialogTest, APollFindingTheIssueResolvedReloadsItOnceAndStops) {
  const std::string id = memberIssue();
  issues->setPeerOpen(true);
  IssueCardDialog* card = openLoaded(id);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->peerOpen());
  const int revision = IssuesListSync::instance().revision().value();
  issues->resolveIssue(id, adminId, "Исправлено");

  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return backend.calls(kGetIssue).size() == 2 && !card->polling(); }));
  EXPECT_FALSE(card->liveTimer()->isActive());
  EXPECT_FALSE(card->peerOpen());
  EXPECT_EQ(IssuesListSync::instance().revision().value(), revision + 1);
  const QList<QWidget*> resolution = bubbles(card, "resolution");
  ASSERT_EQ(resolution.size(), 1);
  EXPECT_EQ(resolution[0]->property("bodyText").toString(), QStringLiteral("Исправлено"));
  // Closed: no composer, and ticks no longer ask.
  EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("issueComposer"))->isVisible());
  card->tick();
  QTest::qWait(100);
  EXPECT_EQ(pollCount(), 2);
  EXPECT_EQ(backend.calls(kGetIssue).size(), 2u);
}

TEST_F(IssueCardDialogTest, AGoneIssueClosesTheCardWithTrue) {
  // The poll, resolve and the first load, each meeting a deleted issue.
  const struct {
    const char* name;
    test::FakeIssues::GoneAnswer answer;
    bool resolve;  // else the poll meets it
  } cases[] = {{"poll, not found", test::FakeIssues::GoneAnswer::notFound, false},
               {"poll, code 30000", test::FakeIssues::GoneAnswer::deletedCode, false},
               {"resolve, gRPC 5", test::FakeIssues::GoneAnswer::notFound, true}};
  viewAs(rootViewer());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    issues->setGoneAnswer(c.answer);
    const std::string id = memberIssue();
    IssueCardDialog* card = openLoaded(id, true);
    ASSERT_NE(card, nullptr);
    const int unread = static_cast<int>(backend.calls(rpc::kNotificationsGetUnreadCount).size());
    issues->removeIssue(id);
    if (c.resolve) {
      card->resolveIssue();
      AppModalDialog* note = nullptr;
      ASSERT_TRUE(
          test::waitUntil([&] { return (note = test::shownDialog(&window)) && note != card->window(); }));
      auto* compose = note->findChild<IssueComposeDialog*>();
      ASSERT_NE(compose, nullptr);
      compose->submit();
    } else {
      card->tick();
    }
    ASSERT_TRUE(closedWith(true));
    EXPECT_EQ(messages.last(), tr_("issue_deleted"));
    QList<QString> listed{QString::fromStdString(id), QStringLiteral("other")};
    EXPECT_EQ(IssuesListSync::instance().withoutRemoved(listed, [](const QString& s) { return s; }),
              QList<QString>{QStringLiteral("other")});
    EXPECT_TRUE(test::waitUntil(
        [&] { return static_cast<int>(backend.calls(rpc::kNotificationsGetUnreadCount).size()) > unread; }));
  }
  issues->setGoneAnswer(test::FakeIssues::GoneAnswer::notFound);
  // A card whose first load finds nothing closes at once.
  messages.clear();
  open("no-such-issue");
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(messages.last(), tr_("issue_deleted"));
}

TEST_F(IssueCardDialogTest, DeletingACommentDropsItEvenWhenItWasAlreadyGone) {
  viewAs(rootViewer());
  const std::string id = memberIssue();
  const std::string c1 = issues->addComment(id, adminId, "one");
  issues->addComment(id, userId, "two");
  IssueCardDialog* card = openLoaded(id, true);
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(bubbles(card, "comment").size(), 2);

  // Another client deleted it first: the service answers not-found for the comment alone.
  issues->removeComment(id, c1);
  const std::size_t loads = backend.calls(kGetIssue).size();
  card->deleteComment(QString::fromStdString(c1));
  confirm("deleteConfirmDialog", "confirmDeleteButton");
  ASSERT_TRUE(test::waitUntil([&] { return backend.calls(kGetIssue).size() == loads + 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return card->issue()->comments.size() == 1; }));
  EXPECT_FALSE(result->has_value());
  EXPECT_TRUE(test::waitUntil([&] { return bubbles(card, "comment").size() == 1; }));
  EXPECT_EQ(card->pollAfter(), card->issue()->comments.last().id);
}

TEST_F(IssueCardDialogTest, AnUnchangedPollTellsNobodyAfterTheFirst) {
  const std::string id = memberIssue();
  issues->addComment(id, adminId, "answer");
  IssueCardDialog* card = openLoaded(id);
  ASSERT_NE(card, nullptr);
  // The first poll of a card refreshes the inbox even with nothing new.
  ASSERT_TRUE(test::waitUntil([&] { return !backend.calls(rpc::kNotificationsGetUnreadCount).empty(); }));
  test::processEventsFor(std::chrono::milliseconds(100));
  const std::size_t unread = backend.calls(rpc::kNotificationsGetUnreadCount).size();
  const int revision = IssuesListSync::instance().revision().value();
  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return pollCount() == 2 && !card->polling(); }));
  test::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(backend.calls(rpc::kNotificationsGetUnreadCount).size(), unread);
  EXPECT_EQ(IssuesListSync::instance().revision().value(), revision);

  // A new status alone tells the lists and keeps the period; a new comment refreshes the inbox.
  issues->setStatus(id, "open");
  issues->addComment(id, userId, "more");
  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return pollCount() == 3 && !card->polling(); }));
  EXPECT_EQ(card->issue()->status, QStringLiteral("open"));
  EXPECT_EQ(IssuesListSync::instance().revision().value(), revision + 1);
  EXPECT_TRUE(
      test::waitUntil([&] { return backend.calls(rpc::kNotificationsGetUnreadCount).size() > unread; }));
  EXPECT_EQ(card->liveTimer()->interval(), kIssuePollIntervalMs);
}

TEST_F(IssueCardDialogTest, NewCommentsMoveTheThreadOnlyForAReaderAtItsEndOrAfterOwnSend) {
  const std::string id = memberIssue();
  for (int i = 0; i < 30; ++i) issues->addComment(id, i % 2 ? userId : adminId, "line " + std::to_string(i));
  IssueCardDialog* card = openLoaded(id);
  ASSERT_NE(card, nullptr);
  QScrollBar* bar = card->threadScroll()->verticalScrollBar();
  ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 200 && bar->value() == bar->maximum(); }));
  EXPECT_TRUE(card->nearThreadBottom());
  // The opening jump holds the end while the thread is laid out, for a second.
  test::processEventsFor(std::chrono::milliseconds(1100));
  EXPECT_EQ(bar->value(), bar->maximum());

  // Scrolled up: another's comment leaves the reader where they are.
  bar->setValue(bar->maximum() - 200);
  EXPECT_FALSE(card->nearThreadBottom());
  const int readerAt = bar->value();
  issues->addComment(id, adminId, "news");
  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return card->issue()->comments.size() == 31 && !card->polling(); }));
  test::processEventsFor(std::chrono::milliseconds(400));
  EXPECT_EQ(bar->value(), readerAt);

  // After an own comment the next poll that brings comments goes to the end, even scrolled up.
  card->composerField()->insertPlainText(QStringLiteral("mine"));
  card->sendComment();
  ASSERT_TRUE(test::waitUntil([&] { return !card->sending() && card->issue()->comments.size() == 32; }));
  test::processEventsFor(std::chrono::milliseconds(200));
  bar->setValue(bar->maximum() - 200);
  issues->addComment(id, adminId, "reply");
  card->tick();
  ASSERT_TRUE(test::waitUntil([&] { return card->issue()->comments.size() == 33 && !card->polling(); }));
  EXPECT_TRUE(test::waitUntil([&] { return bar->value() >= bar->maximum() - 2; }));
}

// A busy machine: the frames after the jump take longer than the hold, and the thread grows only then.
// The end still holds, until the reader moves the thread.
TEST_F(IssueCardDialogTest, TheJumpToTheEndHoldsWhenTheLayoutLandsLate) {
  const std::string id = memberIssue();
  for (int i = 0; i < 30; ++i) issues->addComment(id, adminId, "line " + std::to_string(i));
  IssueCardDialog* card = openLoaded(id);
  ASSERT_NE(card, nullptr);
  card->stopLiveTimer();
  QScrollBar* bar = card->threadScroll()->verticalScrollBar();
  ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 200 && bar->value() == bar->maximum(); }));
  // The event loop is held past the hold, as by a long layout; then the thread grows where its
  // comments go, above its end mark. On a busy machine that can come between the two jump frames.
  const auto growLate = [&](bool afterBothFrames) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    QCoreApplication::processEvents();
    if (afterBothFrames) test::processEventsFor(std::chrono::milliseconds(50));
    const int before = bar->maximum();
    auto* layout = qobject_cast<QBoxLayout*>(card->threadScroll()->widget()->layout());
    if (!layout) return false;
    auto* late = new QWidget;
    late->setFixedHeight(300);
    layout->insertWidget(layout->indexOf(card->findChild<QWidget*>(QStringLiteral("issueThreadEnd"))), late);
    if (!test::waitUntil([&] { return bar->maximum() > before; })) return false;
    test::processEventsFor(std::chrono::milliseconds(100));  // the second jump frame has come by now
    return true;
  };

  for (const bool afterBothFrames : {true, false}) {
    SCOPED_TRACE(afterBothFrames ? "after both jump frames" : "between the jump frames");
    card->scrollThreadToEnd(true);
    ASSERT_TRUE(growLate(afterBothFrames));
    EXPECT_EQ(bar->value(), bar->maximum());
  }

  card->scrollThreadToEnd(true);
  test::processEventsFor(std::chrono::milliseconds(50));
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  const int readerAt = bar->value();
  ASSERT_TRUE(growLate(true));
  EXPECT_EQ(bar->value(), readerAt);
}

TEST_F(IssueCardDialogTest, DeletingACommentOfADeletedIssueClosesTheCard) {
  viewAs(rootViewer());
  issues->setGoneAnswer(test::FakeIssues::GoneAnswer::deletedCode);
  const std::string id = memberIssue();
  const std::string c1 = issues->addComment(id, adminId, "one");
  IssueCardDialog* card = openLoaded(id, true);
  ASSERT_NE(card, nullptr);
  card->stopLiveTimer();
  issues->removeIssue(id);
  card->deleteComment(QString::fromStdString(c1));
  confirm("deleteConfirmDialog", "confirmDeleteButton");
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(messages.last(), QStringLiteral("This request no longer exists."));
}

TEST_F(IssueCardDialogTest, SendingACommentReplacesTheThreadAndClearsTheComposer) {
  const std::string id = memberIssue();
  IssueCardDialog* card = openLoaded(id);
  ASSERT_NE(card, nullptr);
  ShiftEnterTextField* field = card->composerField();
  auto* send = card->findChild<QToolButton*>(QStringLiteral("issueCommentSend"));

  // Blank: neither the button nor Enter sends; the guard names the reason.
  QTest::keyClicks(field, QStringLiteral("   "));
  EXPECT_FALSE(send->isEnabled());
  QTest::keyClick(field, Qt::Key_Return);
  card->sendComment();
  EXPECT_EQ(messages.last(), QStringLiteral("Write a comment or attach a file."));
  EXPECT_TRUE(backend.calls(kIssues + "CreateIssueComment").empty());

  field->clear();
  field->insertPlainText(QStringLiteral("  спасибо  "));
  EXPECT_TRUE(send->isEnabled());
  const int revision = IssuesListSync::instance().revision().value();
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return !card->sending() && card->issue()->comments.size() == 1; }));
  const auto call = backend.lastCall(kIssues + "CreateIssueComment");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->requestAs<zenmor::CreateIssueCommentRequest>().body(), "спасибо");
  EXPECT_EQ(field->toPlainText(), QString());
  EXPECT_EQ(card->pollAfter(), card->issue()->comments[0].id);
  EXPECT_EQ(IssuesListSync::instance().revision().value(), revision + 1);
  // A failed send keeps the text.
  backend.setHandler(kIssues + "CreateIssueComment", [](const test::FakeCall&) {
    return test::FakeReply::status(grpc::StatusCode::UNAVAILABLE);
  });
  field->insertPlainText(QStringLiteral("ещё"));
  card->sendComment();
  ASSERT_TRUE(test::waitUntil([&] { return !card->sending(); }));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("ещё"));
  EXPECT_FALSE(result->has_value());
}

TEST_F(IssueCardDialogTest, WithdrawAndDeleteEndTheIssueAndCloseTheCardWithTrue) {
  // Withdraw, by the author from their own list: the reason goes trimmed.
  const std::string mine = memberIssue();
  IssueCardDialog* card = openLoaded(mine, false);
  ASSERT_NE(card, nullptr);
  card->withdrawIssue();
  AppModalDialog* note = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (note = test::shownDialog(&window)) && note != card->window(); }));
  auto* compose = note->findChild<IssueComposeDialog*>();
  ASSERT_NE(compose, nullptr);
  compose->field()->insertPlainText(QStringLiteral("  сам разобрался  "));
  compose->submit();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(issues->issue(mine)->status(), "withdrawn");
  EXPECT_EQ(backend.lastCall(kIssues + "WithdrawIssue")->requestAs<zenmor::WithdrawIssueRequest>().reason(),
            "сам разобрался");
  EXPECT_EQ(messages.last(), QStringLiteral("The request has been withdrawn."));

  // Delete, by root: the lists drop the issue.
  viewAs(rootViewer());
  const std::string other = memberIssue();
  card = openLoaded(other, true);
  ASSERT_NE(card, nullptr);
  card->deleteIssue();
  confirm("deleteConfirmDialog", "confirmDeleteButton");
  ASSERT_TRUE(closedWith(true));
  EXPECT_FALSE(issues->issue(other).has_value());
  EXPECT_TRUE(IssuesListSync::instance().removedIds().contains(QString::fromStdString(other)));
  EXPECT_EQ(messages.last(), QStringLiteral("The request has been deleted."));
}

TEST_F(IssueCardDialogTest, AReopenWhoseReloadFailsStillShowsTheIssueOpenAndPolls) {
  viewAs(rootViewer());
  const std::string id = memberIssue();
  issues->resolveIssue(id, adminId, "готово");
  IssueCardDialog* card = open(id, true);
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !card->loading(); }));
  EXPECT_FALSE(card->liveTimer()->isActive());
  ASSERT_NE(card->findChild<QWidget*>(QStringLiteral("issueReopen")), nullptr);

  backend.setHandler(kGetIssue, [](const test::FakeCall&) {
    return test::FakeReply::status(grpc::StatusCode::UNAVAILABLE);
  });
  const int revision = IssuesListSync::instance().revision().value();
  card->reopenIssue();
  confirm("actionConfirmDialog", "confirmOkButton");
  ASSERT_TRUE(test::waitUntil([&] { return !card->busy() && card->issue()->status == u"open"; }));
  EXPECT_EQ(issues->issue(id)->status(), "open");
  EXPECT_FALSE(card->issue()->hasResolution());
  EXPECT_TRUE(card->liveTimer()->isActive());
  EXPECT_EQ(card->liveTimer()->interval(), kIssuePollIntervalMs);
  EXPECT_EQ(IssuesListSync::instance().revision().value(), revision + 1);
  // The reopen is told first, then the failed reload.
  ASSERT_EQ(messages.texts().size(), 2);
  EXPECT_EQ(messages.texts()[0], QStringLiteral("The request is open again."));
  EXPECT_FALSE(result->has_value());
}

TEST_F(IssueCardDialogTest, AnInitialIssueShowsAtOnceAndStaysWhenTheLoadFails) {
  backend.setHandler(kGetIssue, [](const test::FakeCall&) {
    return test::FakeReply::status(grpc::StatusCode::UNAVAILABLE);
  });
  UserIssue initial = issueOf("known-id", "open", "someone");
  initial.summary = QStringLiteral("Известное");
  IssueCardDialog* card = open("known-id", std::nullopt, initial);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->pollAfter(), QStringLiteral("known-id"));
  ASSERT_TRUE(test::waitUntil([&] { return !card->loading(); }));
  ASSERT_TRUE(card->issue().has_value());
  EXPECT_EQ(card->issue()->summary, QStringLiteral("Известное"));
  EXPECT_FALSE(result->has_value());
}

}  // namespace
