/*
 * Checks how a notification decides what it opens, whether it calls for an administrator's
 * attention, and how its row is keyed. The item maker builds entries from type, entity and
 * audience, and one table runs them through the broadcast, link, card mode and attention questions
 * together, because the answers depend on each other. The remaining cases cover the key of a
 * recipient's row and the copy that marks an entry as read or unread.
 */
#include "domain/entities/notification.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe an active, unread entry with no audience. For a read one, any time in
// readAt will do, hence the single microsecond after the epoch.
AppNotification item(const char* type, const char* entityType, const char* entityId,
                     const char* audience = "", bool isActive = true, bool read = false) {
  AppNotification n;
  n.id = QStringLiteral("n-1");
  n.type = QString::fromLatin1(type);
  n.entityType = QString::fromLatin1(entityType);
  n.entityId = QString::fromLatin1(entityId);
  n.audience = QString::fromLatin1(audience);
  n.isActive = isActive;
  if (read) n.readAt = MicroDateTime::fromMicrosecondsSinceEpoch(1);
  return n;
}

// Being a broadcast wins over the entity: "admin_broadcast" naming an issue does not link to it.
// For a link, the entity must be "user_issue" and its id must hold more than blanks. New issues,
// replies and reopenings open the administrator's card whatever the audience, as the reopened case
// with audience "user" shows; for a comment the audience decides. Attention needs one of those
// three types on an active, unread entry, so a comment does not signal even when sent to the
// administrators.
TEST(AppNotificationTest, HowAnItemOpensAndWhenItSignalsAttention) {
  enum Mode { NoIssue, UserMode, AdminMode };
  struct Case {
    const char* name;
    AppNotification n;
    bool broadcast;
    bool linksToIssue;
    Mode mode;
    bool attention;
  } cases[] = {
      {"broadcast by type, naming an issue", item("admin_broadcast", "user_issue", "i-1"), true, false,
       NoIssue, false},
      {"broadcast by entity", item("info", "notification_broadcast", "b-1"), true, false, NoIssue, false},
      {"new issue for the support side", item("user_issue", "user_issue", "i-1"), false, true, AdminMode,
       true},
      {"user's reply", item("user_issue_reply", "user_issue", "i-1"), false, true, AdminMode, true},
      {"reopened", item("user_issue_reopened", "user_issue", "i-1", "user"), false, true, AdminMode, true},
      {"comment to the administrators", item("user_issue_comment", "user_issue", "i-1", "global_admins"),
       false, true, AdminMode, false},
      {"comment to the user", item("user_issue_comment", "user_issue", "i-1", "user"), false, true, UserMode,
       false},
      {"issue id of blanks", item("user_issue", "user_issue", " \t"), false, false, NoIssue, false},
      {"issue id with blanks around", item("user_issue", "user_issue", " i-1 "), false, true, AdminMode,
       true},
      {"other entity", item("user_issue", "workspace", "w-1"), false, false, NoIssue, false},
      {"read request", item("user_issue", "user_issue", "i-1", "", true, true), false, true, AdminMode,
       false},
      {"inactive request", item("user_issue_reply", "user_issue", "i-1", "", false), false, true, AdminMode,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.n.isAdminBroadcast(), c.broadcast);
    EXPECT_EQ(c.n.linksToUserIssue(), c.linksToIssue);
    const std::optional<bool> mode = c.n.issueCardAdminMode();
    // The mode has three answers: no value when there is no issue to open, true for the
    // administrator's card, false for the user's. Testing the bare optional as a flag would
    // confuse the last two.
    EXPECT_EQ(mode.has_value(), c.mode != NoIssue);
    if (mode) {
      EXPECT_EQ(*mode, c.mode == AdminMode);
    }
    EXPECT_EQ(c.n.signalsIssueAttentionForAdmin(), c.attention);
  }
}

// The recipient is trimmed before it is joined to the id with a bar. Without a recipient the key
// is the id alone, with no trailing bar.
TEST(AppNotificationTest, RecipientRowKey) {
  struct Case {
    const char* recipient;
    const char* key;
  } cases[] = {{"user-3", "n-1|user-3"}, {"  user-3 ", "n-1|user-3"}, {"", "n-1"}, {" \t ", "n-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipient);
    AppNotification n = item("", "", "");
    n.recipientUserId = QString::fromLatin1(c.recipient);
    EXPECT_EQ(n.recipientRowKey(), QString::fromLatin1(c.key));
  }
}

TEST(AppNotificationTest, CopyWithChangesOnlyTheReadTime) {
  AppNotification unread = item("user_issue", "user_issue", "i-1", "global_admins");
  unread.title = QStringLiteral("Новое обращение");
  unread.recipientEmail = QStringLiteral("admin@example.org");
  const MicroDateTime now = MicroDateTime::fromMicrosecondsSinceEpoch(1709622489123456);

  const AppNotification read = unread.copyWith(now);
  ASSERT_TRUE(read.readAt.has_value());
  EXPECT_EQ(read.readAt->microsecondsSinceEpoch(), now.microsecondsSinceEpoch());
  EXPECT_EQ(read.title, unread.title);
  EXPECT_EQ(read.recipientEmail, unread.recipientEmail);
  EXPECT_EQ(read.entityId, unread.entityId);
  EXPECT_FALSE(unread.readAt.has_value());
  EXPECT_FALSE(read.signalsIssueAttentionForAdmin());
  // Passing nullopt clears the read time, which makes the entry unread again; it does not mean
  // "leave as it is".
  EXPECT_FALSE(read.copyWith(std::nullopt).readAt.has_value());
}

}  // namespace
