// The notification and broadcast repository and its page walks against the fake service over TLS,
// through the one authorised client as the application wires it.
#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "core/config.h"
#include "data/api_client.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/notifications_repository_impl.h"
#include "data/ws_token_manager.h"
#include "domain/usecases/notifications_use_cases.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_session_test.h"
#include "helpers/theme/theme_customizer.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

using test::FakeReply;

// An inbox page as the service sends it: `count` notifications with ids "<prefix>-<n>", read or not.
zenmor::NotificationsListResponse inboxPage(int count, int totalPages, const std::string& prefix,
                                            bool read = false) {
  zenmor::NotificationsListResponse page;
  for (int i = 0; i < count; ++i) {
    zenmor::Notification* item = page.add_notifications();
    // Numbered from 0: a count of 2 with the prefix "a" gives "a-0" and "a-1".
    item->set_id(prefix + "-" + std::to_string(i));
    item->set_title("Уведомление");
    // mutable_read_at creates the submessage, and its presence marks the item as read; an unread
    // item leaves it unset.
    if (read) item->mutable_read_at()->set_seconds(1767225600);
  }
  // Independent of the count, so a test can claim 50 pages while sending an empty one.
  page.set_total_pages(totalPages);
  return page;
}

// Fixture for the notification tests. The walks are checked through the recorded calls: a test
// runs one, compares the page numbers asked for, and calls clearCalls before the next, since the
// recorded list otherwise keeps growing.
class NotificationsRepositoriesTest : public test::FakeSessionTest {
 protected:
  void TearDown() override {
    // ThemeCustomizer is a single instance shared by the whole process, so a language set in one
    // test would otherwise carry over into the next.
    ThemeCustomizer::resetForTesting();
    test::FakeSessionTest::TearDown();
  }
  // The pages the walks asked for, in order.
  std::vector<int> pagesAsked() const {
    std::vector<int> pages;
    for (const test::FakeCall& call : backend.calls(rpc::kNotificationsListNotifications))
      pages.push_back(call.requestAs<zenmor::ListNotificationsRequest>().page());
    return pages;
  }
  std::vector<int> reportPagesAsked() const {
    std::vector<int> pages;
    for (const test::FakeCall& call : backend.calls(rpc::kNotificationsGetBroadcastReport)) {
      // Checked here so that every walk over a report also proves its page size. EXPECT does not
      // stop the loop, so the page list is still complete after a mismatch.
      EXPECT_EQ(call.requestAs<zenmor::GetBroadcastReportRequest>().limit(), 100);
      pages.push_back(call.requestAs<zenmor::GetBroadcastReportRequest>().page());
    }
    return pages;
  }
  test::FakeNotifications& fake() { return backend.state().area<test::FakeNotifications>(); }

  // The language is passed as a function and not as a value, so one that a test sets after the
  // fixture was built still reaches the requests.
  NotificationsUseCases notifications{std::make_shared<NotificationsRepositoryImpl>(
      session.authorizedClient, [] { return ThemeCustomizer::instance().currentLanguage.code(); })};
  // Root (bit 1) as well: deleting broadcasts and purging their inboxes are root's.
  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна Иванова", .acl = 1 | (1 << 1)});
  // Reads userId, so it has to be declared after it.
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
};

