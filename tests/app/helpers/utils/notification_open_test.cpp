// Opening an inbox item's target from a clicked OS notification, and the broadcast viewer, against the
// fake back end with a signed-in user.
#include <gtest/gtest.h>

#include "fake_backend/fake_issues.h"
#include "helpers/navigation/navigator.h"
#include "helpers/utils/notification_open.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "support/inbox_view_fixture.h"
#include "support/ui_test_support.h"

namespace test {
namespace {

// An opening runs until its dialog closes, so the dialog tests start it without waiting for its
// end, wait for the dialog to appear, check it, then close it and wait for done. Calls are read
// from the fake back end, which is why tests clear its record just before the step they measure.
class NotificationOpenTest : public InboxViewTest {
 protected:
  // Returns null until the dialog is up, which makes it usable as a wait condition. The other
  // viewer helpers dereference the dialog directly, so call them only once this has returned a
  // viewer.
  BroadcastNotificationDialog* viewer() {
    AppModalDialog* dialog = shownDialog(&window, QStringLiteral("broadcastNotificationModal"));
    return dialog ? dialog->findChild<BroadcastNotificationDialog*>() : nullptr;
  }
  QString viewerTitle() { return shownDialog(&window)->findChild<ReportModalTemplate*>()->title(); }
  // A failed ASSERT here ends this helper but not the calling test, which goes on to its next
  // statement.
  void closeViewer() {
    shownDialog(&window)->reject();
    ASSERT_TRUE(waitUntil([this] { return *done; }));
  }
  // The lookups of the viewer (the inbox poller lists 8 at a time).
  std::vector<int> lookupPages() const {
    std::vector<int> pages;
    for (const FakeCall& call : backend.calls(kListNotificationsPath)) {
      const auto request = call.requestAs<zenmor::ListNotificationsRequest>();
      if (request.limit() == 100) pages.push_back(request.page());
    }
    return pages;
  }
  // Ids are kept in call order with repeats, so a test can see an item being marked twice.
  std::vector<std::string> markedIds() const {
    std::vector<std::string> ids;
    for (const FakeCall& call : backend.calls(kMarkReadPath))
      ids.push_back(call.requestAs<zenmor::MarkNotificationReadRequest>().id());
    return ids;
  }
  // Goes through the real encoder, so the tests follow its format instead of spelling it out. An
  // empty id stands for a payload that names no item.
  static QString payload(const char* id, const char* entityId, const char* entityType, const char* type,
                         const char* title = "", const char* body = "") {
    AppNotification notification;
    notification.id = QString::fromUtf8(id);
    notification.entityId = QString::fromUtf8(entityId);
    notification.entityType = QString::fromUtf8(entityType);
    notification.type = QString::fromUtf8(type);
    notification.title = QString::fromUtf8(title);
    notification.body = QString::fromUtf8(body);
    return encodeOsNotificationPayload(notification);
  }
};

TEST_F(NotificationOpenTest, ABroadcastPayloadOpensTheViewerAndMarksTheItemRead) {
  const std::string id = inbox().notify(userId, {.type = "admin_broadcast",
                                                 .entityType = "user_issue",
                                                 .entityId = "issue-7",
                                                 .title = "Maintenance",
                                                 .body = "Tonight **22:00**"});
  // The second item stays unread. It gives the count a value to stop at: 2 before the opening, 1
  // after it.
  inbox().notify(userId, {.title = "Another"});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().unreadCount().value() == 2 && !poller().isRefreshing(); }));
  poller().pollTimer().stop();  // only the opening's own refreshes
  // Every count the bell is given while the item opens.
  QList<int> counts;
  QObject listening;  // goes before `counts` does
  QObject::connect(&poller().unreadCount(), &ObservableInt::changed, &listening,
                   [&counts](int value) { counts.append(value); });
  // The refresh above also made calls; without clearing them they would mix with those of the
  // opening.
  backend.clearCalls();
  // The broadcast type wins over the issue entity type.
  start(openInboxNotificationTarget(payload(id.c_str(), "issue-7", "user_issue", "admin_broadcast")));
  ASSERT_TRUE(waitUntil([this] { return viewer() != nullptr; }));
  // The payload carries no content, and marking the item read took it out of the preview at once:
  // the viewer looks it up.
  ASSERT_TRUE(waitUntil([this] { return !viewer()->isLoading(); }));
  ASSERT_TRUE(viewer()->shown());
  EXPECT_EQ(viewer()->shown()->body, u"Tonight **22:00**"_qs);
  EXPECT_EQ(viewerTitle(), u"Maintenance"_qs);
  // The item is on the first page, so the lookup stops there.
  EXPECT_EQ(lookupPages(), std::vector<int>{1});
  // Marked read by the opening and again by the viewer once it shows the content.
  ASSERT_TRUE(backend.waitForCalls(kMarkReadPath, 2));
  EXPECT_EQ(markedIds(), (std::vector<std::string>{id, id}));
  settle();
  // Marked twice, counted once: the bell never shows less than the one still unread.
  EXPECT_EQ(poller().unreadCount().value(), 1);
  // Without this check the loop below would pass even if the count had never changed.
  EXPECT_FALSE(counts.isEmpty());
  for (int count : counts) EXPECT_EQ(count, 1);
  closeViewer();
  // Checks the state on the server side: the opened item has a read time and the other one has
  // none.
  for (const zenmor::Notification& item : inbox().inbox(userId))
    EXPECT_EQ(item.has_read_at(), item.id() == id) << item.id();
}

