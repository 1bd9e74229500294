// The hostile answers the sweep of every answer sends: made from any answer's descriptor, each shape
// reaching the fields it says (nested lists too), within the answer's budget, and the picture a JPEG that
// decodes and carries the scans asked for.
#include "support/hostile_answers.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <set>

#include "api/pb/issues.pb.h"
#include "api/pb/user.pb.h"
#include "support/hostile_texts.h"
#include "support/shown_text_net.h"

namespace {

zenmor::IssuesListResponse hostileTwoIssues() {
  zenmor::IssuesListResponse answer;
  for (int i = 0; i < 2; ++i) {
    zenmor::Issue* issue = answer.add_issues();
    issue->set_id("issue-" + std::to_string(i));
    issue->set_summary("Nut stock is off");
    zenmor::IssueComment* comment = issue->add_comments();
    comment->set_id("comment-" + std::to_string(i));
    comment->set_body("Counted again: 40");
  }
  answer.set_total(2);
  answer.set_page(1);
  answer.set_limit(20);
  answer.set_total_pages(1);
  return answer;
}

// Looks at single bytes, so it finds a space, tab, CR or LF but not a wider blank such as a
// no-break space, which UTF-8 writes in several bytes.
bool hasBlankSpace(const std::string& text) {
  return text.find_first_of(" \t\r\n") != std::string::npos;
}

TEST(HostileAnswers, TextShapesFillEveryStringFieldAtEveryDepthWithinTheBudget) {
  struct Case {
    test::HostileShape shape;
    std::size_t bytes;
    const char* mustHold;
  } cases[] = {
      {test::HostileShape::longText, 64u << 10, "NoBreakAnywhere"},
      {test::HostileShape::markup, 32u << 10, "<span style="},
      {test::HostileShape::shortLines, 64u << 10, "x\nx\nx\n"},
      {test::HostileShape::bidiMarks, 64u << 10, "\u202E"},
      {test::HostileShape::mixedText, 64u << 10, "<span style="},
  };
  // These sizes have to agree with the bytes column above: 64 << 10 is 65536 for the text shapes
  // and 32 << 10 is 32768 for markup.
  test::HostileSizes sizes;
  sizes.textBytes = 64 << 10;
  sizes.markupBytes = 32 << 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(test::shapeName(c.shape));
    zenmor::IssuesListResponse answer = hostileTwoIssues();
    const std::vector<std::string> changed = test::makeHostile(answer, c.shape, sizes);
    // The set drops repeats, so its size equals the vector's only when no name came back twice,
    // even though the same field was changed in both issues.
    const std::set<std::string> names(changed.begin(), changed.end());
    EXPECT_TRUE(names.count("zenmor.Issue.summary"));
    EXPECT_TRUE(names.count("zenmor.Issue.description"));
    EXPECT_TRUE(names.count("zenmor.IssueComment.body"));
    EXPECT_EQ(names.size(), changed.size()) << "each field named once";
    // Together the two bounds leave a window of 64 sizes, 65473 to 65536 bytes for a 64 KiB shape.
    // A text may end a little short of its size but must never pass it.
    EXPECT_LE(answer.issues(1).comments(0).body().size(), c.bytes);
    EXPECT_GT(answer.issues(1).comments(0).body().size(), c.bytes - 64);
    EXPECT_NE(answer.issues(1).summary().find(c.mustHold), std::string::npos);
    // A cut inside a multi-byte character would decode to a replacement character and encode back
    // to other bytes, so the round trip would no longer match.
    EXPECT_TRUE(QString::fromStdString(answer.issues(0).summary()).toUtf8().toStdString() ==
                answer.issues(0).summary())
        << "cut on a character's boundary";
    if (c.shape == test::HostileShape::longText) {
      EXPECT_FALSE(hasBlankSpace(answer.issues(0).summary()));
    }
    if (c.shape == test::HostileShape::mixedText) {
      // Whatever a widget keeps of its start, a field passes every bound of shown text there.
      const QString start = QString::fromStdString(answer.issues(1).comments(0).body()).left(1000);
      const std::optional<QString> over = test::shownTextOverBound(start);
      // Has to be an ASSERT, since the loop below dereferences the optional.
      ASSERT_TRUE(over.has_value());
      for (const char* bound : {"lines", "bidirectional controls", "combining marks"})
        EXPECT_TRUE(over->contains(QLatin1String(bound))) << over->toStdString();
    }
    // Numbers and paging are left as the service sent them.
    EXPECT_EQ(answer.total_pages(), 1);
  }
}