TEST_F(NotificationsRepositoriesTest, WithoutASignedInUserNothingIsSent) {
  EXPECT_EQ(test::failureOf(notifications.unreadCount()), "Необходима авторизация");
  // The page walks have to refuse before their first page. The ids here are not blank, because
  // blank ones are answered without a call anyway.
  EXPECT_EQ(test::failureOf(notifications.findById(QStringLiteral("n1"))), "Необходима авторизация");
  EXPECT_EQ(test::failureOf(notifications.listAllUnread()), "Необходима авторизация");
  EXPECT_EQ(test::failureOf(notifications.findBroadcastRecipient(QStringLiteral("b"), QStringLiteral("u"))),
            "Необходима авторизация");
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(NotificationsRepositoriesTest, TheInboxIsAskedInTheUiLanguageForThisClientsPlatformAndVersion) {
  const test::FakeTokenPair user = session.signIn(userId);
  session.connectWorkspace(userId, workspaceId);
  // The lookup's result is dereferenced directly, so the code has to be one that Language knows.
  ThemeCustomizer::instance().currentLanguage = *Language::findFromCode(QStringLiteral("ru"));
  // One unread and one read notification. The inbox is newest first, so "Old" becomes items[0] and
  // this one items[1], with its Russian title.
  fake().notify(userId, {.entityId = "i1", .title = "Reply", .titleRu = "Ответ"});
  fake().notify(userId, {.entityId = "i2", .title = "Old", .read = true});

  const PaginatedNotifications page = test::runTask(notifications.list(20, 1));
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[1].title, QStringLiteral("Ответ"));
  const auto list = backend.lastCall(rpc::kNotificationsListNotifications);
  EXPECT_EQ(list->bearerToken(), user.accessToken);  // the user's, although a workspace is held
  const auto& request = list->requestAs<zenmor::ListNotificationsRequest>();
  EXPECT_EQ(request.language(), "ru");
  EXPECT_EQ(request.platform(), "macos");
  EXPECT_EQ(request.version(), config::appNotificationVersion().toStdString());
  // A plain list also takes the read items, which is why both came back above.
  EXPECT_FALSE(request.only_unread());

  EXPECT_EQ(test::runTask(notifications.unreadCount()), 1);
  const auto& count = backend.lastCall("/zenmor.NotificationsService/GetUnreadCount")
                          ->requestAs<zenmor::GetUnreadCountRequest>();
  EXPECT_EQ(count.language(), "ru");
  EXPECT_EQ(count.platform(), "macos");
  EXPECT_EQ(count.version(), config::appNotificationVersion().toStdString());

  // Marking one, several (an unknown one is an error text), then all.
  test::runTask(notifications.markRead(page.items[1].id));
  EXPECT_EQ(test::runTask(notifications.unreadCount()), 0);
  fake().notify(userId, {.entityId = "i3", .title = "New"});
  // items[0] is "Old", which had been read from the start, yet it counts as marked. The unknown id
  // does not fail the call. "New" is in neither, so one unread item is left for markAllRead.
  const MarkNotificationsReadBatchResult marked =
      test::runTask(notifications.markReadBatch({page.items[0].id, QStringLiteral("unknown")}));
  EXPECT_EQ(marked.count, 1);
  EXPECT_EQ(marked.errors.size(), 1);
  test::runTask(notifications.markAllRead());
  EXPECT_EQ(test::runTask(notifications.unreadCount()), 0);
  // A message without any field set serialises to no bytes, so this shows that the request carries
  // nothing at all.
  EXPECT_EQ(backend.lastCall("/zenmor.NotificationsService/MarkAllNotificationsRead")->rawRequest, "");
}

