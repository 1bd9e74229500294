/*
 * Checks the path from a protobuf message through its model or DTO to the entity or page that the
 * app works with, for notifications, broadcasts, templates, recipients and delivery reports. The
 * builders fill messages with telling values, and the render() functions turn entities into
 * ordered JSON that is compared as text. Later tests look at what that comparison can't show:
 * fields held by the model alone, page numbers, dropped rows and length bounds.
 */
#include "data/models/notifications_models.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/notifications.pb.h"
#include "data/models/model_rules.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

using nlohmann::ordered_json;
using test::j;

// The build breaks as soon as one of these entities can be compared with ==. Lacking that
// operator, the tests compare entities through render().
static_assert(!std::equality_comparable<AppNotification>);
static_assert(!std::equality_comparable<NotificationBroadcast>);
static_assert(!std::equality_comparable<BroadcastTemplate>);

// ordered_json keeps insertion order, so the dump shows the order in which the texts hold their
// entries. Starting from object() makes texts without entries print as {} and not as null.
ordered_json j(const LocaleTexts& texts) {
  auto object = ordered_json::object();
  for (const auto& [key, value] : texts) object[key.toStdString()] = value.toStdString();
  return object;
}

// The keys must come in the same order as in the expected texts of the round-trip table. A field
// added to the entity goes unchecked until it is added both here and there.
ordered_json render(const AppNotification& n) {
  return {{"id", j(n.id)},
          {"type", j(n.type)},
          {"audience", j(n.audience)},
          {"workspaceId", j(n.workspaceId)},
          {"entityType", j(n.entityType)},
          {"entityId", j(n.entityId)},
          {"actorUserId", j(n.actorUserId)},
          {"actorEmail", j(n.actorEmail)},
          {"title", j(n.title)},
          {"body", j(n.body)},
          {"isActive", n.isActive},
          {"resolvedBy", j(n.resolvedBy)},
          {"resolvedEmail", j(n.resolvedEmail)},
          {"resolvedAt", j(n.resolvedAt)},
          {"createdAt", j(n.createdAt)},
          {"readAt", j(n.readAt)},
          {"language", j(n.language)},
          {"recipientUserId", j(n.recipientUserId)},
          {"recipientEmail", j(n.recipientEmail)}};
}

// templateId, createdBy, notificationId and the sent, created and updated times are not rendered;
// ModelsKeepWhatTheirEntitiesDrop checks them on the model. recipientCount is a bare number, so an
// unset one prints as 0 and not as null.
ordered_json render(const NotificationBroadcast& b) {
  return {{"id", j(b.id)},
          {"title", j(b.title)},
          {"body", j(b.body)},
          {"bodyFormat", j(b.bodyFormat)},
          {"target", j(b.target)},
          {"userIds", j(b.userIds)},
          {"sendAt", j(b.sendAt)},
          {"status", j(b.status)},
          {"createdByEmail", j(b.createdByEmail)},
          {"recipientCount", b.recipientCount},
          {"platforms", j(b.platforms)},
          {"version", j(b.version)}};
}

// bodyFormat, createdBy and createdAt are likewise checked on the model.
ordered_json render(const BroadcastTemplate& t) {
  return {{"id", j(t.id)},
          {"name", j(t.name)},
          {"title", j(t.title)},
          {"body", j(t.body)},
          {"target", j(t.target)},
          {"updatedAt", j(t.updatedAt)},
          {"platforms", j(t.platforms)},
          {"version", j(t.version)}};
}

zenmor::Notification fullNotification() {
  // Each text value differs from the others, so two crossed fields would change the JSON.
  zenmor::Notification m;
  m.set_id("n-1");
  m.set_type("user_issue_reply");
  m.set_audience("global_admins");
  m.set_workspace_id("ws-1");
  m.set_entity_type("user_issue");
  m.set_entity_id("issue-1");
  m.set_actor_user_id("user-1");
  m.set_actor_email("ivan@example.org");
  m.set_title("Ответ");
  m.set_body("Текст");
  m.set_is_active(true);
  m.set_resolved_by("user-2");
  m.set_resolved_email("admin@example.org");
  test::setTime(m.mutable_resolved_at());
  test::setTime(m.mutable_created_at());
  // One day before the epoch, unlike the two times above, so readAt can't be confused with them.
  // It shows as 1969-12-31T00:00 in UTC and as 1969-12-30T13:20 in Kiritimati, then 10:40 behind.
  test::setTime(m.mutable_read_at(), -86400, 0);
  m.set_language("ru");
  m.set_recipient_user_id("user-3");
  m.set_recipient_email("petr@example.org");
  return m;
}