TEST(HostileAnswers, TheBudgetIsSharedByEveryStringFieldTheLastRowsAsTheFirst) {
  test::HostileSizes small;
  small.textBytes = 1000;
  small.answerBytes = 5000;
  zenmor::IssuesListResponse answer = hostileTwoIssues();
  // Makes 50 rows, so the last index is 49. Adding to the repeated field does not move its
  // messages, so copying from issue 0 while the field grows is sound.
  for (int i = 0; i < 48; ++i) *answer.add_issues() = answer.issues(0);
  test::makeHostile(answer, test::HostileShape::longText, small);
  const std::size_t lastBody = answer.issues(49).comments(0).body().size();
  EXPECT_GT(lastBody, 0u);
  EXPECT_EQ(answer.issues(49).comments(0).body().find("Counted"), std::string::npos)
      << "the last row gets the shape too";
  // Equal sizes across different rows and different fields show an even split. A budget spent from
  // the front would give the first summary its full 1000 bytes and leave little or nothing for the
  // last body.
  EXPECT_EQ(answer.issues(0).summary().size(), lastBody) << "and the first no more than it";
  // The texts' bytes within the budget (each string field also costs its tag and length).
  EXPECT_LE(answer.ByteSizeLong(), hostileTwoIssues().ByteSizeLong() * 25 + small.answerBytes * 2);

  // Few fields within the budget: each gets the whole text.
  small.answerBytes = 100'000;
  // textBytes is still 1000, so with the larger budget this limit per field decides the size and
  // no longer the shared one.
  zenmor::IssuesListResponse two = hostileTwoIssues();
  test::makeHostile(two, test::HostileShape::longText, small);
  EXPECT_EQ(two.issues(1).comments(0).body().size(), 1000u);
}

