/*
 * Pins the rules by which a support issue sorts its attachments, names its log archive and answers
 * questions about its state. The cases build issues by hand and compare attachments by id and
 * order, so a file in the wrong group or place shows up. One fixed instant, kResolved, anchors the
 * time rules, and files are placed around it by offsets in microseconds. The archive name depends
 * on the local calendar date and the clock, so its test runs under a zone fixture and replaces the
 * clock for part of its run.
 */
#include "domain/entities/issue.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

#include "core/clock.h"
#include "support/thread_cpu.h"
#include "support/zoned_test.h"

namespace {

using Zone = MicroDateTime::Zone;

constexpr qint64 kResolved = 1709622489000000;  // 2024-03-05T07:08:09Z

MicroDateTime issueAt(qint64 micros, Zone zone = Zone::Local) {
  return MicroDateTime::fromMicrosecondsSinceEpoch(micros, zone);
}

// Pass nullopt for a file without a creation time. The fields not set here keep their defaults,
// since the sorting is checked through id and creation time.
IssueFile file(const char* id, std::optional<MicroDateTime> createdAt) {
  IssueFile f;
  f.id = QString::fromLatin1(id);
  f.createdAt = createdAt;
  return f;
}

IssueComment comment(const char* id) {
  IssueComment c;
  c.id = QString::fromLatin1(id);
  return c;
}

QStringList ids(const QList<IssueFile>& files) {
  QStringList out;
  for (const IssueFile& f : files) out.append(f.id);
  return out;
}

// Statuses are matched exactly: "Open" with a capital letter answers false to all four questions,
// as do "withdrawn" and the empty string. Active means open or in progress, so a resolved issue is
// not active.
TEST(UserIssueTest, StatusTests) {
  struct Case {
    const char* status;
    bool open, inProgress, resolved, active;
  } cases[] = {
      {"open", true, false, false, true},      {"in_progress", false, true, false, true},
      {"resolved", false, false, true, false}, {"withdrawn", false, false, false, false},
      {"", false, false, false, false},        {"Open", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    UserIssue issue;
    issue.status = QString::fromLatin1(c.status);
    EXPECT_EQ(issue.isOpen(), c.open);
    EXPECT_EQ(issue.isInProgress(), c.inProgress);
    EXPECT_EQ(issue.isResolved(), c.resolved);
    EXPECT_EQ(issue.isActive(), c.active);
  }
}

TEST(UserIssueTest, CopyWithReplacesTheThreadAndOptionallyTheStatus) {
  UserIssue issue;
  issue.id = QStringLiteral("i-1");
  issue.status = QStringLiteral("open");
  issue.resolutionNote = QStringLiteral("n");
  issue.comments = {comment("c-1")};
  const QList<IssueComment> thread{comment("c-1"), comment("c-2")};

  const UserIssue sameStatus = issue.copyWith(thread);
  EXPECT_EQ(sameStatus.status, QStringLiteral("open"));
  ASSERT_EQ(sameStatus.comments.size(), 2);
  EXPECT_EQ(sameStatus.comments[1].id, QStringLiteral("c-2"));
  EXPECT_EQ(sameStatus.id, QStringLiteral("i-1"));
  EXPECT_EQ(sameStatus.resolutionNote, QStringLiteral("n"));

  // An empty list is a real value and clears the thread; it does not mean "keep the old comments".
  // Only an omitted status means unchanged.
  const UserIssue resolved = issue.copyWith({}, QStringLiteral("resolved"));
  EXPECT_EQ(resolved.status, QStringLiteral("resolved"));
  EXPECT_TRUE(resolved.comments.isEmpty());
  EXPECT_EQ(issue.comments.size(), 1);  // the original is untouched
}

// A file belongs to the resolution when it was created no earlier than one second before
// resolvedAt, and the limit is inclusive: exactly 1000000 microseconds before still counts,
// 1000001 does not. There is no upper limit in play for the file made a minute later. A file
// without a date goes to the opening, and so does the whole list while the issue has no
// resolvedAt.
TEST(UserIssueTest, FilesBelongToTheResolutionFromOneSecondBeforeIt) {
  const QList<IssueFile> files{
      file("before-1.5s", issueAt(kResolved - 1500000)),
      file("before-0.5s", issueAt(kResolved - 500000)),
      file("exactly-1s", issueAt(kResolved - 1000000, Zone::Utc)),
      file("1s-and-1us", issueAt(kResolved - 1000001)),
      file("after", issueAt(kResolved + 60000000)),
      file("undated", std::nullopt),
  };
  struct Case {
    const char* name;
    std::optional<MicroDateTime> resolvedAt;
    QStringList resolution;
    QStringList opening;
  } cases[] = {
      {"resolved (local mark)",
       issueAt(kResolved),
       {"before-0.5s", "exactly-1s", "after"},
       {"__issue_log__", "before-1.5s", "1s-and-1us", "undated"}},
      {"resolved (UTC mark): the same instant",
       issueAt(kResolved, Zone::Utc),
       {"before-0.5s", "exactly-1s", "after"},
       {"__issue_log__", "before-1.5s", "1s-and-1us", "undated"}},
      {"not resolved",
       std::nullopt,
       {},
       {"__issue_log__", "before-1.5s", "before-0.5s", "exactly-1s", "1s-and-1us", "after", "undated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserIssue issue;
    issue.id = QStringLiteral("i-1");
    issue.resolvedAt = c.resolvedAt;
    issue.files = files;
    EXPECT_EQ(ids(issue.resolutionFiles()), c.resolution);
    // The log's pseudo-file comes first although no log field is set here, and the other files
    // keep their order from issue.files.
    EXPECT_EQ(ids(issue.openingFiles()), c.opening);
  }
  // The file is 10 microseconds older than the resolution, well within the second, so the answer
  // is true. Subtracting a second from the resolution would pass below the smallest qint64, so the
  // comparison has to hold at the edge of the range too.
  EXPECT_TRUE(isIssueResolutionAttachment(file("x", issueAt(std::numeric_limits<qint64>::min())),
                                          issueAt(std::numeric_limits<qint64>::min() + 10)));
}

TEST(UserIssueTest, HasResolution) {
  struct Case {
    const char* name;
    QString note;
    bool withResolutionFile;
    bool expected;
  } cases[] = {
      {"blank note, no files", QStringLiteral(" \n\t"), false, false},
      {"note", QStringLiteral(" готово "), false, true},
      {"blank note, a resolution file", QString(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserIssue issue;
    issue.resolvedAt = issueAt(kResolved);
    issue.resolutionNote = c.note;
    // Five seconds before the resolution puts this file among the opening ones, so its presence
    // alone must not count as a resolution.
    issue.files.append(file("opening", issueAt(kResolved - 5000000)));
    if (c.withResolutionFile) issue.files.append(file("resolution", issueAt(kResolved)));
    EXPECT_EQ(issue.hasResolution(), c.expected);
  }
}

TEST(UserIssueTest, LogArchiveIsThePseudoFileThatOpensTheOpeningFiles) {
  struct Case {
    const char* name;
    QString contentType;
    const char* expectedType;
  } cases[] = {
      {"no content type", QString(), "application/zip"},
      {"own content type", QStringLiteral("application/x-tar"), "application/x-tar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserIssue issue;
    issue.id = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    // The archive name is built from the creation date and the id, so this stored name must not
    // appear in the result. The extension stays .zip even for the tar content type;
    // application/zip is only the fallback for an issue without a type.
    issue.logFilename = QStringLiteral("ignored.zip");
    issue.logContentType = c.contentType;
    issue.logSize = 4096;
    issue.createdAt = issueAt(kResolved, Zone::Utc);
    const QList<IssueFile> opening = issue.openingFiles();
    ASSERT_EQ(opening.size(), 1);
    const IssueFile& log = opening[0];
    EXPECT_TRUE(isIssueLogAttachment(log));
    EXPECT_EQ(log.id, QStringLiteral("__issue_log__"));
    EXPECT_EQ(log.filename, QStringLiteral("zenmor-logs-20240305-1b4e28ba.zip"));
    EXPECT_EQ(log.filename, issue.logArchiveFilename());
    EXPECT_EQ(log.contentType, QString::fromLatin1(c.expectedType));
    EXPECT_EQ(log.size, 4096);
    ASSERT_TRUE(log.createdAt.has_value());
    EXPECT_EQ(log.createdAt->microsecondsSinceEpoch(), kResolved);
  }
  EXPECT_FALSE(isIssueLogAttachment(file("f-1", std::nullopt)));
}

// Characters that may not stand in the fragment are dropped first, then the text before the first
// dash is taken. A dash at the very start cuts nothing: "ёж-1" loses its letters, becomes "-1" and
// stays whole, while "a b/c-d" becomes "abc-d" and then "abc". Dots and underscores are kept. When
// nothing is left, the word "issue" stands in.
TEST(IssueRulesTest, IdFragment) {
  struct Case {
    const char* id;
    const char* expected;
  } cases[] = {
      {"1b4e28ba-2fa1-11d2-883f-0016d3cca427", "1b4e28ba"},
      {"  1b4e28ba-2fa1  ", "1b4e28ba"},
      {"", "issue"},
      {"   ", "issue"},
      {"ёж №!", "issue"},
      {"-abc-def", "-abc-def"},
      {"abc", "abc"},
      {"a b/c-d", "abc"},
      {"ёж-1", "-1"},
      {"v1.2_x-y", "v1.2_x"},
      {"-a\nb-c", "-ab-c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(issueLogIdFragment(QString::fromUtf8(c.id)), QString::fromUtf8(c.expected));
  }
}

// An id the service sends as 256 KB of letters each on its own line: the card's title and the name of
// the log's file take a fragment of a few dozen letters (a whole one made a file name no file system
// takes, after a regular expression's match for every line).
TEST(IssueRulesTest, AHostileIdGivesABoundedFragmentInOnePass) {
  // The id has no dash, and half of its 262144 characters are letters that may be kept, so only
  // the length limit can end the fragment.
  QString id;
  while (id.size() < 256 * 1024) id += QStringLiteral("x\n");
  const qint64 started = test::threadCpuMs();
  const QString fragment = issueLogIdFragment(id);
  const qint64 ms = test::threadCpuMs() - started;
  EXPECT_EQ(fragment, QString(kIssueLogIdFragmentLength, u'x'));
  // The size is taken in UTF-8 bytes because common file systems limit a name to 255 bytes, not
  // characters.
  EXPECT_LT(issueLogArchiveFilename(std::nullopt, id).toUtf8().size(), 255);
  EXPECT_LT(ms, 50);
}

using IssueArchiveNameTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(IssueArchiveNameTest);

// Noon UTC plus 14 hours is 02:00 on the next day, so the two names given to pick differ in the
// date alone. The id "abc-1" is cut at its dash to "abc".
TEST_P(IssueArchiveNameTest, DateIsTheLocalCalendarDateOfCreationOrToday) {
  // 2024-03-05T12:00:00Z is already 6 March in Kiritimati (UTC+14).
  const MicroDateTime noonUtc = issueAt(1709640000000000, Zone::Utc);
  EXPECT_EQ(
      issueLogArchiveFilename(noonUtc, QStringLiteral("abc-1")),
      pick(QStringLiteral("zenmor-logs-20240305-abc.zip"), QStringLiteral("zenmor-logs-20240306-abc.zip")));
  // The zone mark of the value must not matter: the same instant marked as local gives the same
  // name.
  EXPECT_EQ(issueLogArchiveFilename(noonUtc.toLocal(), QStringLiteral("abc-1")),
            issueLogArchiveFilename(noonUtc, QStringLiteral("abc-1")));

  // One second before midnight, so any conversion that moved the time forward would show as
  // 20260110. With no creation time the date comes from this clock, and the null id gives "issue".
  Clock::setForTesting([] { return QDateTime(QDate(2026, 1, 9), QTime(23, 59, 59)); });
  EXPECT_EQ(issueLogArchiveFilename(std::nullopt, QString()),
            QStringLiteral("zenmor-logs-20260109-issue.zip"));
  // The replacement is set through a static call and would outlive this test, so it is taken away
  // before the test ends.
  Clock::setForTesting({});
}

}  // namespace