TEST_F(NotificationsRepositoriesTest, APushEndpointIsRegisteredAsADesktopWithoutKeys) {
  session.signIn(userId);
  const QString endpoint = QStringLiteral("desktop:macos:0123456789abcdef");
  // What goes in and what has to be sent. "RU " is trimmed and lowered to "ru"; "de" and a blank
  // language fall back to "en". " 2.0.1 " is trimmed, and an empty version is replaced by the
  // application's own.
  const struct Case {
    const char* language;
    const char* version;
    const char* sentLanguage;
    std::string sentVersion;
  } cases[] = {{"RU ", " 2.0.1 ", "ru", "2.0.1"},
               {"de", "", "en", config::appNotificationVersion().toStdString()},
               {"  ", "1.9.0", "en", "1.9.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    test::runTask(notifications.registerPushDevice(endpoint, QString::fromLatin1(c.language),
                                                   QStringLiteral("macos"), QString::fromLatin1(c.version)));
    const auto& request = backend.lastCall("/zenmor.NotificationsService/RegisterPushDevice")
                              ->requestAs<zenmor::RegisterPushDeviceRequest>();
    // The user agent is the short "mac", while the platform field keeps the full "macos".
    EXPECT_EQ(request.user_agent(), "mac");
    EXPECT_EQ(request.p256dh(), "");
    EXPECT_EQ(request.auth(), "");
    EXPECT_EQ(request.language(), c.sentLanguage);
    EXPECT_EQ(request.version(), c.sentVersion);
    EXPECT_EQ(request.platform(), "macos");
  }
  // The three registrations used the same endpoint. A single unregister empties the device list
  // below, so they had made one entry and not three.
  EXPECT_EQ(fake().devices().at(endpoint.toStdString()).userId, userId);
  test::runTask(notifications.unregisterPushDevice(endpoint));
  EXPECT_TRUE(fake().devices().empty());
}

TEST_F(NotificationsRepositoriesTest, FindByIdReadsPagesOnlyUpToThePageHoldingTheId) {
  session.signIn(userId);
  // 250 notifications, newest first: three pages of 100.
  std::vector<std::string> ids;
  // The ids are collected oldest first, while the inbox is newest first. Page 1 holds ids[249] to
  // ids[150], page 2 ids[149] to ids[50], page 3 the rest; ids[100] is therefore on page 2.
  for (int i = 0; i < 250; ++i) ids.push_back(fake().notify(userId, {.title = "n" + std::to_string(i)}));

  // The spaces around the id have to be trimmed, or it would match nothing.
  const auto onPage2 =
      test::runTask(notifications.findById(QStringLiteral("  %1 ").arg(QString::fromStdString(ids[100]))));
  ASSERT_TRUE(onPage2);
  EXPECT_EQ(onPage2->id, QString::fromStdString(ids[100]));
  EXPECT_EQ(pagesAsked(), (std::vector<int>{1, 2}));
  EXPECT_EQ(backend.lastCall(rpc::kNotificationsListNotifications)
                ->requestAs<zenmor::ListNotificationsRequest>()
                .limit(),
            100);

  backend.clearCalls();
  // An unknown id is no error: the result is empty once the pages are used up.
  EXPECT_FALSE(test::runTask(notifications.findById(QStringLiteral("missing"))));
  EXPECT_EQ(pagesAsked(), (std::vector<int>{1, 2, 3}));  // never past the total pages

  backend.clearCalls();
  EXPECT_FALSE(test::runTask(notifications.findById(QStringLiteral("   "))));
  EXPECT_EQ(backend.callCount(), 0);

  // A service that always says there are more pages is read up to page 20.
  backend.setHandler(rpc::kNotificationsListNotifications,
                     [](const test::FakeCall&) { return FakeReply::message(inboxPage(100, 50, "other")); });
  // The blank lookup above made no call, so the 20 calls counted below all belong to this walk.
  // Each page is full and claims 50 pages, so only the walk's own limit can end it.
  EXPECT_FALSE(test::runTask(notifications.findById(QStringLiteral("missing"))));
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListNotifications), 20);
  EXPECT_EQ(pagesAsked().back(), 20);

  // An empty page ends the walk whatever the page count says.
  backend.clearCalls();
  // Takes the place of the handler above and answers every call, unlike a queued reply, which
  // serves one.
  backend.setHandler(rpc::kNotificationsListNotifications,
                     [](const test::FakeCall&) { return FakeReply::message(inboxPage(0, 50, "none")); });
  EXPECT_FALSE(test::runTask(notifications.findById(QStringLiteral("missing"))));
  EXPECT_EQ(backend.callCount(rpc::kNotificationsListNotifications), 1);
}

