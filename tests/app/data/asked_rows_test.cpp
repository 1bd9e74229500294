// The rows an answer keeps, cut on the wire before it is parsed: the rows asked for at the top, the
// newest of a poll, the bound of every list below, the bound of the answer's rows in all; the fields the
// schema does not name left out; what is not a well-formed encoding refused.
#include "data/asked_rows.h"

#include "api/pb/common.pb.h"
#include "api/pb/issues.pb.h"
#include "api/pb/notifications.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/units.pb.h"
#include "support/hostile_answers.h"

#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using asked_rows::Bounds;
using asked_rows::Kept;

// The wire form written by hand, for the shapes no message makes.
struct Wire {
  // Writes seven bits per byte, lowest first, with the top bit set while more follow. For 300 the
  // loop writes 0xAC (0x2C with the top bit) and leaves 2, so the bytes are AC 02. Zero skips the
  // loop and still gets its one byte from the last line.
  void varint(std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) bytes += char((value & 0x7f) | 0x80);
    bytes += char(value);
  }
  // Packs the field number above the three bits of the wire type: field 1 with type 2 gives 0x0A.
  // Nothing is checked, so the tests can write field 0, wire type 6 or a group's end on its own.
  Wire& tag(int number, int wireType) {
    varint(std::uint64_t(number) << 3 | std::uint64_t(wireType));
    return *this;
  }
  // The length counts bytes, not characters. Nested messages are written the same way as texts, by
  // passing the bytes of another Wire.
  Wire& delimited(int number, const std::string& value) {
    tag(number, 2);
    varint(value.size());
    bytes += value;
    return *this;
  }
  Wire& number(int field, std::uint64_t value) {
    tag(field, 0);
    varint(value);
    return *this;
  }
  // Callers read this from a temporary Wire at the end of a chain; the string is copied out before
  // the temporary is destroyed.
  std::string bytes;
};

// `rows` comments of an issue, each with its id only.
std::string commentRows(int rows, const std::string& prefix) {
  Wire wire;
  for (int n = 0; n < rows; ++n) {
    Wire comment;
    comment.delimited(zenmor::IssueComment::kIdFieldNumber, prefix + std::to_string(n));
    // The result is the inside of an Issue without the issue's own tag, so a caller can put other
    // fields before it and has to wrap it with delimited() itself.
    wire.delimited(zenmor::Issue::kCommentsFieldNumber, comment.bytes);
  }
  return wire.bytes;
}

// A comment of a poll with `files` files, each with its id only.
std::string commentWithFiles(const std::string& id, int files) {
  Wire comment;
  comment.delimited(zenmor::IssueComment::kIdFieldNumber, id);
  for (int n = 0; n < files; ++n) {
    const std::string file =
        Wire().delimited(zenmor::IssueFile::kIdFieldNumber, "f" + std::to_string(n)).bytes;
    comment.delimited(zenmor::IssueComment::kFilesFieldNumber, file);
  }
  // Here the comment already carries its field tag, so several results joined together form a
  // whole poll.
  return Wire().delimited(zenmor::PollIssueCommentsResponse::kCommentsFieldNumber, comment.bytes).bytes;
}

// A failed parse is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the caller then goes on with whatever was parsed.
template <typename Message>
Message parsed(const Kept& kept) {
  Message message;
  EXPECT_TRUE(message.ParseFromString(kept.bytes));
  return message;
}

// `total` follows the number of rows while `total_pages` is fixed at 3, so a check can tell that
// paging fields come through untouched when rows are cut.
zenmor::UsersListResponse usersPage(int rows) {
  zenmor::UsersListResponse page;
  for (int n = 0; n < rows; ++n) page.add_users()->set_id("u" + std::to_string(n));
  page.set_total(rows);
  page.set_page(1);
  page.set_total_pages(3);
  return page;
}

