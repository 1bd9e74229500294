// The hostile answers the sweep of every answer sends: made from any answer's descriptor, each shape
// reaching the fields it says (nested lists too), within the answer's budget, and the picture a JPEG that
// decodes and carries the scans asked for.
#include "support/hostile_answers.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "api/pb/issues.pb.h"
#include "api/pb/user.pb.h"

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

bool hasBlankSpace(const std::string& text) {
  return text.find_first_of(" \t\r\n") != std::string::npos;
}

TEST(HostileAnswers, TextShapesFillEveryStringFieldAtEveryDepthWithinTheBudget) {
  struct Case {
    test::HostileShape shape;
    std::size_t bytes;
    const char* mustHold;
  } cases[] = {
      {test::HostileShape::longText, 1u << 20, "NoBreakAnywhere"},
      {test::HostileShape::markup, 300u * 1024, "<span style="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::shapeName(c.shape));
    zenmor::IssuesListResponse answer = hostileTwoIssues();
    const std::vector<std::string> changed = test::makeHostile(answer, c.shape);
    const std::set<std::string> names(changed.begin(), changed.end());
    EXPECT_TRUE(names.count("zenmor.Issue.summary"));
    EXPECT_TRUE(names.count("zenmor.Issue.description"));
    EXPECT_TRUE(names.count("zenmor.IssueComment.body"));
    EXPECT_EQ(names.size(), changed.size()) << "each field named once";
    EXPECT_EQ(answer.issues(0).comments(0).body().size(), c.bytes);
    EXPECT_NE(answer.issues(0).summary().find(c.mustHold), std::string::npos);
    if (c.shape == test::HostileShape::longText) {
      EXPECT_FALSE(hasBlankSpace(answer.issues(0).summary()));
    }
    // Numbers and paging are left as the service sent them.
    EXPECT_EQ(answer.total_pages(), 1);
  }

  // The budget: what the fields may add in all; the fields met later keep the service's own text.
  test::HostileSizes small;
  small.textBytes = 1000;
  small.answerBytes = 5000;
  zenmor::IssuesListResponse answer = hostileTwoIssues();
  test::makeHostile(answer, test::HostileShape::longText, small);
  EXPECT_EQ(answer.issues(0).id().size(), 1000u);
  EXPECT_EQ(answer.issues(1).comments(0).body(), "Counted again: 40");
  EXPECT_LE(answer.ByteSizeLong(), hostileTwoIssues().ByteSizeLong() + small.answerBytes);
}

TEST(HostileAnswers, ManyRowsAndEndlessPagesAndTheFieldsNamedOnly) {
  zenmor::IssuesListResponse answer = hostileTwoIssues();
  const std::vector<std::string> rows = test::makeHostile(answer, test::HostileShape::manyRows);
  ASSERT_EQ(answer.issues_size(), 20000);
  EXPECT_EQ(rows, std::vector<std::string>{"zenmor.IssuesListResponse.issues"});
  std::set<std::string> ids;
  for (const zenmor::Issue& issue : answer.issues()) ids.insert(issue.id());
  EXPECT_EQ(ids.size(), 20000u) << "copies get ids of their own";
  EXPECT_EQ(answer.issues(19999).summary(), "Nut stock is off");

  const std::vector<std::string> pages = test::makeHostile(answer, test::HostileShape::endlessPages);
  EXPECT_EQ(answer.total_pages(), std::numeric_limits<std::int32_t>::max());
  EXPECT_GT(answer.total(), std::int64_t(1) << 40);
  EXPECT_EQ(answer.page(), 1) << "the page asked for stays";
  EXPECT_EQ(pages.size(), 2u);

  zenmor::IssuesListResponse one = hostileTwoIssues();
  const std::set<std::string> only = {"zenmor.IssueComment.body"};
  EXPECT_EQ(test::makeHostile(one, test::HostileShape::longText, {}, &only),
            std::vector<std::string>{"zenmor.IssueComment.body"});
  EXPECT_EQ(one.issues(0).summary(), "Nut stock is off");
  EXPECT_EQ(one.issues(0).comments(0).body().size(), 1u << 20);
}

TEST(HostileAnswers, PicturesAreProgressiveJpegsOfTheScansAsked) {
  const std::string jpeg = test::progressiveJpeg(1000);
  int scans = 0;
  for (std::size_t at = 0; at + 1 < jpeg.size(); ++at)
    if (std::uint8_t(jpeg[at]) == 0xFF && std::uint8_t(jpeg[at + 1]) == 0xDA) ++scans;
  EXPECT_EQ(scans, 1000);
  EXPECT_LT(jpeg.size(), 1u << 20) << "cheap to send";
  QByteArray bytes = QByteArray::fromStdString(jpeg);
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "jpeg");
  EXPECT_EQ(reader.size(), QSize(1024, 1024));

  zenmor::AvatarContentResponse avatar;
  avatar.set_filename("me.jpg");
  test::HostileSizes few;
  few.scans = 20;
  EXPECT_EQ(test::makeHostile(avatar, test::HostileShape::pictures, few),
            std::vector<std::string>{"zenmor.AvatarContentResponse.data"});
  EXPECT_EQ(avatar.data(), test::progressiveJpeg(20));
  EXPECT_EQ(avatar.filename(), "me.jpg");
}

}  // namespace
