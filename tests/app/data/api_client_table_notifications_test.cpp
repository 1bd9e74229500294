// The operation table: the inbox, push endpoints, broadcasts and templates, all with the user's token,
// also while a workspace is held, and the normal 20 s deadline.
#include "data/api_client.h"
#include "data/models/notifications_models.h"
#include "domain/entities/notification.h"
#include "fake_backend/fake_notifications.h"
#include "fake_backend/fake_service_state.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;

// Returns a reference to the fake's live state, not a copy, so what the helpers add is there for
// the request that follows. The context is const, but the state is reached through a pointer and
// can still be changed.
test::FakeNotifications& fake(const Context& x) {
  return x.state->area<test::FakeNotifications>();
}

// A notification in the row's user's inbox.
QString notificationOf(const Context& x) {
  // The entity id "issue-1" is repeated in the PurgeIssueInboxBatch row, which purges by it;
  // change both together. A new notification is added at each call, and its id is returned.
  return QString::fromStdString(
      fake(x).notify(x.userId.toStdString(), {.entityId = "issue-1", .title = "Ответ поддержки"}));
}

// A broadcast sent to the row's user.
QString broadcastOf(const Context& x) {
  // The list of recipients holds only the row's user, which is what lets
  // PurgeBroadcastRecipientsBatch name that user as a recipient.
  return QString::fromStdString(fake(x).addBroadcast({x.userId.toStdString()}, "Обновление"));
}

// Adds a template directly to the fake and returns its id, so that reading, updating and deleting
// do not depend on the CreateBroadcastTemplate row.
QString templateOf(const Context& x) {
  return QString::fromStdString(fake(x).addTemplate("Обновление", "New version", "Details"));
}

// Builds the input shared by the create and update rows. Filling it in a plain function also keeps
// braced temporaries out of their co_await expressions.
BroadcastTemplateInput templateInput() {
  BroadcastTemplateInput input;
  input.name = test::heapText(u"Обслуживание");
  // The English text comes first and the Russian one second; both are strings, so a swap would
  // compile and mix up the languages.
  input.title = localeMap(test::heapText(u"Maintenance"), test::heapText(u"Обслуживание"));
  input.body = localeMap(test::heapText(u"Tonight"), test::heapText(u"Сегодня ночью"));
  // The target "all" goes without a list of users, unlike "ids" in the CreateBroadcast row.
  input.target = test::heapText(u"all");
  return input;
}