// Entries of a localised text in the order given, as the service sends them.
template <typename Repeated>
void addTexts(Repeated* entries, std::initializer_list<std::pair<const char*, const char*>> texts) {
  // Appends without looking for an equal key, so a message can hold the same language twice.
  for (const auto& [key, value] : texts) {
    auto* entry = entries->Add();
    entry->set_key(key);
    entry->set_value(value);
  }
}

zenmor::Broadcast fullBroadcast() {
  zenmor::Broadcast m;
  m.set_id("b-1");
  m.set_template_id("t-1");
  // The second "ru" replaces the value of the first but keeps its place, so the entity holds ru
  // before en.
  addTexts(m.mutable_title(), {{"ru", "Привет"}, {"en", "Hello"}, {"ru", "Здравствуйте"}});
  addTexts(m.mutable_body(), {{"en", "Body"}});
  m.set_body_format("markdown");
  m.set_target("users");
  m.add_user_ids("user-2");
  m.add_user_ids("user-1");
  test::setTime(m.mutable_send_at());
  test::setTime(m.mutable_sent_at());
  m.set_status("sent");
  m.set_created_by("admin-1");
  m.set_created_by_email("admin@example.org");
  m.set_notification_id("n-1");
  m.set_recipient_count(2);
  test::setTime(m.mutable_created_at());
  test::setTime(m.mutable_updated_at());
  // Covers each step of the platform clean-up: " MacOS" is trimmed and lowercased, "beos" is
  // dropped, and the second "web" merges with the first. The result is web, macos, which isn't the
  // order sent.
  for (const char* platform : {" MacOS", "web", "beos", "web"}) m.add_platforms(platform);
  m.set_version("1.8.0");
  return m;
}

zenmor::BroadcastTemplate fullTemplate() {
  zenmor::BroadcastTemplate m;
  m.set_id("t-1");
  m.set_name("Обновление");
  addTexts(m.mutable_title(), {{"en", "Update"}, {"ru", "Обновление"}});
  addTexts(m.mutable_body(), {{"ru", "Текст"}});
  m.set_body_format("plain");
  m.set_target("all");
  m.set_created_by("admin-1");
  test::setTime(m.mutable_created_at());
  test::setTime(m.mutable_updated_at());
  // These are lowercased and reordered too: ios, ANDROID becomes android, ios.
  for (const char* platform : {"ios", "ANDROID"}) m.add_platforms(platform);
  m.set_version("2.0.1");
  return m;
}

using NotificationModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(NotificationModelsTest);