TEST(HostileAnswers, KeyLikeTextsAndNumbersAndTimesAtTheirLimits) {
  zenmor::IssuesListResponse keys = hostileTwoIssues();
  test::makeHostile(keys, test::HostileShape::keyLike);
  // Each text must equal one of the listed words as a whole; merely containing one does not pass.
  const std::set<std::string> words(std::begin(test::kKeyLikeTexts), std::end(test::kKeyLikeTexts));
  for (const zenmor::Issue& issue : keys.issues()) {
    EXPECT_TRUE(words.count(issue.summary())) << issue.summary();
    EXPECT_TRUE(words.count(issue.comments(0).body())) << issue.comments(0).body();
  }

  zenmor::IssuesListResponse answer = hostileTwoIssues();
  // The times and sizes are set first because a field the service left out stays out; resolved_at
  // is left unset to check that.
  answer.mutable_issues(0)->mutable_created_at()->set_seconds(1'700'000'000);
  answer.mutable_issues(1)->mutable_created_at()->set_seconds(1'700'000'000);
  answer.mutable_issues(0)->set_log_size(10);
  answer.mutable_issues(1)->set_log_size(10);
  test::makeHostile(answer, test::HostileShape::limits);
  // A set leaves open which issue gets which end of the range. It still needs both ends, as the
  // same value in both issues would shrink it to one element.
  const std::set<std::int64_t> stamps = {answer.issues(0).created_at().seconds(),
                                         answer.issues(1).created_at().seconds()};
  EXPECT_EQ(stamps, (std::set<std::int64_t>{-62135596800, 253402300799}));
  const std::set<std::int64_t> sizes = {answer.issues(0).log_size(), answer.issues(1).log_size()};
  EXPECT_EQ(sizes, (std::set<std::int64_t>{std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max()}));
  EXPECT_FALSE(answer.issues(0).has_resolved_at()) << "a time the service left out stays out";
  EXPECT_EQ(answer.total_pages(), 1) << "the paging stays";
  EXPECT_EQ(answer.issues(0).id(), "issue-0");
}

TEST(HostileAnswers, ManyRowsAndEndlessPagesAndTheFieldsNamedOnly) {
  zenmor::IssuesListResponse answer = hostileTwoIssues();
  const std::vector<std::string> rows = test::makeHostile(answer, test::HostileShape::manyRows);
  // The loop and the read of row 19999 below depend on this count, so a wrong one stops the test
  // here.
  ASSERT_EQ(answer.issues_size(), 20000);
  EXPECT_EQ(rows, std::vector<std::string>{"zenmor.IssuesListResponse.issues"});
  std::set<std::string> ids;
  for (const zenmor::Issue& issue : answer.issues()) ids.insert(issue.id());
  // The rows grow from two issues, so copies that kept their ids would leave just 2 distinct ones
  // here.
  EXPECT_EQ(ids.size(), 20000u) << "copies get ids of their own";
  EXPECT_EQ(answer.issues(19999).summary(), "Nut stock is off");

  // Works on the answer already grown to 20000 rows. The two names returned match the two fields
  // checked below, total_pages and total; page is not among the changed ones.
  const std::vector<std::string> pages = test::makeHostile(answer, test::HostileShape::endlessPages);
  EXPECT_EQ(answer.total_pages(), std::numeric_limits<std::int32_t>::max());
  EXPECT_GT(answer.total(), std::int64_t(1) << 40);
  EXPECT_EQ(answer.page(), 1) << "the page asked for stays";
  EXPECT_EQ(pages.size(), 2u);

  zenmor::IssuesListResponse one = hostileTwoIssues();
  const std::set<std::string> only = {"zenmor.IssueComment.body"};
  // The {} takes the default sizes, so the exact 1 << 20 bytes expected below also pins the
  // default text size, with the budget wide enough for both bodies.
  EXPECT_EQ(test::makeHostile(one, test::HostileShape::longText, {}, &only),
            std::vector<std::string>{"zenmor.IssueComment.body"});
  EXPECT_EQ(one.issues(0).summary(), "Nut stock is off");
  EXPECT_EQ(one.issues(0).comments(0).body().size(), 1u << 20);
}

TEST(HostileAnswers, PicturesAreProgressiveJpegsOfTheScansAsked) {
  const std::string jpeg = test::progressiveJpeg(1000);
  int scans = 0;
  // FF DA is the JPEG marker that starts a scan. Inside coded data an FF byte is followed by a
  // stuffed zero or a restart marker, so the pair is not miscounted there. Without the uint8_t
  // casts a signed char of FF would compare as -1 and never match. Writing at + 1 < size() also
  // avoids the wrap that size() - 1 would give on an empty string.
  for (std::size_t at = 0; at + 1 < jpeg.size(); ++at)
    if (std::uint8_t(jpeg[at]) == 0xFF && std::uint8_t(jpeg[at + 1]) == 0xDA) ++scans;
  EXPECT_EQ(scans, 1000);
  EXPECT_LT(jpeg.size(), 1u << 20) << "cheap to send";
  QByteArray bytes = QByteArray::fromStdString(jpeg);
  // QBuffer works on the byte array it is pointed to and does not own it, so bytes has to outlive
  // both buffer and reader.
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "jpeg");
  EXPECT_EQ(reader.size(), QSize(1024, 1024));

  zenmor::AvatarContentResponse avatar;
  avatar.set_filename("me.jpg");
  test::HostileSizes few;
  few.scans = 20;
  EXPECT_EQ(test::makeHostile(avatar, test::HostileShape::pictures, few),
            std::vector<std::string>{"zenmor.AvatarContentResponse.data"});
  // Comparing whole files shows that the scans setting reaches the generator, and it relies on the
  // generator giving the same bytes for the same count.
  EXPECT_EQ(avatar.data(), test::progressiveJpeg(20));
  EXPECT_EQ(avatar.filename(), "me.jpg");

  test::HostileSizes screen;
  screen.gifScreenSide = 6000;
  // Replaces the JPEG that the previous call left in data, so the bytes read next are the GIF
  // alone.
  test::makeHostile(avatar, test::HostileShape::gifScreen, screen);
  QByteArray gif = QByteArray::fromStdString(avatar.data());
  QBuffer gifBuffer(&gif);
  EXPECT_EQ(QImageReader(&gifBuffer, "gif").size(), QSize(1, 1))
      << "the reader states the frame, not the screen";
  // The file stays this small although a screen side of 6000 was asked for.
  EXPECT_EQ(gif.size(), 35);
}

}  // namespace