TEST_F(NotificationOpenTest, AnIssuePayloadOpensTheIssueCard) {
  const std::string issue =
      backend.state().area<FakeIssues>().addIssue({.reporterId = userId, .summary = "Slow"});
  const std::string id =
      inbox().notify(userId, {.type = "user_issue_reply", .entityId = issue, .title = "Reply"});
  settle();
  backend.clearCalls();
  // The entity id is padded with blanks on purpose: it must be trimmed before the issue is looked
  // up, or the card wouldn't open.
  start(openInboxNotificationTarget(
      payload(id.c_str(), (" " + issue + " ").c_str(), "user_issue", "user_issue_reply")));
  ASSERT_TRUE(waitUntil([this] { return shownDialog(&window, u"issueCardDialog"_qs) != nullptr; }));
  ASSERT_TRUE(backend.waitForCalls(kMarkReadPath, 1));
  EXPECT_EQ(markedIds(), std::vector<std::string>{id});
  EXPECT_FALSE(*done) << "the opening lasts as long as the card";
  shownDialog(&window, u"issueCardDialog"_qs)->reject();
  ASSERT_TRUE(waitUntil([this] { return *done; }));
  // The list page is the fallback for payloads without a usable target, so reaching it would mean
  // that the issue wasn't recognised.
  EXPECT_NE(NavigationService::navigatorKey().currentPath(), u"/app/notifications"_qs);
}

TEST_F(NotificationOpenTest, PayloadsThatOpenTheNotificationsList) {
  struct Case {
    const char* name;
    QString payload;
    // Marking depends on the item id alone. A payload with an id is marked read even when its
    // target can't be opened; one without an id or that can't be parsed marks nothing.
    bool marks;
  } cases[] = {
      {"an issue with a blank entity id", payload("n-1", "   ", "user_issue", "user_issue_reply"), true},
      {"another entity type", payload("n-2", "x", "workspace", "workspace_invite"), true},
      {"no id", payload("", "x", "workspace", "other"), false},
      {"empty", QString(), false},
      {"not JSON", u"{id: 1"_qs, false},
      {"an array", u"[\"n-3\"]"_qs, false},
  };
  for (const Case& c : cases) {
    // Each row starts from another page. Otherwise the path left by the row before would satisfy
    // the check.
    NavigationService::navigatorKey().offAllNamed(u"/app/workspace/list"_qs);
    settle();
    backend.clearCalls();
    start(openInboxNotificationTarget(c.payload));
    ASSERT_TRUE(waitUntil([this] { return *done; })) << c.name;
    EXPECT_EQ(NavigationService::navigatorKey().currentPath(), u"/app/notifications"_qs) << c.name;
    // Lets calls still under way arrive, so that an unwanted mark-read call would be counted too.
    settle();
    EXPECT_EQ(backend.callCount(kMarkReadPath), c.marks ? 1 : 0) << c.name;
    EXPECT_EQ(shownDialog(&window), nullptr) << c.name;
  }
}