TEST_P(NotificationModelsTest, RoundTripFromMessageToEntity) {
  // The entity member is a function, so each conversion runs inside the loop under its row's trace
  // and not while the table is built. {T} marks the default time of test::setTime as the device
  // zone shows it, while readAt has its own time and is spliced in with pick(). The empty rows
  // show that missing texts become empty strings and missing times become null.
  struct Case {
    const char* name;
    std::function<ordered_json()> entity;
    std::string expected;
  } cases[] = {
      {"notification, every field",
       [] { return render(NotificationModel::fromProto(fullNotification()).toDomain()); },
       R"({"id":"n-1","type":"user_issue_reply","audience":"global_admins","workspaceId":"ws-1",
           "entityType":"user_issue","entityId":"issue-1","actorUserId":"user-1","actorEmail":"ivan@example.org",
           "title":"Ответ","body":"Текст","isActive":true,"resolvedBy":"user-2","resolvedEmail":"admin@example.org",
           "resolvedAt":"{T}","createdAt":"{T}","readAt":")" +
           pick<std::string>("1969-12-31T00:00:00.000", "1969-12-30T13:20:00.000") + R"(",
           "language":"ru","recipientUserId":"user-3","recipientEmail":"petr@example.org"})"},
      {"notification, empty", [] { return render(NotificationModel::fromProto({}).toDomain()); },
       R"({"id":"","type":"","audience":"","workspaceId":"","entityType":"","entityId":"","actorUserId":"",
           "actorEmail":"","title":"","body":"","isActive":false,"resolvedBy":"","resolvedEmail":"",
           "resolvedAt":null,"createdAt":null,"readAt":null,"language":"","recipientUserId":"","recipientEmail":""})"},
      {"broadcast, every field: later text entries win, platforms sanitised",
       [] { return render(BroadcastModel::fromProto(fullBroadcast()).toDomain()); },
       R"({"id":"b-1","title":{"ru":"Здравствуйте","en":"Hello"},"body":{"en":"Body"},"bodyFormat":"markdown",
           "target":"users","userIds":["user-2","user-1"],"sendAt":"{T}","status":"sent",
           "createdByEmail":"admin@example.org","recipientCount":2,"platforms":["web","macos"],"version":"1.8.0"})"},
      {"broadcast, empty", [] { return render(BroadcastModel::fromProto({}).toDomain()); },
       R"({"id":"","title":{},"body":{},"bodyFormat":"","target":"","userIds":[],"sendAt":null,"status":"",
           "createdByEmail":"","recipientCount":0,"platforms":[],"version":""})"},
      {"template, every field",
       [] { return render(BroadcastTemplateModel::fromProto(fullTemplate()).toDomain()); },
       R"({"id":"t-1","name":"Обновление","title":{"en":"Update","ru":"Обновление"},"body":{"ru":"Текст"},
           "target":"all","updatedAt":"{T}","platforms":["android","ios"],"version":"2.0.1"})"},
      {"template, empty", [] { return render(BroadcastTemplateModel::fromProto({}).toDomain()); },
       R"({"id":"","name":"","title":{},"body":{},"target":"","updatedAt":null,"platforms":[],"version":""})"},
  };
  const std::string local = pick<std::string>(test::kLocalUtc, test::kLocalKiritimati);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are text, so the order of keys and list items counts as much as the values.
    EXPECT_EQ(c.entity().dump(), test::expectJson(c.expected, local));
  }
}

TEST(BroadcastModelsTest, ModelsKeepWhatTheirEntitiesDrop) {
  const auto broadcast = BroadcastModel::fromProto(fullBroadcast());
  EXPECT_EQ(broadcast.templateId, QStringLiteral("t-1"));
  EXPECT_EQ(broadcast.createdBy, QStringLiteral("admin-1"));
  EXPECT_EQ(broadcast.notificationId, QStringLiteral("n-1"));
  // Just the presence of the times is checked, which no zone changes, so a plain TEST is enough.
  EXPECT_TRUE(broadcast.sentAt && broadcast.createdAt && broadcast.updatedAt);
  const auto templateModel = BroadcastTemplateModel::fromProto(fullTemplate());
  EXPECT_EQ(templateModel.bodyFormat, QStringLiteral("plain"));
  EXPECT_EQ(templateModel.createdBy, QStringLiteral("admin-1"));
  EXPECT_TRUE(templateModel.createdAt.has_value());
}

