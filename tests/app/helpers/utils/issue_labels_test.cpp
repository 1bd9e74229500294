/*
 * Checks the texts an issue view shows for byte sizes, dates and statuses. Each test runs a table
 * of inputs through one formatter and compares the whole string. Sizes and statuses depend on
 * their argument and, for labels, on the translator, while dates also depend on the process time
 * zone, which a scope guard swaps for the length of that test.
 */
#include "helpers/utils/issue_labels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "helpers/services/localizations/translator.h"

namespace {

// The unit is chosen from the exact byte count before rounding: 1048575 is one byte short of a
// megabyte, so it stays in KB and rounds up to "1024.0 KB". MB is the largest unit here, hence
// "2048.0 MB".
TEST(IssueLabelsTest, ByteSizes) {
  constexpr qint64 KiB = 1024;
  constexpr qint64 MiB = 1024 * 1024;
  struct Case {
    qint64 bytes;
    const char* expected;
  } cases[] = {
      {0, "0 B"},
      {512, "512 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1280, "1.3 KB"},  // 1.25 rounds up
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {MiB, "1.0 MB"},
      {5 * MiB, "5.0 MB"},
      {5 * MiB + MiB / 4, "5.3 MB"},  // 5.25 rounds up
      {2048 * MiB, "2048.0 MB"},
      {10 * KiB - 1, "10.0 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(formatByteSize(c.bytes), QString::fromUtf8(c.expected));
  }
}

// Runs with another local time zone than the UTC of the test environment.
class ScopedTimeZone {
 public:
  // The old value is read in the initializer list, before the body overwrites the variable. The C
  // library keeps its parsed zone, so tzset has to follow each change of TZ.
  explicit ScopedTimeZone(const char* tz) : _old(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
  }
  ~ScopedTimeZone() {
    qputenv("TZ", _old);
    tzset();
  }

 private:
  QByteArray _old;
};

TEST(IssueLabelsTest, DatesAreShownInLocalTime) {
  // POSIX writes the offset with the opposite sign, so "-3" is three hours ahead of UTC: 22:30 on
  // 31 December becomes 01:30 on 1 January. The guard must precede the table, whose local time row
  // is built in the zone then in force.
  const ScopedTimeZone moscow("<+03>-3");
  struct Case {
    const char* name;
    std::optional<QDateTime> value;
    QString expected;
  } cases[] = {
      {"no date", std::nullopt, QStringLiteral("—")},
      {"invalid date", QDateTime(), QStringLiteral("—")},
      {"utc time", QDateTime(QDate(2026, 3, 5), QTime(11, 7, 59), Qt::UTC),
       QStringLiteral("05.03.2026 14:07")},
      {"local time", QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QStringLiteral("05.03.2026 14:07")},
      {"utc evening is the next local day", QDateTime(QDate(2026, 12, 31), QTime(22, 30), Qt::UTC),
       QStringLiteral("01.01.2027 01:30")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatIssueDate(c.value), c.expected);
  }
}

// Matching is exact and case-sensitive; an empty or unknown status falls back to the open label.
TEST(IssueLabelsTest, StatusLabels) {
  struct Case {
    const char* status;
    const char* key;
  } cases[] = {
      {"resolved", "issue_status_resolved"},
      {"withdrawn", "issue_status_withdrawn"},
      {"in_progress", "issue_status_in_progress"},
      {"open", "issue_status_open"},
      {"", "issue_status_open"},
      {"Resolved", "issue_status_open"},
      {"closed", "issue_status_open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(issueStatusLabel(QString::fromUtf8(c.status)), tr_(QString::fromUtf8(c.key)));
  }
}

}  // namespace