TEST_F(NotificationsRepositoriesTest, ListAllUnreadDropsReadItemsAndFailsWithAFailingPage) {
  session.signIn(userId);
  // Page 1 is asked for even when the service counts no pages.
  backend.queueReply(rpc::kNotificationsListNotifications, inboxPage(0, 0, "none"));
  EXPECT_TRUE(test::runTask(notifications.listAllUnread()).isEmpty());
  EXPECT_EQ(pagesAsked(), (std::vector<int>{1}));
  // The service is asked for unread items only; the walk still filters what it gets, as the next
  // case shows.
  EXPECT_TRUE(backend.lastCall(rpc::kNotificationsListNotifications)
                  ->requestAs<zenmor::ListNotificationsRequest>()
                  .only_unread());

  // Two pages; the second carries items that say they were read.
  backend.clearCalls();
  backend.queueReply(rpc::kNotificationsListNotifications, inboxPage(100, 2, "a"));
  backend.queueReply(rpc::kNotificationsListNotifications, inboxPage(3, 2, "b", true));
  // 100 unread items from page 1 and 3 read ones from page 2 arrive, and the 3 are dropped
  // although the service sent them.
  EXPECT_EQ(test::runTask(notifications.listAllUnread()).size(), 100);
  EXPECT_EQ(pagesAsked(), (std::vector<int>{1, 2}));

  // A failure on page 2 fails the walk.
  backend.clearCalls();
  backend.queueReply(rpc::kNotificationsListNotifications, inboxPage(100, 3, "a"));
  backend.queueReply(rpc::kNotificationsListNotifications,
                     FakeReply::status(grpc::StatusCode::UNAVAILABLE, "down"));
  // The 100 items of page 1 are not handed out as a partial list. Page 2 appears once among the
  // pages asked, so it is not tried again, and page 3 is never reached.
  const std::string failure = test::failureOf(notifications.listAllUnread());
  EXPECT_EQ(failure.rfind("ApiException", 0), 0u) << failure;
  EXPECT_EQ(pagesAsked(), (std::vector<int>{1, 2}));

  // Against the fake's inbox: only the unread ones.
  backend.clearCalls();
  // The queued replies are used up by now, so the fake answers from its own inbox again.
  fake().notify(userId, {.title = "read", .read = true});
  fake().notify(userId, {.title = "unread"});
  const QList<AppNotification> unread = test::runTask(notifications.listAllUnread());
  ASSERT_EQ(unread.size(), 1);
  EXPECT_EQ(unread[0].title, QStringLiteral("unread"));
}

