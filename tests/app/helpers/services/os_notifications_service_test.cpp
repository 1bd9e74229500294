// The desktop's side of the inbox at its edges: a notification the desktop refuses among new ones, a
// notification without a title, and a count below zero.

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "support/session_background_fixture.h"

namespace {

AppNotification notice(const QString& id, const QString& title, const QString& body = {}) {
  AppNotification notification;
  notification.id = id;
  notification.title = title;
  notification.body = body;
  return notification;
}

class OsNotificationsServiceTest : public test::SessionBackgroundTest {
 protected:
  // The titles of the posts asked of the host since `from`.
  QStringList postedTitles(qsizetype from = 0) const {
    QStringList titles;
    for (qsizetype i = from; i < host.shown.size(); ++i)
      titles.append(host.shown[i].value(QStringLiteral("title")).toString());
    return titles;
  }
};

}  // namespace

// Three new notifications, of which the desktop refuses the middle one: the other two are posted,
// nothing already on the desktop is withdrawn, and the refused one stays unseen, to be tried again with
// the next change of the inbox (the next sync), beside what that change brings.
TEST_F(OsNotificationsServiceTest, ARefusedPostLeavesTheOthersShownAndIsTriedAgainWithTheNextChange) {
  const std::string anna = addUser("anna@example.ru");
  const std::string first = notify(anna, "A");
  signIn("anna@example.ru");
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == 1; }));
  settle();

  const std::string b = notify(anna, "B"), c = notify(anna, "C"), d = notify(anna, "D");
  host.refusedTitles = {QStringLiteral("C")};
  const qsizetype before = host.shown.size();
  fire(poller().pollTimer());
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == before + 3; }));
  settle();
  // The newest first, as the preview lists them.
  EXPECT_EQ(postedTitles(before), QStringList({"D", "C", "B"}));
  EXPECT_EQ(host.cancels, 0) << "what the desktop shows stays";
  EXPECT_EQ(badge.last(), 4);
  const QSet<QString> seen = OsNotificationsService::instance().seenIds();
  for (const std::string& id : {first, b, d}) EXPECT_TRUE(seen.contains(QString::fromStdString(id))) << id;
  EXPECT_FALSE(seen.contains(QString::fromStdString(c))) << "a refused post counts as not shown";

  host.refusedTitles.clear();
  notify(anna, "E");
  const qsizetype again = host.shown.size();
  fire(poller().pollTimer());
  ASSERT_TRUE(test::waitUntil([&] { return host.shown.size() == again + 2; }));
  settle();
  EXPECT_EQ(postedTitles(again), QStringList({"E", "C"}));
  EXPECT_TRUE(OsNotificationsService::instance().seenIds().contains(QString::fromStdString(c)));
  EXPECT_EQ(host.cancels, 0);
}

// A notification whose title is blank is posted under the inbox's own title, in the language in use;
// its body stays its own.
TEST_F(OsNotificationsServiceTest, ABlankTitleIsPostedAsTheInboxTitleInTheLanguageInUse) {
  addUser("anna@example.ru");
  signIn("anna@example.ru");
  settle();
  const char* const titles[] = {"", "   ", "\t\n  "};
  QStringList inboxTitles;
  for (const char* language : {"ru", "en"}) {
    test::runTask(
        ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(language))));
    const QString inboxTitle = tr_(QStringLiteral("notifications_title"));
    ASSERT_NE(inboxTitle, QStringLiteral("Notifications Title")) << "no translation in " << language;
    inboxTitles.append(inboxTitle);
    for (const char* title : titles) {
      SCOPED_TRACE(std::string(language) + " \"" + title + "\"");
      const qsizetype before = host.shown.size();
      test::runTask(OsNotificationsService::instance().syncInbox(
          false, 1,
          {notice(QString::fromLatin1(language) + QString::fromLatin1(title).toUtf8().toHex(),
                  QString::fromLatin1(title), QStringLiteral("Тело"))}));
      ASSERT_EQ(host.shown.size(), before + 1);
      EXPECT_EQ(host.shown.last().value(QStringLiteral("title")).toString(), inboxTitle);
      EXPECT_EQ(host.shown.last().value(QStringLiteral("body")).toString(), QStringLiteral("Тело"));
    }
  }
  EXPECT_NE(inboxTitles.first(), inboxTitles.last()) << "the same title in both languages";
}

// A count below zero (a service's answer, or read marks gone past it) shows no badge and leaves nothing
// on the desktop, as a count of zero does.
TEST_F(OsNotificationsServiceTest, ANegativeCountShowsNoBadgeAndWithdrawsEverything) {
  test::runTask(OsNotificationsService::setAppIconBadge(-5));
  EXPECT_EQ(badge.counts, QList<int>({0}));

  test::runTask(OsNotificationsService::setAppIconBadge(3));
  const int cancels = host.cancels;
  test::runTask(OsNotificationsService::instance().syncInbox(
      false, -5, {notice(QStringLiteral("n1"), QStringLiteral("Т"))}));
  EXPECT_EQ(badge.last(), 0);
  EXPECT_GT(host.cancels, cancels);
  EXPECT_EQ(host.shown.size(), 0) << "nothing is posted while nothing is unread";
}