TEST(NotificationListsTest, PagesKeepTheirOrderAndTheNumbersTheirResultsName) {
  zenmor::NotificationsListResponse notifications;
  notifications.add_notifications()->set_id("n-2");
  notifications.add_notifications()->set_id("n-1");
  // 5000000000 doesn't fit in 32 bits, so a narrower type on the way from message to page would
  // change it. At 100 entries a page it makes the 50000000 pages set below.
  notifications.set_total(5000000000);
  notifications.set_page(2);
  notifications.set_limit(100);
  notifications.set_total_pages(50000000);
  const PaginatedNotifications inbox = NotificationsListDto::fromProto(notifications).toDomain();
  ASSERT_EQ(inbox.items.size(), 2);
  EXPECT_EQ(inbox.items[0].id, QStringLiteral("n-2"));
  EXPECT_EQ(inbox.total, 5000000000);
  EXPECT_EQ(inbox.page, 2);
  EXPECT_EQ(inbox.totalPages, 50000000);

  zenmor::BroadcastsListResponse broadcasts;
  *broadcasts.add_broadcasts() = fullBroadcast();
  broadcasts.set_total(1);
  broadcasts.set_page(1);
  broadcasts.set_total_pages(1);
  const PaginatedBroadcasts sent = BroadcastsListDto::fromProto(broadcasts).toDomain();
  ASSERT_EQ(sent.items.size(), 1);
  EXPECT_TRUE(sent.items[0].isSent());
  EXPECT_EQ(std::tuple(sent.total, sent.page, sent.totalPages), std::tuple(1, 1, 1));

  zenmor::BroadcastTemplatesListResponse templates;
  *templates.add_templates() = fullTemplate();
  // A template with nothing set still becomes an item, whereas recipients without an id are
  // dropped.
  templates.add_templates();
  templates.set_total(2);
  templates.set_page(1);
  templates.set_limit(20);
  templates.set_total_pages(1);
  const auto templatesDto = BroadcastTemplatesListDto::fromProto(templates);
  // The limit is checked on the DTO; for the page made from it the test compares total, page and
  // totalPages.
  EXPECT_EQ(templatesDto.limit, 20);
  const PaginatedBroadcastTemplates page = templatesDto.toDomain();
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[0].name, QStringLiteral("Обновление"));
  EXPECT_EQ(std::tuple(page.total, page.page, page.totalPages), std::tuple(2, 1, 1));

  // An empty reply yields page 0 of 0; neither number is raised to 1.
  const PaginatedNotifications empty = NotificationsListDto::fromProto({}).toDomain();
  EXPECT_TRUE(empty.items.isEmpty());
  EXPECT_EQ(std::tuple(empty.total, empty.page, empty.totalPages), std::tuple(0, 0, 0));
}

TEST(BroadcastRecipientsTest, RecipientsWithoutAnIdAreDroppedWhileTheTotalStaysTheServices) {
  zenmor::BroadcastRecipientsListResponse reply;
  // std::pair deduces const char* for both parts, so the elements share one type whatever the
  // length of their texts, and the loop needs that to form its list. The middle user has no id and
  // the last no email; just the missing id leads to a drop.
  for (const auto& [id, email] :
       {std::pair{"user-1", "a@example.org"}, std::pair{"", "ghost@example.org"}, std::pair{"user-2", ""}}) {
    auto* user = reply.add_users();
    user->set_user_id(id);
    user->set_email(email);
    user->set_name("Имя");
  }
  reply.set_total(3);
  reply.set_page(1);
  reply.set_limit(50);
  reply.set_total_pages(1);
  const auto dto = BroadcastRecipientsListDto::fromProto(reply);
  EXPECT_EQ(std::tuple(dto.page, dto.limit), std::tuple(1, 50));
  const PaginatedBroadcastRecipients page = dto.toDomain();
  // Three users arrive and two remain while total stays 3, so the number of items can't stand in
  // for the number of recipients.
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[0].userId, QStringLiteral("user-1"));
  EXPECT_EQ(page.items[0].email, QStringLiteral("a@example.org"));
  EXPECT_EQ(page.items[0].name, QStringLiteral("Имя"));
  EXPECT_EQ(page.items[1].userId, QStringLiteral("user-2"));
  EXPECT_EQ(page.total, 3);
  EXPECT_EQ(page.totalPages, 1);
}