TEST_F(NotificationsRepositoriesTest, FindBroadcastRecipientWalksTheDeliveryReport) {
  session.signIn(userId);
  // 250 recipients, every tenth without a user id, the wanted one on page 3.
  std::vector<std::string> recipients;
  // The empty ids sit at 5, 15, 25 and so on up to 245: ten on each full page and five on the
  // last.
  for (int i = 0; i < 250; ++i)
    recipients.push_back(i % 10 == 5 ? std::string() : "user-" + std::to_string(i));
  // Index 240 falls on page 3, which holds 200 to 249, and is not one of the empty places.
  recipients[240] = userId;
  const QString broadcast = QString::fromStdString(fake().addBroadcast(recipients, "Обновление"));

  // The user id is padded with spaces and has to be trimmed before it is compared.
  const auto found = test::runTask(notifications.findBroadcastRecipient(
      broadcast, QStringLiteral(" %1 ").arg(QString::fromStdString(userId))));
  ASSERT_TRUE(found);
  // The broadcast was made from user ids alone, so the address comes from the account behind the
  // id.
  EXPECT_EQ(found->email, QStringLiteral("anna@example.com"));
  EXPECT_FALSE(found->readAt);
  EXPECT_EQ(reportPagesAsked(), (std::vector<int>{1, 2, 3}));

  // With total pages 3 the walk stops after page 3.
  backend.clearCalls();
  EXPECT_FALSE(test::runTask(notifications.findBroadcastRecipient(broadcast, QStringLiteral("nobody"))));
  EXPECT_EQ(reportPagesAsked(), (std::vector<int>{1, 2, 3}));

  // Without a page count: on while pages are full, and the first short page is the last. Pages with
  // recipients lacking an id count as short, so this report is read up to page 1 only.
  fake().setReportPageCount(false);
  backend.clearCalls();
  // Ten of the 100 recipients on page 1 have no id. The 90 left are fewer than a full page, and
  // the walk ends there.
  EXPECT_FALSE(test::runTask(notifications.findBroadcastRecipient(broadcast, QStringLiteral("nobody"))));
  EXPECT_EQ(reportPagesAsked(), (std::vector<int>{1}));
  std::vector<std::string> full;
  // All 230 have an id, so the pages hold 100, 100 and 30, and the third is the first short one.
  for (int i = 0; i < 230; ++i) full.push_back("user-" + std::to_string(i));
  const QString complete = QString::fromStdString(fake().addBroadcast(full, "Полная"));
  backend.clearCalls();
  EXPECT_FALSE(test::runTask(notifications.findBroadcastRecipient(complete, QStringLiteral("nobody"))));
  EXPECT_EQ(reportPagesAsked(), (std::vector<int>{1, 2, 3}));

  // Blank ids give none without a call.
  backend.clearCalls();
  // Either id being blank is enough: first the user's, then the broadcast's.
  EXPECT_FALSE(test::runTask(notifications.findBroadcastRecipient(broadcast, QStringLiteral("  "))));
  EXPECT_FALSE(test::runTask(
      notifications.findBroadcastRecipient(QStringLiteral(" "), QString::fromStdString(userId))));
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(NotificationsRepositoriesTest, BroadcastsAndTemplatesGoOutAsTheServiceExpects) {
  session.signIn(userId);
  // A second account as the recipient, so that its inbox holds nothing but what this test sends.
  const std::string boris = backend.state().addAccount({.email = "boris@example.com", .name = "Борис"});

  // A template always says "markdown".
  BroadcastTemplateInput input;
  input.name = QStringLiteral("Обслуживание");
  input.title = localeMap(QStringLiteral("Maintenance"), QStringLiteral("Обслуживание"));
  input.body = localeMap(QStringLiteral("Tonight"), QStringLiteral("Ночью"));
  // Differs from the format expected below; with "markdown" here, a plain copy of the field would
  // pass as well.
  input.bodyFormat = QStringLiteral("html");
  input.target = QStringLiteral("all");
  input.platforms = QStringList{QStringLiteral("macos")};
  const BroadcastTemplate created = test::runTask(notifications.createBroadcastTemplate(input));
  const auto& createRequest = backend.lastCall("/zenmor.NotificationsService/CreateBroadcastTemplate")
                                  ->requestAs<zenmor::CreateBroadcastTemplateRequest>();
  EXPECT_EQ(createRequest.body_format(), "markdown");
  // The titles travel as a list of key and value pairs, English first. The size is asserted
  // because the indexed reads below depend on it.
  ASSERT_EQ(createRequest.title_size(), 2);
  EXPECT_EQ(createRequest.title(0).key(), "en");
  EXPECT_EQ(createRequest.title(1).value(), "Обслуживание");
  EXPECT_EQ(created.localeTitle(QStringLiteral("ru")), QStringLiteral("Обслуживание"));
  input.name = QStringLiteral("Работы");
  // The input still says "html", so the update has to set the format by itself too.
  EXPECT_EQ(test::runTask(notifications.updateBroadcastTemplate(created.id, input)).name,
            QStringLiteral("Работы"));
  EXPECT_EQ(backend.lastCall("/zenmor.NotificationsService/UpdateBroadcastTemplate")
                ->requestAs<zenmor::UpdateBroadcastTemplateRequest>()
                .body_format(),
            "markdown");
  // Still one template: the update changed it and did not add a second.
  EXPECT_EQ(test::runTask(notifications.listBroadcastTemplates(100, 1)).items.size(), 1);

  // A broadcast without a send time carries none and is delivered at once.
  CreateBroadcastInput now;
  now.title = localeMap(QStringLiteral("Hello"), QStringLiteral("Привет"));
  now.body = localeMap(QStringLiteral("Text"), QStringLiteral("Текст"));
  now.bodyFormat = QStringLiteral("markdown");
  now.target = QStringLiteral("ids");
  now.userIds = QStringList{QString::fromStdString(boris)};
  const NotificationBroadcast sent = test::runTask(notifications.createBroadcast(now));
  // has_send_at tests for presence, so a zero time sent by mistake would be caught too.
  EXPECT_FALSE(backend.lastCall("/zenmor.NotificationsService/CreateBroadcast")
                   ->requestAs<zenmor::CreateBroadcastRequest>()
                   .has_send_at());
  EXPECT_TRUE(sent.isSent());
  EXPECT_EQ(fake().inbox(boris).size(), 1u);
  EXPECT_EQ(test::runTask(notifications.listBroadcastRecipients(sent.id, 20, 1, QStringLiteral("BORIS")))
                .items.size(),
            1);

  // A later one waits and can be cancelled.
  CreateBroadcastInput later = now;
  // The seconds do not fit into 32 bits, hence the LL; the product in microseconds, about 4.1e15,
  // fits well into 64.
  later.sendAt = MicroDateTime::fromMicrosecondsSinceEpoch(4102444800LL * 1000000);  // 2100
  const NotificationBroadcast pending = test::runTask(notifications.createBroadcast(later));
  EXPECT_TRUE(backend.lastCall("/zenmor.NotificationsService/CreateBroadcast")
                  ->requestAs<zenmor::CreateBroadcastRequest>()
                  .has_send_at());
  EXPECT_TRUE(pending.isPending());
  EXPECT_EQ(test::runTask(notifications.cancelBroadcast(pending.id)).status, QStringLiteral("canceled"));

  // The lists of broadcasts and of an inbox go 20 a page, whatever is asked.
  test::runTask(notifications.listBroadcasts(1, std::nullopt));
  EXPECT_EQ(backend.lastCall("/zenmor.NotificationsService/ListBroadcasts")
                ->requestAs<zenmor::ListBroadcastsRequest>()
                .limit(),
            20);
  const PaginatedNotifications borisInbox =
      test::runTask(notifications.adminList(false, 1, QString::fromStdString(boris)));
  // One item and not two: the cancelled broadcast never reached this inbox.
  ASSERT_EQ(borisInbox.items.size(), 1);
  EXPECT_EQ(borisInbox.items[0].recipientUserId, QString::fromStdString(boris));
  const auto& admin = backend.lastCall("/zenmor.NotificationsService/AdminListNotifications")
                          ->requestAs<zenmor::AdminListNotificationsRequest>();
  EXPECT_EQ(admin.limit(), 20);
  // Filters that are not given go out as empty texts, and the user alone narrows the list.
  EXPECT_EQ(admin.type(), "");
  EXPECT_EQ(admin.entity_type(), "");
  EXPECT_EQ(admin.entity_id(), "");
  EXPECT_EQ(admin.user_id(), boris);

  // Purging the recipient removes the notification from the inbox.
  EXPECT_EQ(
      test::runTask(notifications.purgeBroadcastRecipients(sent.id, {QString::fromStdString(boris)})).count,
      1);
  EXPECT_TRUE(fake().inbox(boris).empty());
  // Deleting comes last, since the purge above still names the broadcast. A sent and a cancelled
  // one go in the same batch, and both count.
  EXPECT_EQ(test::runTask(notifications.deleteBroadcastsBatch({sent.id, pending.id})).count, 2);
}

}  // namespace
