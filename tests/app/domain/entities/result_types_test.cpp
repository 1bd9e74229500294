/*
 * Covers three small containers and values used for results: merging a page into a list by id, a
 * map that remembers insertion order, and a time kept in microseconds. The cases are independent
 * of each other and share no state. They fix the details callers can come to rely on, such as when
 * a merged list still shares its data with the old one and how times before the epoch are split.
 */
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include "domain/entities/merge_unique_by_id.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/ordered_map.h"

namespace {

// The page number tells which copy of an id survived a merge, which the id alone could not show.
struct Item {
  QString id;
  int page;
};

QString idOf(const Item& item) {
  return item.id;
}

QStringList describe(const QList<Item>& items) {
  QStringList out;
  for (const Item& item : items) out.append(item.id + u'@' + QString::number(item.page));
  return out;
}

// The entry already held wins over an incoming one with the same id, and within a page the first
// copy wins: c from 2 and 3 stays c@2.
TEST(MergeUniqueByIdTest, AppendsOnlyNewIdsAndKeepsTheListWhenNothingIsNew) {
  const QList<Item> current{{"a", 1}, {"b", 1}};
  struct Case {
    const char* name;
    QList<Item> incoming;
    bool sameList;
    QStringList expected;
  } cases[] = {
      {"empty page", {}, true, {"a@1", "b@1"}},
      {"all known", {{"b", 2}, {"a", 2}}, true, {"a@1", "b@1"}},
      {"new and known", {{"c", 2}, {"a", 2}, {"d", 2}}, false, {"a@1", "b@1", "c@2", "d@2"}},
      {"duplicates inside the page",
       {{"c", 2}, {"c", 3}, {"b", 2}, {"d", 2}, {"d", 3}},
       false,
       {"a@1", "b@1", "c@2", "d@2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<Item> merged = mergeUniqueById(current, c.incoming, idOf);
    // QList shares its data between copies, so equal pointers prove that nothing was rebuilt.
    // constData is needed because a non-const data() could detach the list and change the pointer.
    EXPECT_EQ(merged.constData() == current.constData(), c.sameList);
    EXPECT_EQ(describe(merged), c.expected);
  }
  EXPECT_EQ(describe(current), (QStringList{"a@1", "b@1"}));
}

TEST(MergeUniqueByIdTest, WorksWithIntegerIds) {
  const QList<int> merged = mergeUniqueById(QList<int>{1, 2}, QList<int>{2, 3, 3}, [](int v) { return v; });
  EXPECT_EQ(merged, (QList<int>{1, 2, 3}));
}

TEST(OrderedMapTest, KeepsInsertionOrderAndReplacesInPlace) {
  OrderedMap<int> map;
  map.insert("kg", 1);
  map.insert("g", 2);
  map.insert("t", 3);
  // Replacing the value of a known key keeps its place: "g" stays second and the size stays 3.
  map.insert("g", 20);
  EXPECT_EQ(map.keys(), (QList<QString>{"kg", "g", "t"}));
  EXPECT_EQ(map.value("g"), 20);
  EXPECT_EQ(map.value("lb", -1), -1);
  EXPECT_EQ(map.find("lb"), nullptr);
  EXPECT_EQ(map.size(), 3);
  const auto doubled = map.mapValues([](int v) { return QString::number(v * 2); });
  EXPECT_EQ(doubled.keys(), map.keys());
  EXPECT_EQ(doubled.value("t"), QStringLiteral("6"));
}

// Milliseconds are rounded down, not towards zero, so the remainder stays within 0 to 999. For
// -1001 that is -2 ms and 999 us, since -2000 + 999 = -1001; truncation would give -1 and a
// negative remainder.
TEST(MicroDateTimeTest, KeepsMicrosecondsBelowQDateTimesMilliseconds) {
  struct Case {
    qint64 micros;
    qint64 millis;
    int microOfMilli;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {-1, -1, 999}, {1999, 1, 999}, {-1000, -1, 0}, {-1001, -2, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.micros);
    const auto value = MicroDateTime::fromMicrosecondsSinceEpoch(c.micros, MicroDateTime::Zone::Utc);
    EXPECT_EQ(value.millisecondsSinceEpoch(), c.millis);
    EXPECT_EQ(value.microsecondOfMillisecond(), c.microOfMilli);
    EXPECT_EQ(value.toQDateTime().toMSecsSinceEpoch(), c.millis);
    EXPECT_EQ(value.toQDateTime().timeSpec(), Qt::UTC);
  }
}

TEST(MicroDateTimeTest, ConvertsFromQDateTimeKeepingItsZoneMark) {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1234, Qt::UTC);
  EXPECT_TRUE(MicroDateTime::fromQDateTime(utc).isUtc());
  EXPECT_EQ(MicroDateTime::fromQDateTime(utc).microsecondsSinceEpoch(), 1234000);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(1234, Qt::LocalTime);
  EXPECT_FALSE(MicroDateTime::fromQDateTime(local).isUtc());
  EXPECT_EQ(MicroDateTime::fromQDateTime(local).toQDateTime(), local);
  const auto a = MicroDateTime::fromMicrosecondsSinceEpoch(5, MicroDateTime::Zone::Local);
  EXPECT_TRUE(a.isAtSameMomentAs(a.toUtc()));
  // Equality also compares the zone mark, so the same instant marked local and UTC is not equal;
  // use isAtSameMomentAs to compare instants alone.
  EXPECT_FALSE(a == a.toUtc());
  EXPECT_TRUE(a.isBefore(MicroDateTime::fromMicrosecondsSinceEpoch(6)));
}

}  // namespace
