// The comment thread rules of the issue card: the poll cursor, merging a poll's answer, when polling
// stops, and which failures mean a gone issue or rate limiting.
#include "helpers/utils/issue_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "data/api_exception.h"

namespace {

IssueComment comment(const char* id, const char* body = "text") {
  IssueComment c;
  c.id = QString::fromLatin1(id);
  c.body = QString::fromLatin1(body);
  return c;
}

// The fixed id "i1" is what the cursor tests expect when no comment can serve as the cursor.
UserIssue issueWith(QList<IssueComment> comments, const char* status = "open") {
  UserIssue issue;
  issue.id = QStringLiteral("i1");
  issue.status = QString::fromLatin1(status);
  issue.summary = QStringLiteral("S");
  issue.comments = std::move(comments);
  return issue;
}

// Keeps order and duplicates, so a comparison of ids also catches a reordered thread or a lost
// copy.
QStringList ids(const UserIssue& issue) {
  QStringList out;
  for (const IssueComment& c : issue.comments) out.append(c.id);
  return out;
}

// An empty or unknown status keeps the poll going, and "Resolved" with a capital counts as
// unknown.
TEST(IssueThreadTest, PollStopsOnlyForClosedStatuses) {
  const struct {
    const char* status;
    bool stops;
  } cases[] = {{"open", false}, {"in_progress", false}, {"resolved", true}, {"withdrawn", true},
               {"", false},     {"Resolved", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(shouldStopIssuePoll(QString::fromLatin1(c.status)), c.stops);
  }
}

// An empty thread falls back to the issue's id. So does a thread whose last comment has an empty
// id: the search does not step back to "c1".
TEST(IssueThreadTest, TheCursorIsTheLastCommentOrTheIssueItself) {
  EXPECT_EQ(lastIssueCommentId({}), QString());
  EXPECT_EQ(lastIssueCommentId({comment("c1"), comment("c2")}), QStringLiteral("c2"));
  EXPECT_EQ(issuePollAfter(issueWith({})), QStringLiteral("i1"));
  EXPECT_EQ(issuePollAfter(issueWith({comment("c1")})), QStringLiteral("c1"));
  // A last comment without an id cannot be a cursor.
  EXPECT_EQ(issuePollAfter(issueWith({comment("c1"), comment("")})), QStringLiteral("i1"));
}

// New means that the id is not empty and not in the base thread. Answers are not compared with
// themselves, so "c3" sent twice is appended twice. The order of the answer is kept, even when
// "c4" comes before "c3". A new status counts as a change even if no comment is added.
TEST(IssueThreadTest, APollAppendsOnlyWhatTheThreadLacks) {
  const UserIssue base = issueWith({comment("c1"), comment("c2")});
  const struct {
    const char* name;
    QList<IssueComment> polled;
    const char* status;
    bool changed;
    QStringList expectedIds;
    const char* expectedStatus;
  } cases[] = {
      {"nothing new", {}, "open", false, {"c1", "c2"}, "open"},
      {"only held comments", {comment("c2")}, "open", false, {"c1", "c2"}, "open"},
      {"an empty id", {comment("")}, "open", false, {"c1", "c2"}, "open"},
      {"new ones in the answer's order",
       {comment("c4"), comment("c3")},
       "open",
       true,
       {"c1", "c2", "c4", "c3"},
       "open"},
      {"held and new mixed", {comment("c2"), comment("c3")}, "open", true, {"c1", "c2", "c3"}, "open"},
      {"the answer's own duplicates stay",
       {comment("c3"), comment("c3")},
       "open",
       true,
       {"c1", "c2", "c3", "c3"},
       "open"},
      {"status alone", {}, "in_progress", true, {"c1", "c2"}, "in_progress"},
      {"status with held comments", {comment("c1")}, "resolved", true, {"c1", "c2"}, "resolved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so a merge that never writes the flag fails
    // the row.
    bool changed = !c.changed;
    const UserIssue merged =
        applyIssueCommentPoll(base, {QString::fromLatin1(c.status), true, c.polled}, &changed);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(ids(merged), c.expectedIds);
    EXPECT_EQ(merged.status, QString::fromLatin1(c.expectedStatus));
    EXPECT_EQ(merged.summary, base.summary);
  }
}

// A poll that brings more new comments than one poll takes merges the newest of them (its last), and the
// next poll starts after the newest. Every comment of an answer of millions was merged before.
TEST(IssueThreadTest, APollMergesAtMostItsBoundOfNewCommentsTheNewest) {
  // With a bound of N the answer holds N + 5 new comments, n0 to n(N+4), between two copies of the
  // held "c1". The oldest five, n0 to n4, are dropped, so n5 follows "c1" in the merged thread and
  // n(N+4) becomes the next cursor.
  const UserIssue base = issueWith({comment("c1")});
  QList<IssueComment> polled = {comment("c1")};
  const qsizetype sent = kIssuePollNewComments + 5;
  for (qsizetype n = 0; n < sent; ++n) polled.append(comment(("n" + std::to_string(n)).c_str()));
  // A held comment at the very end shows that the bound counts new comments only. Taking the last
  // N entries of the answer as they stand would spend one place on "c1" and begin at n6.
  polled.append(comment("c1"));
  const UserIssue merged = applyIssueCommentPoll(base, {QStringLiteral("open"), false, polled});
  // An assertion that ends the test, because the lines below index into the list and a shorter one
  // would be read out of range.
  ASSERT_EQ(merged.comments.size(), 1 + kIssuePollNewComments);
  EXPECT_EQ(merged.comments[0].id, QStringLiteral("c1"));
  EXPECT_EQ(merged.comments[1].id, QStringLiteral("n5"));
  EXPECT_EQ(issuePollAfter(merged), QStringLiteral("n") + QString::number(sent - 1));
}

// Removal goes by id over the whole list, not just the first match, since a merge can leave the
// same id in a thread twice.
TEST(IssueThreadTest, DeletingACommentDropsEveryCopyAndKeepsTheStatus) {
  const UserIssue issue = issueWith({comment("c1"), comment("c2"), comment("c1")}, "in_progress");
  const UserIssue kept = withoutIssueComment(issue, QStringLiteral("c1"));
  EXPECT_EQ(ids(kept), QStringList{QStringLiteral("c2")});
  EXPECT_EQ(kept.status, QStringLiteral("in_progress"));
}

// All four resolution fields are filled first, so that one left behind can show up in the checks.
// The comments must outlive the reopening.
TEST(IssueThreadTest, AReopenedIssueIsOpenWithoutItsResolution) {
  UserIssue issue = issueWith({comment("c1")}, "resolved");
  issue.resolvedBy = QStringLiteral("u9");
  issue.resolvedEmail = QStringLiteral("root@example.ru");
  issue.resolvedAt = MicroDateTime::fromMillisecondsSinceEpoch(1'767'225'600'000);
  issue.resolutionNote = QStringLiteral("done");
  const UserIssue reopened = reopenedIssue(issue);
  EXPECT_EQ(reopened.status, QStringLiteral("open"));
  EXPECT_FALSE(reopened.hasResolution());
  EXPECT_FALSE(reopened.resolvedAt.has_value());
  EXPECT_EQ(ids(reopened), QStringList{QStringLiteral("c1")});
}

// "Gone" covers two separate causes: a not-found answer, by HTTP 404 or gRPC 5, and the service
// codes 30000 and 30005. In each row it equals the other two flags joined by "or". Rate limiting
// never overlaps with them.
TEST(IssueThreadTest, FailuresAreToldApart) {
  // Builds the error without throwing it. The pointer holds a copy typed as ApiException, so a
  // handler for that type can still catch it when it is rethrown.
  const auto api = [](int http, std::optional<int> code, std::optional<int> grpc) {
    ApiException e(http, QStringLiteral("m"));
    e.code = code;
    e.grpc = grpc;
    return std::make_exception_ptr(e);
  };
  // Several rows leave fields unset to show that one signal is enough: gRPC 5 with HTTP 0 is not
  // found, and code 11001 alone is rate limiting. Code 30000 comes with HTTP 400 and gRPC 9, so
  // there only the service code can mark the issue as gone.
  const struct {
    const char* name;
    std::exception_ptr error;
    bool gone;
    bool goneCode;
    bool notFound;
    bool rateLimited;
  } cases[] = {
      {"http 404", api(404, 40400, 5), true, false, true, false},
      {"grpc 5 alone", api(0, std::nullopt, 5), true, false, true, false},
      {"code 30000", api(400, 30000, 9), true, true, false, false},
      {"code 30005", api(0, 30005, std::nullopt), true, true, false, false},
      {"http 429", api(429, 42900, 8), false, false, false, true},
      {"code 11000", api(400, 11000, 8), false, false, false, true},
      {"code 11001", api(0, 11001, std::nullopt), false, false, false, true},
      {"code 11002", api(0, 11002, std::nullopt), false, false, false, true},
      {"another service error", api(500, 50000, 13), false, false, false, false},
      {"not a service error", std::make_exception_ptr(std::runtime_error("x")), false, false, false, false},
      {"no failure", nullptr, false, false, false, false},
  };
  // The last two rows must answer false four times. Rethrowing a null exception pointer is
  // undefined behaviour, so the checks have to handle null before they look inside, and an
  // exception of a foreign type must not escape from them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isIssueGoneFailure(c.error), c.gone);
    EXPECT_EQ(isIssueGoneCodeFailure(c.error), c.goneCode);
    EXPECT_EQ(isNotFoundFailure(c.error), c.notFound);
    EXPECT_EQ(isRateLimitFailure(c.error), c.rateLimited);
  }
}

}  // namespace
