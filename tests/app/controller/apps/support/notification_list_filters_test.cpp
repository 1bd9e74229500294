// The client-side filter and the read-state words of the notification lists.
#include <QDateTime>

#include <gtest/gtest.h>

#include "controller/apps/support/notification_list_filters.h"

namespace {

AppNotification item(const char* id, bool read, const char* title = "", const char* body = "",
                     const char* email = "") {
  AppNotification notification;
  notification.id = QString::fromUtf8(id);
  notification.title = QString::fromUtf8(title);
  notification.body = QString::fromUtf8(body);
  notification.recipientEmail = QString::fromUtf8(email);
  if (read) notification.readAt = MicroDateTime::fromQDateTime(QDateTime::currentDateTime());
  return notification;
}

QStringList idsOf(const QList<AppNotification>& items) {
  QStringList ids;
  for (const AppNotification& notification : items) ids.append(notification.id);
  return ids;
}

}  // namespace

TEST(NotificationListFiltersTest, StatusWordsMatchOnlyTheirReadState) {
  const AppNotification unread = item("u", false);
  const AppNotification read = item("r", true);
  struct Case {
    const char* query;  // as typed; the filter trims and lower-cases it
    bool unread;
    bool read;
  } cases[] = {
      {"Прочитано ", false, true},
      {"read", false, true},  // "unread" contains it, yet it names the read state
      {"unread", true, false},
      {"не прочитано", true, false},
      {"не", true, false},
      {"непрочитано", true, false},
      {"про", true, true},
      {"notifications_status_read", false, true},
      {"notifications_status_unread", true, false},
      {"notifications_status", true, true},
      {"xyz", false, false},
  };
  for (const Case& c : cases) {
    const QString query = QString::fromUtf8(c.query);
    const QString wanted = query.trimmed().toLower();
    EXPECT_EQ(notificationStatusMatchesQuery(unread, wanted), c.unread) << c.query;
    EXPECT_EQ(notificationStatusMatchesQuery(read, wanted), c.read) << c.query;
    // Through the filter, with texts that do not contain the query.
    QStringList expected;
    if (c.unread) expected.append(u"u"_qs);
    if (c.read) expected.append(u"r"_qs);
    EXPECT_EQ(idsOf(filterNotificationItems({unread, read}, query, false)), expected) << c.query;
  }
}

TEST(NotificationListFiltersTest, TextsAndTheUnreadOnlyFilterNarrowTheList) {
  const QList<AppNotification> items = {
      item("1", false, "Server update", "Tonight", "anna@example.ru"),
      item("2", true, "Invoice", "SERVER costs", "boris@example.ru"),
      item("3", true, "Welcome", "Hello", "Server@Example.ru"),
      item("4", false, "Hi", "", "dora@example.ru"),
  };
  struct Case {
    const char* query;
    bool onlyUnread;
    const char* ids;
  } cases[] = {
      {"", false, "1,2,3,4"},     {"   ", false, "1,2,3,4"}, {"   ", true, "1,4"},
      {"server", false, "1,2,3"},  // title, body and recipient e-mail, whatever the read state
      {" SERVER ", true, "1"},    {"boris@", false, "2"},    {"nothing", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(filterNotificationItems(items, QString::fromUtf8(c.query), c.onlyUnread)).join(u','),
              QString::fromUtf8(c.ids))
        << '"' << c.query << '"' << c.onlyUnread;
  }
  // A read item just patched locally stays out of the unread-only view.
  const QList<AppNotification> patched =
      applyLocallyReadNotifications(items, [](const QString& id) { return id == u"4"; });
  EXPECT_EQ(idsOf(filterNotificationItems(patched, QString(), true)).join(u','), u"1"_qs);
}

TEST(NotificationListFiltersTest, LocalReadsPatchCopiesAndLeaveAnUnchangedListAsItWas) {
  const QList<AppNotification> items = {item("1", false), item("2", true), item("3", false)};
  // Nothing to patch: the very same list.
  const QList<AppNotification> same =
      applyLocallyReadNotifications(items, [](const QString&) { return false; });
  EXPECT_TRUE(same.isSharedWith(items));
  // Already read items are not touched; marked unread ones get a read time.
  const QList<AppNotification> patched =
      applyLocallyReadNotifications(items, [](const QString& id) { return id != u"1"; });
  EXPECT_FALSE(patched.isSharedWith(items));
  ASSERT_EQ(patched.size(), 3);
  EXPECT_FALSE(patched[0].readAt);
  EXPECT_EQ(patched[1].readAt, items[1].readAt);
  EXPECT_TRUE(patched[2].readAt);
  EXPECT_FALSE(items[2].readAt) << "the input stays as it was";
}