// Content is taken from the given notification first, then from the poller's preview by id. None
// of these rows reaches the server lookup, so the viewer is already done loading when it appears.
TEST_F(NotificationOpenTest, TheViewerFindsContentWhereItIs) {
  const std::string previewed =
      inbox().notify(userId, {.type = "admin_broadcast", .title = "From the preview", .body = "Kept"});
  runTask(poller().refresh());
  ASSERT_TRUE(waitUntil([] { return poller().items().size() == 1; }));
  struct Case {
    const char* name;
    AppNotification given;
    const char* title;  // "" for the translation of "notifications_title"
    // A title of blanks is enough to count as content and be marked read, though the heading then
    // falls back to the translated default. A blank id with no content has nothing to look up: it
    // shows as not found at once and isn't marked.
    bool found;
    bool marks;
  };
  AppNotification bodyOnly;
  bodyOnly.id = u"b-1"_qs;
  bodyOnly.body = u"Only a body"_qs;
  AppNotification blankTitle;
  blankTitle.id = u"b-2"_qs;
  blankTitle.title = u"   "_qs;
  AppNotification fromPreview;
  fromPreview.id = QString::fromStdString(previewed);
  AppNotification blankId;
  blankId.id = u"  "_qs;
  AppNotification marked;
  marked.id = u"b-3"_qs;
  // The asterisks and underscores must survive, since a title isn't rendered as Markdown.
  marked.title = u"**Maintenance** _tonight_"_qs;
  const Case cases[] = {
      {"a body without a title", bodyOnly, "", true, true},
      {"a title of spaces counts as content", blankTitle, "", true, true},
      {"the preview's copy", fromPreview, "From the preview", true, true},
      {"an id of spaces", blankId, "", false, false},
      {"a title is shown as written", marked, "**Maintenance** _tonight_", true, true},
  };
  for (const Case& c : cases) {
    backend.clearCalls();
    start(showBroadcastNotificationDialog(&window, c.given));
    ASSERT_TRUE(waitUntil([this] { return viewer() != nullptr; })) << c.name;
    EXPECT_EQ(viewer()->isNotFound(), !c.found) << c.name;
    EXPECT_FALSE(viewer()->isLoading()) << c.name;
    EXPECT_EQ(viewerTitle(), *c.title ? QString::fromUtf8(c.title) : u"Notifications"_qs) << c.name;
    closeViewer();
    settle();
    EXPECT_TRUE(lookupPages().empty()) << c.name;
    EXPECT_EQ(backend.callCount(kMarkReadPath), c.marks ? 1 : 0) << c.name;
  }
}

TEST_F(NotificationOpenTest, AnUnknownBroadcastIsLookedUpToTheLastPageThenNotFound) {
  // With 100 items to a lookup page, 130 items fill one page and part of a second, so the search
  // has to go on past the first and end after page 2.
  for (int i = 0; i < 130; ++i) inbox().notify(userId, {.title = "item " + std::to_string(i)});
  settle();
  backend.clearCalls();
  AppNotification unknown;
  unknown.id = u"not-there"_qs;
  unknown.type = u"admin_broadcast"_qs;
  start(openBroadcastNotification(unknown));
  ASSERT_TRUE(waitUntil([this] { return viewer() != nullptr; }));
  ASSERT_TRUE(waitUntil([this] { return !viewer()->isLoading(); }));
  EXPECT_TRUE(viewer()->isNotFound());
  EXPECT_EQ(lookupPages(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(viewer()->findChild<QWidget*>(u"broadcastNotificationNotFound"_qs));
  closeViewer();
  settle();
  // An item that was never found isn't marked read, unlike one whose content was shown.
  EXPECT_EQ(backend.callCount(kMarkReadPath), 0);
}

TEST_F(NotificationOpenTest, ABroadcastBodyRunsNoScriptAndLoadsNoImage) {
  // The counter is shared by all documents, so the test compares it with its value before the
  // dialog opened rather than with zero.
  const int requests = MarkdownSegmentDocument::resourceRequests();
  AppNotification hostile;
  hostile.id = u"h-1"_qs;
  hostile.title = u"Title"_qs;
  hostile.body =
      u"Before\n\n<script>document.title='x'</script>\n\n![pic](https://example.com/a.png)\n\n"
      u"<img src=\"https://example.com/b.png\">\n\nAfter"_qs;
  start(showBroadcastNotificationDialog(&window, hostile));
  ASSERT_TRUE(waitUntil([this] { return viewer() != nullptr; }));
  auto* body = viewer()->findChild<BroadcastMarkdownBody*>();
  ASSERT_TRUE(body);
  // Grabbing renders the widgets, so image requests made during layout or painting would happen
  // before the counter is read.
  window.grab();
  shownDialog(&window)->grab();
  QString shownText;
  for (QWidget* segment : body->segmentWidgets()) {
    // Segments may be other kinds of widget; only the text views have a document to read.
    if (auto* view = qobject_cast<MarkdownSegmentView*>(segment)) {
      shownText += view->document()->toPlainText();
      EXPECT_FALSE(view->document()->toHtml().contains(u"<img"_qs));
    }
  }
  EXPECT_TRUE(shownText.contains(u"Before"_qs));
  EXPECT_TRUE(shownText.contains(u"After"_qs));
  // The image's alternative text must not appear either, while the text before and after it does.
  EXPECT_FALSE(shownText.contains(u"pic"_qs));
  EXPECT_EQ(MarkdownSegmentDocument::resourceRequests(), requests) << "nothing fetched";
  closeViewer();
}

}  // namespace
}  // namespace test
