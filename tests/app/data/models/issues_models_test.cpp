#include "data/models/issues_models.h"
#include "data/models/model_rules.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

#include "api/pb/issues.pb.h"
#include "support/round_trip_support.h"
#include "support/zoned_test.h"

namespace {

using nlohmann::ordered_json;
using test::j;

// Entities cannot be compared with ==, which is why the render functions below exist.
static_assert(!std::equality_comparable<UserIssue>);
static_assert(!std::equality_comparable<IssueComment>);
static_assert(!std::equality_comparable<IssueFile>);

// ordered_json keeps the keys in the order listed here, so moving a line changes the dumped text.
// A creation time that was not set shows as null.
ordered_json render(const IssueFile& f) {
  return {{"id", j(f.id)},
          {"filename", j(f.filename)},
          {"contentType", j(f.contentType)},
          {"size", f.size},
          {"createdAt", j(f.createdAt)}};
}

// The lambda selects the IssueFile overload; the bare name render would be ambiguous wherever the
// callable's type has to be deduced.
ordered_json renderFiles(const QList<IssueFile>& files) {
  return test::list(files, [](const IssueFile& f) { return render(f); });
}

ordered_json render(const IssueComment& c) {
  return {{"id", j(c.id)},     {"authorEmail", j(c.authorEmail)}, {"authorKind", j(c.authorKind)},
          {"body", j(c.body)}, {"createdAt", j(c.createdAt)},     {"files", renderFiles(c.files)}};
}

// Files and comments are rendered in place, and each comment renders its own files, so one dump
// covers the whole tree.
ordered_json render(const UserIssue& i) {
  return {{"id", j(i.id)},
          {"reporterId", j(i.reporterId)},
          {"reporterEmail", j(i.reporterEmail)},
          {"workspaceId", j(i.workspaceId)},
          {"summary", j(i.summary)},
          {"description", j(i.description)},
          {"status", j(i.status)},
          {"logFilename", j(i.logFilename)},
          {"logContentType", j(i.logContentType)},
          {"logSize", i.logSize},
          {"resolvedBy", j(i.resolvedBy)},
          {"resolvedEmail", j(i.resolvedEmail)},
          {"resolvedAt", j(i.resolvedAt)},
          {"resolutionNote", j(i.resolutionNote)},
          {"createdAt", j(i.createdAt)},
          {"files", renderFiles(i.files)},
          {"comments", test::list(i.comments, [](const IssueComment& c) { return render(c); })}};
}

// Fills a file that its parent message already owns, as returned by add_files().
void fillFile(zenmor::IssueFile* f, const char* id) {
  f->set_id(id);
  f->set_filename("скрин.png");
  f->set_content_type("image/png");
  // This is 2 to the power 32, which would become 0 if the size were cut to 32 bits anywhere on
  // the way.
  f->set_size(4294967296);
  test::setTime(f->mutable_created_at());
}

// Used both inside an issue and in a comment poll. The author's user id is set too, but the
// renderer has no key for it.
zenmor::IssueComment fullComment() {
  zenmor::IssueComment c;
  c.set_id("c-1");
  c.set_author_user_id("admin-1");
  c.set_author_email("admin@example.org");
  c.set_author_kind("admin");
  c.set_body("Смотрим");
  test::setTime(c.mutable_created_at());
  fillFile(c.add_files(), "f-2");
  return c;
}

zenmor::Issue fullIssue() {
  zenmor::Issue m;
  m.set_id("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
  m.set_reporter_id("user-1");
  m.set_reporter_email("ivan@example.org");
  m.set_workspace_id("ws-1");
  m.set_summary("Не открывается склад");
  m.set_description("Подробно");
  m.set_status("in_progress");
  m.set_log_filename("logs.zip");
  m.set_log_content_type("application/zip");
  // A negative size is not corrected: the entity is expected to hold -1 as well.
  m.set_log_size(-1);
  m.set_resolved_by("admin-1");
  m.set_resolved_email("admin@example.org");
  test::setTime(m.mutable_resolved_at());
  m.set_resolution_note("Готово");
  test::setTime(m.mutable_created_at());
  // The issue's own file is f-1 and the comment's is f-2, so a file attached at the wrong level
  // shows in the result.
  fillFile(m.add_files(), "f-1");
  *m.add_comments() = fullComment();
  // A comment with only an id checks the defaults inside a list: empty texts, a null time and no
  // files.
  m.add_comments()->set_id("c-2");
  return m;
}

constexpr const char* kFile =
    R"({"id":"%s","filename":"скрин.png","contentType":"image/png","size":4294967296,"createdAt":"{T}"})";

// Only %s is replaced here, as plain text and not by printf rules; {T} stays for expectJson. The
// text goes through QString as UTF-8 so that the Cyrillic file name survives, and file("f-1")
// gives the object with "id":"f-1".
std::string file(const char* id) {
  return QString::fromUtf8(kFile).replace("%s", id).toStdString();
}

using IssueModelsTest = test::ZonedTest;
INSTANTIATE_ZONED_TEST_SUITE(IssueModelsTest);

TEST_P(IssueModelsTest, RoundTripFromMessageToEntity) {
  struct Case {
    const char* name;
    // The closures return rendered JSON rather than an entity, which lets issues and comment polls
    // share one table.
    std::function<ordered_json()> entity;
    // Owns its text, because some expectations are joined at run time from literals and file().
    std::string expected;
  } cases[] = {
      {"issue, every field", [] { return render(IssueModel::fromProto(fullIssue()).toDomain()); },
       R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","reporterId":"user-1","reporterEmail":"ivan@example.org",
           "workspaceId":"ws-1","summary":"Не открывается склад","description":"Подробно","status":"in_progress",
           "logFilename":"logs.zip","logContentType":"application/zip","logSize":-1,"resolvedBy":"admin-1",
           "resolvedEmail":"admin@example.org","resolvedAt":"{T}","resolutionNote":"Готово","createdAt":"{T}",
           "files":[)" +
           file("f-1") + R"(],
           "comments":[{"id":"c-1","authorEmail":"admin@example.org","authorKind":"admin","body":"Смотрим",
                        "createdAt":"{T}","files":[)" +
           file("f-2") + R"(]},
                       {"id":"c-2","authorEmail":"","authorKind":"","body":"","createdAt":null,"files":[]}]})"},
      {"issue, empty", [] { return render(IssueModel::fromProto({}).toDomain()); },
       R"({"id":"","reporterId":"","reporterEmail":"","workspaceId":"","summary":"","description":"","status":"",
           "logFilename":"","logContentType":"","logSize":0,"resolvedBy":"","resolvedEmail":"","resolvedAt":null,
           "resolutionNote":"","createdAt":null,"files":[],"comments":[]})"},
      {"comment poll, every field",
       [] {
         zenmor::PollIssueCommentsResponse reply;
         reply.set_status("resolved");
         reply.set_peer_open(true);
         *reply.add_comments() = fullComment();
         const IssueCommentPoll poll = IssueCommentPollDto::fromProto(reply).toDomain();
         return ordered_json{
             {"status", j(poll.status)},
             {"peerOpen", poll.peerOpen},
             {"comments", test::list(poll.comments, [](const IssueComment& c) { return render(c); })}};
       },
       R"({"status":"resolved","peerOpen":true,
           "comments":[{"id":"c-1","authorEmail":"admin@example.org","authorKind":"admin","body":"Смотрим",
                        "createdAt":"{T}","files":[)" +
           file("f-2") + R"(]}]})"},
      {"comment poll, empty",
       [] {
         // Only the number of comments is rendered here, so the expected value is 0 and not an
         // empty list.
         const IssueCommentPoll poll = IssueCommentPollDto::fromProto({}).toDomain();
         return ordered_json{
             {"status", j(poll.status)}, {"peerOpen", poll.peerOpen}, {"comments", poll.comments.size()}};
       },
       R"({"status":"","peerOpen":false,"comments":0})"},
  };
  const std::string local = pick<std::string>(test::kLocalUtc, test::kLocalKiritimati);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.entity().dump(), test::expectJson(c.expected, local));
  }
}

// The total of 3000000000 is above the 32-bit signed maximum of 2147483647, so a narrower field
// would break it. The page count agrees with it: 3000000000 divided by 20 is 150000000. The ids
// arrive as i-2, i-1 and must stay in that order, not be sorted.
TEST(IssueListsTest, PageKeepsTotalPageAndPageCount) {
  zenmor::IssuesListResponse reply;
  reply.add_issues()->set_id("i-2");
  reply.add_issues()->set_id("i-1");
  reply.set_total(3000000000);
  reply.set_page(3);
  reply.set_limit(20);
  reply.set_total_pages(150000000);
  const auto dto = IssuesListDto::fromProto(reply);
  // The limit is checked on the DTO; the page comparison below takes in the total, page and page
  // count.
  EXPECT_EQ(dto.limit, 20);
  const PaginatedIssues page = dto.toDomain();
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[0].id, QStringLiteral("i-2"));
  EXPECT_EQ(page.items[1].id, QStringLiteral("i-1"));
  EXPECT_EQ(std::tuple(page.total, page.page, page.totalPages), std::tuple(3000000000, 3, 150000000));
}