TEST(AskedRowsTest, AnAnswerKeepsTheRowsOfItsBoundsAndSaysWhatItsListsCarried) {
  struct Case {
    const char* name;
    // A function and not a ready string, so that each large answer is built when its case runs and
    // released before the next one.
    std::function<std::string()> bytes;
    const google::protobuf::Descriptor* type;
    Bounds bounds;
    // An ASSERT that fails in here returns from this lambda, and the loop goes on with the
    // remaining cases.
    std::function<void(const Kept&)> check;
  };
  const Case cases[] = {
      {"a page of more rows than asked keeps the first asked, and its paging",
       [] { return usersPage(50).SerializeAsString(); },
       zenmor::UsersListResponse::descriptor(),
       {.top = 20},
       [](const Kept& kept) {
         const auto page = parsed<zenmor::UsersListResponse>(kept);
         // Stops before users(19), which would be out of range on a shorter page.
         ASSERT_EQ(page.users_size(), 20);
         EXPECT_EQ(page.users(0).id(), "u0");
         EXPECT_EQ(page.users(19).id(), "u19");
         EXPECT_EQ(page.total(), 50);
         EXPECT_EQ(page.total_pages(), 3);
         // `carried` tells what was on the wire and not what was kept: 50 rows sent are the 20
         // kept plus the 30 dropped.
         EXPECT_EQ(kept.carried.rowsOf(zenmor::UsersListResponse::kUsersFieldNumber), 50);
         EXPECT_EQ(kept.carried.dropped, 30);
       }},
      {"a poll keeps its newest, the last it lists",
       [] {
         zenmor::PollIssueCommentsResponse poll;
         poll.set_status("open");
         poll.set_peer_open(true);
         for (int n = 0; n < 10; ++n) poll.add_comments()->set_id("c" + std::to_string(n));
         return poll.SerializeAsString();
       },
       zenmor::PollIssueCommentsResponse::descriptor(),
       {.top = 3, .newest = true},
       [](const Kept& kept) {
         const auto poll = parsed<zenmor::PollIssueCommentsResponse>(kept);
         // Of c0 to c9 the last three stay, in their order: c7, c8, c9. The fields beside the list
         // are not affected by the cut.
         ASSERT_EQ(poll.comments_size(), 3);
         EXPECT_EQ(poll.comments(0).id(), "c7");
         EXPECT_EQ(poll.comments(2).id(), "c9");
         EXPECT_EQ(poll.status(), "open");
         EXPECT_TRUE(poll.peer_open());
       }},
      {"a poll's bound of rows in all goes to its newest comments first",
       [] {
         // Each comment counts as one row and its 199999 files as the rest, 200000 together. Two
         // comments fill the bound of the whole answer exactly, which leaves nothing for the
         // third.
         return commentWithFiles("c0", 199999) + commentWithFiles("c1", 199999) +
                commentWithFiles("c2", 199999);
       },
       zenmor::PollIssueCommentsResponse::descriptor(),
       {.top = 1000, .newest = true},
       [](const Kept& kept) {
         const auto poll = parsed<zenmor::PollIssueCommentsResponse>(kept);
         // Each comment with its files takes half the bound: the oldest goes.
         ASSERT_EQ(poll.comments_size(), 2);
         EXPECT_EQ(poll.comments(0).id(), "c1");
         EXPECT_EQ(poll.comments(1).id(), "c2");
         EXPECT_EQ(poll.comments(0).files_size(), 199999);
         EXPECT_EQ(poll.comments(1).files_size(), 199999);
         EXPECT_EQ(poll.comments(1).files(199998).id(), "f199998");
         // The oldest comment counts as one dropped row; the files inside it are not added.
         EXPECT_EQ(kept.carried.dropped, 1);
       }},
      {"a report's count cuts the page of recipients it asks for, not its lists of platforms",
       [] {
         zenmor::BroadcastReportResponse report;
         // Three lists of equal length at the same level, so the check can show that a count of
         // 100 shortens one of them and leaves the other two whole.
         for (int n = 0; n < 300; ++n) {
           report.add_platforms("p" + std::to_string(n));
           report.add_platforms_used()->set_platform("p" + std::to_string(n));
           report.add_users()->set_user_id("u" + std::to_string(n));
         }
         report.set_total(300);
         report.set_limit(100);
         return report.SerializeAsString();
       },
       zenmor::BroadcastReportResponse::descriptor(),
       {.top = 100},
       [](const Kept& kept) {
         const auto report = parsed<zenmor::BroadcastReportResponse>(kept);
         ASSERT_EQ(report.users_size(), 100);
         EXPECT_EQ(report.users(99).user_id(), "u99");
         EXPECT_EQ(report.platforms_size(), 300);
         EXPECT_EQ(report.platforms_used_size(), 300);
         EXPECT_EQ(report.total(), 300);
         // `asked` holds the field number of the list that the count was applied to.
         EXPECT_EQ(kept.carried.asked, zenmor::BroadcastReportResponse::kUsersFieldNumber);
         EXPECT_EQ(kept.carried.rowsOf(zenmor::BroadcastReportResponse::kUsersFieldNumber), 300);
         EXPECT_EQ(kept.carried.dropped, 200);
       }},
      {"an answer within its bounds is kept as it was sent",
       [] {
         zenmor::IssueResponse answer;
         zenmor::Issue* issue = answer.mutable_issue();
         issue->set_id("i1");
         issue->set_summary("Отчёт пустой");
         issue->mutable_created_at()->set_seconds(1700000000);
         // The nested timestamp, comments and files make sure that rebuilding an answer loses
         // nothing at any of these levels.
         for (int n = 0; n < 3; ++n) {
           zenmor::IssueComment* comment = issue->add_comments();
           comment->set_id("c" + std::to_string(n));
           comment->add_files()->set_filename("f.txt");
         }
         return answer.SerializeAsString();
       },
       zenmor::IssueResponse::descriptor(),
       {},
       [](const Kept& kept) {
         const auto sent = parsed<zenmor::IssueResponse>(kept);
         EXPECT_EQ(kept.carried.dropped, 0);
         EXPECT_EQ(sent.issue().comments_size(), 3);
         EXPECT_EQ(sent.issue().summary(), "Отчёт пустой");
         EXPECT_EQ(sent.issue().created_at().seconds(), 1700000000);
         EXPECT_EQ(sent.issue().comments(2).files(0).filename(), "f.txt");
       }},
      {"a list below the top keeps its bound across the encodings of its part, which merge",
       [] {
         // The issue field is written twice. A protobuf parser merges both encodings of a single
         // message field and appends their lists, so 120000 + 120000 comments would end up in one
         // list. The bound must therefore be counted across both and not begin again with the
         // second.
         const std::string part = Wire().delimited(zenmor::Issue::kIdFieldNumber, "i1").bytes;
         return Wire()
             .delimited(zenmor::IssueResponse::kIssueFieldNumber, part + commentRows(120000, "a"))
             .delimited(zenmor::IssueResponse::kIssueFieldNumber, commentRows(120000, "b"))
             .bytes;
       },
       zenmor::IssueResponse::descriptor(),
       {.top = 20},
       [](const Kept& kept) {
         const auto answer = parsed<zenmor::IssueResponse>(kept);
         // The first encoding gives its 120000 comments and the second the 80000 that still fit,
         // so index 120000 is b0 and 40000 are dropped. The `top` of 20 does not touch this list,
         // which lies below the top.
         ASSERT_EQ(answer.issue().comments_size(), asked_rows::kListRowsBound);
         EXPECT_EQ(answer.issue().comments(119999).id(), "a119999");
         EXPECT_EQ(answer.issue().comments(120000).id(), "b0");
         EXPECT_EQ(answer.issue().id(), "i1");
         EXPECT_EQ(kept.carried.dropped, 40000);
       }},
      {"the rows of an answer's lists keep the answer's bound in all",
       [] {
         Wire wire;
         // 150000 comments are within the bound of one list, so what cuts here is the bound of the
         // whole answer.
         for (int issue = 0; issue < 3; ++issue)
           wire.delimited(zenmor::IssuesListResponse::kIssuesFieldNumber, commentRows(150000, "c"));
         return wire.bytes;
       },
       zenmor::IssuesListResponse::descriptor(),
       {.top = 20},
       [](const Kept& kept) {
         const auto answer = parsed<zenmor::IssuesListResponse>(kept);
         ASSERT_EQ(answer.issues_size(), 3);
         EXPECT_EQ(answer.issues(0).comments_size(), 150000);
         EXPECT_EQ(answer.issues(1).comments_size(), 150000);
         // The three issues are rows too.
         EXPECT_EQ(answer.issues(2).comments_size(), asked_rows::kAnswerRowsBound - 3 - 300000);
       }},
      {"a list of texts keeps the bound of a list",
       [] {
         zenmor::UUIDArrayResponse ids;
         // Plain texts count as rows just as messages do, and without a `top` the general bound of
         // a list applies.
         for (int n = 0; n < 250000; ++n) ids.add_ids(std::to_string(n));
         return ids.SerializeAsString();
       },
       zenmor::UUIDArrayResponse::descriptor(),
       {},
       [](const Kept& kept) {
         const auto ids = parsed<zenmor::UUIDArrayResponse>(kept);
         ASSERT_EQ(ids.ids_size(), asked_rows::kListRowsBound);
         EXPECT_EQ(ids.ids(199999), "199999");
         EXPECT_EQ(kept.carried.rowsOf(zenmor::UUIDArrayResponse::kIdsFieldNumber), 250000);
       }},
      {"a packed list of numbers keeps the bound of a list",
       [] {
         zenmor::ListUnitIDResponse ids;
         // Packed numbers share one length-delimited field, so the cut falls inside that field,
         // whose length has to be written anew for the parse to succeed. The value at index 199999
         // is 199999 % 100, which is 99.
         for (int n = 0; n < 250000; ++n) ids.add_ids(n % 100);
         return ids.SerializeAsString();
       },
       zenmor::ListUnitIDResponse::descriptor(),
       {},
       [](const Kept& kept) {
         const auto ids = parsed<zenmor::ListUnitIDResponse>(kept);
         ASSERT_EQ(ids.ids_size(), asked_rows::kListRowsBound);
         EXPECT_EQ(ids.ids(199999), 99);
         EXPECT_EQ(kept.carried.rowsOf(zenmor::ListUnitIDResponse::kIdsFieldNumber), 250000);
       }},
      {"a list of numbers sent unpacked keeps the bound of a list",
       [] {
         Wire wire;
         // Every number has its own tag here. A parser accepts this form for a packed field too,
         // so the bound must hold for it as well.
         for (int n = 0; n < 250000; ++n) wire.number(zenmor::ListUnitIDResponse::kIdsFieldNumber, 7);
         return wire.bytes;
       },
       zenmor::ListUnitIDResponse::descriptor(),
       {},
       [](const Kept& kept) {
         EXPECT_EQ(parsed<zenmor::ListUnitIDResponse>(kept).ids_size(), asked_rows::kListRowsBound);
       }},
      {"fields the schema does not name, and known fields in another wire type, are left out",
       [] {
         Wire wire;
         wire.bytes = usersPage(2).SerializeAsString();
         for (int n = 0; n < 1000; ++n) wire.number(999, std::uint64_t(n));
         wire.delimited(998, "not ours");
         // Wire types 3 and 4 open and close a group. All of it has to be skipped up to the
         // matching end, including the fields 1 and 2 inside, which belong to the group and not to
         // the page.
         wire.tag(997, 3).number(1, 5).delimited(2, "in a group").tag(997, 4);
         // `total` is a known number, but this copy has the wire type of a text. It must not
         // disturb the 2 that was written before it.
         wire.delimited(zenmor::UsersListResponse::kTotalFieldNumber, "a number sent as text");
         return wire.bytes;
       },
       zenmor::UsersListResponse::descriptor(),
       {},
       [](const Kept& kept) {
         const auto page = parsed<zenmor::UsersListResponse>(kept);
         EXPECT_EQ(page.users_size(), 2);
         EXPECT_EQ(page.total(), 2);
         // The parser would have stored the extra fields as unknown ones, so an empty set shows
         // that they were gone before the parse.
         EXPECT_TRUE(page.GetReflection()->GetUnknownFields(page).empty());
       }},
      {"a tag of five bytes past 32 bits is read as the parser reads it, cut to 32 bits",
       [] { return usersPage(1).SerializeAsString() + std::string("\xe0\xa7\xe0\xa7\x12\x01", 6); },
       zenmor::UsersListResponse::descriptor(),
       {},
       [](const Kept& kept) { EXPECT_EQ(parsed<zenmor::UsersListResponse>(kept).users_size(), 1); }},
      {"rows appended to an answer in their wire form lengthen its lists",
       [] {
         // Serialised messages can be joined: the parser appends the repeated rows of the second
         // part to those of the first, 2 + 300000 in all.
         return usersPage(2).SerializeAsString() +
                test::tinyRows(zenmor::UsersListResponse::descriptor(), 300000);
       },
       zenmor::UsersListResponse::descriptor(),
       {.top = 20},
       [](const Kept& kept) {
         EXPECT_EQ(parsed<zenmor::UsersListResponse>(kept).users_size(), 20);
         // The appended rows are counted though 20 are kept, so the caller can see how long the
         // list really was.
         EXPECT_EQ(kept.carried.rowsOf(zenmor::UsersListResponse::kUsersFieldNumber), 300002);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.bytes();
    const std::optional<Kept> kept = asked_rows::keep(bytes, c.type, c.bounds);
    // The check dereferences the result, so a refused answer has to end the test here.
    ASSERT_TRUE(kept.has_value());
    c.check(*kept);
  }
}

TEST(AskedRowsTest, WhatIsNotAWellFormedEncodingIsRefused) {
  const std::string user = Wire().delimited(zenmor::User::kIdFieldNumber, "u1").bytes;
  // A correct row is put before each broken tail, so a refusal comes from the tail, and a good
  // beginning does not save the answer.
  const std::string row = Wire().delimited(zenmor::UsersListResponse::kUsersFieldNumber, user).bytes;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Where a byte such as "\x05" is followed by "ab", the literal is split in two: a hex escape
  // takes every hex digit after it, and "\x05ab" would be read as a single escape. Several cases
  // place the fault in field 900, outside the list of users, so what is merely skipped has to be
  // well formed too.
  const Case cases[] = {
      {"a length past the end", Wire().tag(1, 2).bytes + "\x05"
                                                         "ab"},
      {"a number never ended", Wire().tag(2, 0).bytes + "\x80\x80"},
      {"a number of eleven bytes", Wire().tag(2, 0).bytes + std::string(10, '\x80') + "\x01"},
      {"a tag of six bytes", std::string(5, '\x80') + "\x01\x01"},
      {"a length of six bytes", Wire().tag(900, 2).bytes + std::string(5, '\x80') + "\x00"},
      {"field number 0", Wire().tag(0, 0).bytes + "\x01"},
      {"a group's end without its start", Wire().tag(900, 4).bytes},
      {"a group never closed", Wire().tag(900, 3).number(1, 1).bytes},
      {"a group closed as another field", Wire().tag(900, 3).number(1, 1).tag(901, 4).bytes},
      {"an unknown wire type", Wire().tag(900, 6).bytes},
      {"a fixed number cut short", Wire().tag(900, 1).bytes + "\x01\x02"},
      {"a row kept whose own encoding is broken",
       Wire().delimited(zenmor::UsersListResponse::kUsersFieldNumber, "\x0a\x09short").bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No `top` is given, so the broken row of the last case is within the bounds and does get
    // read.
    EXPECT_FALSE(asked_rows::keep(row + c.bytes, zenmor::UsersListResponse::descriptor(), {}).has_value());
  }
  // A row past the bound is skipped unread: its encoding is never looked into.
  const std::string past =
      row + Wire().delimited(zenmor::UsersListResponse::kUsersFieldNumber, "\x0a\x09short").bytes;
  // The second row announces nine bytes and holds five, the same as the row refused above. With
  // `top` at 1 it lies past the bound, so the answer is accepted.
  const std::optional<Kept> kept =
      asked_rows::keep(past, zenmor::UsersListResponse::descriptor(), {.top = 1});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(parsed<zenmor::UsersListResponse>(*kept).users_size(), 1);
}

// A reply comes off the wire in pieces, split anywhere (inside a number, a tag, a text), some of them empty:
// read in its pieces, it keeps exactly what it keeps whole, and is refused where it is refused whole.
TEST(AskedRowsTest, AnAnswerInPiecesKeepsWhatItKeepsWhole) {
  zenmor::IssueResponse answer;
  zenmor::Issue* issue = answer.mutable_issue();
  issue->set_id("i1");
  // 300 characters make the length take two bytes, and the Cyrillic letters take two bytes each,
  // so narrow pieces split both.
  issue->set_summary(std::string(300, 'x') + "Отчёт");
  for (int n = 0; n < 40; ++n) {
    zenmor::IssueComment* comment = issue->add_comments();
    comment->set_id("c" + std::to_string(n));
    comment->mutable_created_at()->set_seconds(1700000000 + n);
    // The sizes run from 2^0 to 2^39, which spreads the encoded numbers over one to six bytes. The
    // cast comes before the shift because 39 bits do not fit an int.
    for (int f = 0; f < 3; ++f) comment->add_files()->set_size(int64_t(1) << (10 * f + n % 20));
  }
  // The unnamed field at the end has to be left out in pieces just as it is from the whole.
  const std::string whole = answer.SerializeAsString() + Wire().number(999, 12345).bytes;
  // The tail promises five bytes and gives two, so the end of the last piece must be noticed as
  // the end of the answer.
  const std::string broken = whole + Wire().tag(900, 2).bytes +
                             "\x05"
                             "ab";
  struct Case {
    const char* name;
    Bounds bounds;
    std::string bytes;
  };
  const Case cases[] = {
      {"a whole answer", {}, whole},
      {"its list below the top cut", {.top = 1}, whole},
      {"a length past the end", {}, broken},
  };
  // Width 1 splits every number and tag of more than one byte; the odd widths shift the cuts
  // against the fields, and the wide ones leave many fields unbroken.
  const int widths[] = {1, 2, 3, 7, 64, 1000};
  for (const Case& c : cases) {
    // The result of reading the whole at once is the yardstick for all widths of the case.
    const std::optional<Kept> once = asked_rows::keep(c.bytes, zenmor::IssueResponse::descriptor(), c.bounds);
    for (const int width : widths) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(width));
      // The pieces are views into the case's own bytes, which outlive them; nothing is copied.
      std::vector<std::string_view> pieces;
      for (std::size_t at = 0; at < c.bytes.size(); at += std::size_t(width)) {
        // substr shortens the last piece to what is left, so the width need not divide the length.
        pieces.push_back(std::string_view(c.bytes).substr(at, std::size_t(width)));
        // Adds an empty piece after those that start at a multiple of 5: at width 1 after offsets
        // 0, 5, 10, at width 7 after 0, 35, 70. An empty piece must not be taken for the end of
        // the answer.
        if (at % 5 == 0) pieces.push_back(std::string_view());
      }
      const std::optional<Kept> inPieces =
          asked_rows::keep(pieces, zenmor::IssueResponse::descriptor(), c.bounds);
      // Both ways must agree on refusal before either result is dereferenced.
      ASSERT_EQ(inPieces.has_value(), once.has_value());
      // For the broken answer both are empty at this point, so there is nothing further to
      // compare.
      if (!once) continue;
      // The kept bytes must be identical, which is stricter than parsing to an equal message.
      EXPECT_EQ(inPieces->bytes, once->bytes);
      EXPECT_EQ(inPieces->carried.dropped, once->carried.dropped);
    }
  }
}

}  // namespace
