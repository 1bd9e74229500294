// The drawn list of tiles: a tile is as tall as its texts laid out in its width, every line of a subtitle
// its own line, and a click reports the tile's row.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/tile_list_view.h"
#include "support/hostile_texts.h"
#include "support/ui_test_support.h"

namespace {

TileRow tile(const QString& key, const QString& title, const QString& subtitle) {
  TileRow row;
  row.key = key;
  row.glyph = "<path d='M5 12h14'/>";
  row.title = title;
  row.subtitle = subtitle;
  return row;
}

class TileListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    test::showWindow(&view, QSize(440, 600));
  }
  int height(int row) const { return view.rowRect(row).height(); }

  TileListView view;
};

TEST_F(TileListViewTest, ATileIsAsTallAsItsTextsInItsWidth) {
  const QString word = QStringLiteral("Пополнение ");
  view.setRows({
      tile(QStringLiteral("title"), QStringLiteral("Базовый"), {}),
      tile(QStringLiteral("one"), QStringLiteral("Базовый"), QStringLiteral("Цена: 100")),
      tile(QStringLiteral("three"), QStringLiteral("Базовый"),
           QStringLiteral("Цена: 100\nПериод: 30\nУчастников: 5")),
      tile(QStringLiteral("wrapped"), QStringLiteral("Базовый"), word.repeated(12)),
      // A name of a megabyte of short lines is held to a value's bound of lines.
      tile(QStringLiteral("hostile"), QStringLiteral("Базовый"),
           QString::fromStdString(test::manyShortLines(1 << 20))),
  });
  QApplication::processEvents();
  EXPECT_GE(height(0), 22 + 16) << "the icon's height at least";
  EXPECT_GT(height(1), height(0));
  // Each line of the subtitle is a line of its own, not one line of their texts run together.
  EXPECT_GT(height(2), height(1) + 20);
  EXPECT_GT(height(3), height(1)) << "a long subtitle wraps in the tile's width";
  EXPECT_LT(height(4), 20 * 24) << "a hostile text is laid out within its bound of lines";
  EXPECT_LE(view.tileModel()->rows()[4].subtitle.size(), kShownValueBound.length);
}

TEST_F(TileListViewTest, AClickReportsTheRowOnlyWhenTheListIsClickable) {
  view.setRows({tile(QStringLiteral("a"), QStringLiteral("A"), {}),
                tile(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("b"))});
  QApplication::processEvents();
  QList<int> clicked;
  QObject::connect(&view, &TileListView::rowClicked, [&](int row) { clicked << row; });
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.rowRect(1).center());
  EXPECT_TRUE(clicked.isEmpty());
  view.setClickable(true);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.rowRect(view.tileModel()->rowOf(QStringLiteral("b"))).center());
  EXPECT_EQ(clicked, QList<int>{1});
  EXPECT_EQ(view.tileModel()->rowOf(QStringLiteral("none")), -1);
}

}  // namespace