// The rows share the fake but not their records: a row that needs a notification, template or
// broadcast adds one for itself first. The order of the rows is therefore free, and a deletion
// does not starve another row.
const test::ApiRowGroup notificationsRows(
    "NotificationsService",
    {
        {"ListNotifications", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Fills in the locale, platform and version texts; GetUnreadCount leaves its last two
           // arguments unset, so the optional values are covered both ways.
           co_await c.listNotifications(QString(), test::heapText(u"ru"), 20, false, 1,
                                        test::heapText(u"macos"), test::heapText(u"1.8.0"));
         }},
        {"GetUnreadCount", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Only the locale is given here.
           co_await c.getNotificationsUnreadCount(QString(), test::heapText(u"en"), std::nullopt,
                                                  std::nullopt);
         }},
        {"MarkNotificationRead", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The notification is added while the arguments are evaluated, so it is in the inbox
           // before the request starts.
           co_await c.markNotificationRead(QString(), notificationOf(x));
         }},
        {"MarkNotificationsReadBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The list is named before the call because GCC 12 destroys a braced temporary inside a
           // co_await expression twice. The same holds for the other local lists in this table.
           const QStringList ids{notificationOf(x)};
           co_await c.markNotificationsReadBatch(QString(), ids);
         }},
        {"MarkAllNotificationsRead", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.markAllNotificationsRead(QString()); }},
        {"RegisterPushDevice", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Seven strings in a row follow the first argument, so only their order tells them
           // apart; the compiler would accept any exchange.
           co_await c.registerPushDevice(
               QString(), test::heapText(u"auth-key"), test::heapText(u"desktop:macos:0123456789abcdef"),
               test::heapText(u"ru"), test::heapText(u"p256dh-key"), test::heapText(u"macos"),
               test::heapText(u"mac"), test::heapText(u"1.8.0"));
         }},
        {"UnregisterPushDevice", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Names the same device as RegisterPushDevice but does not register it first, so the
           // row stands alone.
           co_await c.unregisterPushDevice(QString(), test::heapText(u"desktop:macos:0123456789abcdef"));
         }},
        {"AdminListNotifications", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The user id at the end is the row's own user; most of the optional arguments before
           // it stay unset.
           co_await c.adminListNotifications(QString(), std::nullopt, std::nullopt, test::heapText(u"en"), 20,
                                             false, 1, std::nullopt, x.userId);
         }},
        {"AdminPurgeRecipientsBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The pair joins a notification with the user in whose inbox notificationOf has put it.
           // Both halves must belong together, or the pair would match no recipient.
           const QList<InboxRecipientPair> pairs{{notificationOf(x), x.userId}};
           co_await c.adminPurgeRecipientsBatch(QString(), pairs);
         }},
        {"PurgeIssueInboxBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Called only for its effect: it puts a notification about "issue-1" into the inbox, so
           // the purge has something to remove. The returned id is not needed, since the purge
           // goes by issue and user.
           notificationOf(x);
           // Must be the same text as the entity id in notificationOf.
           const QStringList issues{test::heapText(u"issue-1")};
           const QStringList users{x.userId};
           co_await c.purgeIssueInboxBatch(QString(), issues, users);
         }},
        {"PurgeBroadcastRecipientsBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The user here is the one recipient broadcastOf sends to, so the purge concerns a real
           // recipient.
           const QStringList users{x.userId};
           co_await c.purgeBroadcastRecipientsBatch(QString(), broadcastOf(x), users);
         }},
        {"ListBroadcastTemplates", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listBroadcastTemplates(QString(), 100, 1); }},
        {"GetBroadcastTemplate", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Reads a template made for this row, not one left by another.
           co_await c.getBroadcastTemplate(QString(), templateOf(x));
         }},
        {"CreateBroadcastTemplate", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Needs nothing in the fake beforehand, as the whole template comes from the input.
           co_await c.createBroadcastTemplate(QString(), templateInput());
         }},
        {"UpdateBroadcastTemplate", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The stored name is "Обновление" and the input brings "Обслуживание", so the update
           // changes the template instead of repeating it.
           co_await c.updateBroadcastTemplate(QString(), templateOf(x), templateInput());
         }},
        {"DeleteBroadcastTemplatesBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Holds only this row's own template.
           const QStringList ids{templateOf(x)};
           co_await c.deleteBroadcastTemplatesBatch(QString(), ids);
         }},
        {"ListBroadcasts", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           co_await c.listBroadcasts(QString(), 20, 1, std::nullopt);
         }},
        {"CreateBroadcast", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Filled field by field in a named variable, which keeps braces out of the co_await
           // expression below.
           CreateBroadcastInput input;
           input.title = localeMap(test::heapText(u"Hello"), test::heapText(u"Привет"));
           input.body = localeMap(test::heapText(u"Text"), test::heapText(u"Текст"));
           input.bodyFormat = test::heapText(u"markdown");
           // The target "ids" goes together with userIds below; the two fields have to be changed
           // as a pair.
           input.target = test::heapText(u"ids");
           // Only the row's own user receives the broadcast.
           input.userIds = QStringList{x.userId};
           co_await c.createBroadcast(QString(), input);
         }},
        {"CancelBroadcast", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Unlike broadcastOf, this gives no recipients and sets the last flag to true, so the
           // row has a pending broadcast to cancel, not one already sent.
           const QString pending = QString::fromStdString(fake(x).addBroadcast({}, "Позже", {}, true));
           co_await c.cancelBroadcast(QString(), pending);
         }},
        {"CancelBroadcastsBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Needs a pending broadcast for the same reason as the single cancellation, so
           // broadcastOf would not do here.
           const QStringList ids{QString::fromStdString(fake(x).addBroadcast({}, "Позже", {}, true))};
           co_await c.cancelBroadcastsBatch(QString(), ids);
         }},
        {"DeleteBroadcastsBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Deletes a sent broadcast, whereas the cancelling rows work on pending ones.
           const QStringList ids{broadcastOf(x)};
           co_await c.deleteBroadcastsBatch(QString(), ids);
         }},
        {"ListBroadcastRecipients", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The broadcast has one recipient, the row's user, so there is someone to list.
           co_await c.listBroadcastRecipients(QString(), broadcastOf(x), 20, 1, std::nullopt);
         }},
        {"GetBroadcastReport", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The report is asked for a broadcast that was really sent to a user, made for this row
           // alone.
           co_await c.getBroadcastReport(QString(), broadcastOf(x), 100, 1);
         }},
    });

}  // namespace