TEST(IssueLogFileTest, KeepsNameAndBytesButNotTheContentType) {
  const IssueLogFileDto dto{.filename = QStringLiteral("logs.zip"),
                            .data = QByteArray("PK\0\3", 4),
                            .contentType = QStringLiteral("application/zip")};
  const IssueLogFile file = dto.toDomain();
  EXPECT_EQ(file.filename, QStringLiteral("logs.zip"));
  EXPECT_EQ(file.data, QByteArray("PK\0\3", 4));
}

// Each text is far longer than its limit and must come out as the limit plus one character, the
// ellipsis. The summary has the title limit, the description, resolution note and comment body
// share the body limit, and the e-mail addresses use the name limit.
TEST(IssueModelsBoundsTest, AnIssuesTextsAreBoundedAtTheDoorAsTheyOnlyShow) {
  // That is 1048576 ASCII letters, each of which becomes one QChar, so the sizes below count
  // characters directly.
  const std::string megabyte(1 << 20, 'x');
  zenmor::Issue issue;
  issue.set_summary(megabyte);
  issue.set_description(megabyte);
  issue.set_resolution_note(megabyte);
  issue.set_reporter_email(megabyte);
  zenmor::IssueComment* comment = issue.add_comments();
  comment->set_body(megabyte);
  comment->set_author_email(megabyte);
  const UserIssue shown = IssueModel::fromProto(issue).toDomain();
  EXPECT_EQ(shown.summary.size(), kShownTitleLength + 1);
  EXPECT_EQ(shown.description.size(), kShownBodyLength + 1);
  EXPECT_EQ(shown.resolutionNote.size(), kShownBodyLength + 1);
  EXPECT_EQ(shown.reporterEmail.size(), kShownNameLength + 1);
  // Stops the test before comments[0] is read from an empty list.
  ASSERT_EQ(shown.comments.size(), 1);
  EXPECT_EQ(shown.comments[0].body.size(), kShownBodyLength + 1);
  // U+2026, the ellipsis, is the extra character in the sizes, so a cut text can be told from one
  // that just fits.
  EXPECT_TRUE(shown.comments[0].body.endsWith(QChar(0x2026)));
  EXPECT_EQ(shown.comments[0].authorEmail.size(), kShownNameLength + 1);
}

}  // namespace