TEST(BroadcastReportTest, KeepsRecipientsWithAnIdTheirDevicesAndThePageCount) {
  zenmor::BroadcastReportResponse reply;
  reply.set_total(10);
  // In the message, recipients is a number; the page made from it uses that name for the list of
  // users. Of the three users added below, the two with an id reach that list.
  reply.set_recipients(10);
  reply.set_total_pages(4);
  auto* read = reply.add_users();
  read->set_user_id("user-1");
  read->set_email("a@example.org");
  test::setTime(read->mutable_inbox_at());
  // The read time is 1 s and the device's update time 2 s, so a mix-up would show: they come back
  // as 1000000 and 2000000 microseconds.
  test::setTime(read->mutable_read_at(), 1, 0);
  read->set_push_status("sent");
  read->set_push_error("ignored");
  auto* device = read->add_devices();
  device->set_platform("macos");
  device->set_app_version("1.8.0");
  device->set_language("ru");
  test::setTime(device->mutable_updated_at(), 2, 0);
  device->set_push_eligible(true);
  // Devices aren't filtered the way users are: this one, with nothing set, is kept without an
  // update time and as not eligible for push.
  read->add_devices();
  reply.add_users()->set_email("no-id@example.org");
  reply.add_users()->set_user_id("user-2");

  const auto page = BroadcastReportPageDto::fromProto(reply);
  EXPECT_EQ(page.totalPages, 4);
  ASSERT_EQ(page.recipients.size(), 2);
  const BroadcastReportRecipient& first = page.recipients[0];
  EXPECT_EQ(first.userId, QStringLiteral("user-1"));
  EXPECT_EQ(first.email, QStringLiteral("a@example.org"));
  ASSERT_TRUE(first.readAt.has_value());
  EXPECT_EQ(first.readAt->microsecondsSinceEpoch(), 1000000);
  EXPECT_FALSE(first.readAt->isUtc());
  EXPECT_EQ(first.pushStatus, QStringLiteral("sent"));
  ASSERT_EQ(first.devices.size(), 2);
  EXPECT_EQ(first.devices[0].platform, QStringLiteral("macos"));
  EXPECT_EQ(first.devices[0].appVersion, QStringLiteral("1.8.0"));
  EXPECT_EQ(first.devices[0].language, QStringLiteral("ru"));
  EXPECT_EQ(first.devices[0].updatedAt->microsecondsSinceEpoch(), 2000000);
  EXPECT_TRUE(first.devices[0].pushEligible);
  EXPECT_FALSE(first.devices[1].updatedAt.has_value());
  EXPECT_FALSE(first.devices[1].pushEligible);
  const BroadcastReportRecipient& unread = page.recipients[1];
  EXPECT_EQ(unread.userId, QStringLiteral("user-2"));
  EXPECT_FALSE(unread.readAt.has_value());
  EXPECT_TRUE(unread.devices.isEmpty());
}

TEST(NotificationBoundsTest, AReadOnlyNoticeIsBoundedAtTheDoorAndATemplateToEditIsNot) {
  const std::string megabyte(1 << 20, 'x');
  zenmor::Notification notice;
  notice.set_title(megabyte);
  notice.set_body(megabyte);
  notice.set_actor_email(megabyte);
  const AppNotification shown = NotificationModel::fromProto(notice).toDomain();
  // Each field is cut to the bound of its own kind and gains one unit for the ellipsis, hence the
  // + 1. The actor's e-mail address follows the bound for names.
  EXPECT_EQ(shown.title.size(), kShownTitleLength + 1);
  EXPECT_TRUE(shown.title.endsWith(QChar(0x2026)));
  EXPECT_EQ(shown.body.size(), kShownBodyLength + 1);
  EXPECT_EQ(shown.actorEmail.size(), kShownNameLength + 1);

  // A template is opened to be edited and saved back: every text stays whole.
  zenmor::BroadcastTemplate editable;
  editable.set_name(megabyte);
  auto* title = editable.add_title();
  title->set_key("en");
  title->set_value(megabyte);
  auto* body = editable.add_body();
  body->set_key("en");
  body->set_value(megabyte);
  const BroadcastTemplateModel model = BroadcastTemplateModel::fromProto(editable);
  EXPECT_EQ(model.name.size(), qsizetype(megabyte.size()));
  EXPECT_EQ(model.title.value(QStringLiteral("en")).size(), qsizetype(megabyte.size()));
  EXPECT_EQ(model.body.value(QStringLiteral("en")).size(), qsizetype(megabyte.size()));
}

}  // namespace
