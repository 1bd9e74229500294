/*
 * Builds the kit's widgets and value types directly and checks the sizes, colours, offsets and
 * callbacks they report, with no pixels compared. Styles, shadows and width classes are read
 * without a window. Where clicks, keys or a real layout matter, test::showWindow comes first, and
 * only then are counts and geometry read. The expected colours and fonts hold for the reset
 * appearance, which the fixture restores before each test.
 */
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/my_button.h"
#include "helpers/widgets/kit/my_card.h"
#include "helpers/widgets/kit/my_screen_media.h"
#include "helpers/widgets/kit/my_shadow.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/ui_test_support.h"

namespace {

class MyKitTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
};

TEST_F(MyKitTest, WidthsFallIntoTheirClasses) {
  // Pairs sit on both sides of each boundary. The first one is uneven with the rest: 768 still
  // counts as sm and 769 starts md, while 1200, 1400 and 1800 themselves start the next class.
  // 4000 starts nothing new.
  const std::pair<double, MyScreenMediaType> cases[] = {
      {0, MyScreenMediaType::xs},     {575, MyScreenMediaType::xs},   {576, MyScreenMediaType::sm},
      {768, MyScreenMediaType::sm},   {769, MyScreenMediaType::md},   {1199, MyScreenMediaType::md},
      {1200, MyScreenMediaType::lg},  {1399, MyScreenMediaType::lg},  {1400, MyScreenMediaType::xl},
      {1799, MyScreenMediaType::xl},  {1800, MyScreenMediaType::xxl}, {3999, MyScreenMediaType::xxl},
      {4000, MyScreenMediaType::xxl}, {5000, MyScreenMediaType::xxl},
  };
  for (const auto& [width, type] : cases) {
    SCOPED_TRACE(width);
    EXPECT_EQ(MyScreenMedia::nameOf(MyScreenMedia::getTypeFromWidth(width)), MyScreenMedia::nameOf(type));
  }
}

TEST_F(MyKitTest, ResponsiveViewRebuildsOnlyWhenTheClassChanges) {
  QList<MyScreenMediaType> built;
  MyResponsive responsive([&](QWidget* parent, QSize, MyScreenMediaType type) {
    built.append(type);
    return new MyText(MyScreenMedia::nameOf(type), MyTextType::bodyMedium, {}, parent);
  });
  test::showWindow(&responsive, QSize(800, 100));
  // Showing the widget builds a view too, so the record is emptied and the counts below cover
  // later resizes only.
  built.clear();
  responsive.resize(800, 100);
  responsive.resize(1100, 100);
  EXPECT_EQ(built.size(), 0) << "800 and 1100 are both md";
  responsive.resize(1250, 100);
  // Stops the test here on a wrong count, as last() must not be called on an empty list.
  ASSERT_EQ(built.size(), 1);
  EXPECT_EQ(built.last(), MyScreenMediaType::lg);
  // The width is still 1250, so this second build comes from the reset alone and happens before
  // the call returns.
  responsive.reset();
  EXPECT_EQ(built.size(), 2) << "a new configuration forgets the built view";
}

TEST_F(MyKitTest, ShadowsFollowTheirPositionAndElevation) {
  struct Case {
    MyShadowPosition position;
    double dx, dy;
  };
  const double e = 2;
  // Each named side moves the shadow by the whole elevation. The two centre sides also drop by a
  // quarter of it, 0.5 for an elevation of 2, and the plain centre does not move.
  const Case cases[] = {
      {MyShadowPosition::topLeft, -e, -e},   {MyShadowPosition::top, 0, -e},
      {MyShadowPosition::topRight, e, -e},   {MyShadowPosition::centerLeft, -e, 0.25 * e},
      {MyShadowPosition::center, 0, 0},      {MyShadowPosition::centerRight, e, 0.25 * e},
      {MyShadowPosition::bottomLeft, -e, e}, {MyShadowPosition::bottom, 0, e},
      {MyShadowPosition::bottomRight, e, e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.position));
    const MyShadow shadow(c.position, e);
    EXPECT_DOUBLE_EQ(shadow.offset.x(), c.dx);
    EXPECT_DOUBLE_EQ(shadow.offset.y(), c.dy);
    // Spread is an eighth of the elevation and blur twice it: 2 gives 0.25 and 4, and the 0.5
    // below gives 0.0625 and 1.
    EXPECT_DOUBLE_EQ(shadow.spreadRadius, 0.25);
    EXPECT_DOUBLE_EQ(shadow.blurRadius, 4);
  }
  const MyShadow small(MyShadowPosition::bottom, 0.5);
  EXPECT_EQ(
      small.toString(),
      "MyShadow{alpha: 25, elevation: 0.5, spreadRadius: 0.0625, blurRadius: 1.0, offset: Offset(0.0, 0.5), "
      "position: MyShadowPosition.bottom, color: null, darkShadow: false}");
}

TEST_F(MyKitTest, ElevatedButtonWithoutActionIsFadedFlatAndIgnoresClicks) {
  MyButton button(new MyText(QStringLiteral("Save")));
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.currentBackground(), QColor(0x1E, 0x88, 0xE5, 100));
  EXPECT_EQ(button.currentElevation(), 0);

  int presses = 0;
  // Giving the button an action takes effect at once: background and elevation are read again
  // before it is ever shown.
  button.setOnPressed([&] { ++presses; });
  EXPECT_EQ(button.currentBackground(), AppTheme::primaryColor());
  EXPECT_EQ(button.currentElevation(), 2);
  test::showWindow(&button, QSize(120, 48));
  test::click(&button);
  EXPECT_EQ(presses, 1);
  button.setFocus();
  QTest::keyClick(&button, Qt::Key_Return);
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_EQ(presses, 3) << "a focused button activates on Enter and Space";
  // An empty callback takes the action away again, so the click leaves the count at 3: one from
  // the mouse, two from the keys.
  button.setOnPressed({});
  test::click(&button);
  EXPECT_EQ(presses, 3);
}

TEST_F(MyKitTest, ButtonKindsTakeTheirLooks) {
  MyButtonOptions outlined;
  outlined.buttonType = MyButtonType::outlined;
  outlined.borderColor = QColor(10, 20, 30);
  const MyButtonStyle o = MyButton::styleFor(outlined);
  EXPECT_EQ(o.border.color, QColor(10, 20, 30));
  EXPECT_EQ(o.border.width, 1);
  EXPECT_EQ(o.overlayColor, QColor(0x1E, 0x88, 0xE5, 40));
  EXPECT_EQ(o.background.alpha(), 0);
  EXPECT_EQ(o.radius, 4);

  MyButtonOptions elevated;
  elevated.elevation = 3;
  elevated.borderRadiusAll = 8;
  const MyButtonStyle e = MyButton::styleFor(elevated);
  // From an elevation of 3, hovering gives one and a half times as much, 4.5, and pressing twice
  // as much, 6.
  EXPECT_EQ(e.hoveredElevation, 4.5);
  EXPECT_EQ(e.pressedElevation, 6);
  EXPECT_EQ(e.disabledElevation, 0);
  EXPECT_EQ(e.overlayColor, QColor(255, 255, 255, 36));
  EXPECT_EQ(e.radius, 8);

  MyButtonOptions text;
  text.buttonType = MyButtonType::text;
  EXPECT_EQ(MyButton::styleFor(text).overlayColor.alpha(), 0);

  MyButtonOptions block;
  block.block = true;
  EXPECT_EQ(MyButton(nullptr, block).sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(MyKitTest, CardsAndContainersDrawTheirBoxes) {
  MyCard card(new MyText(QStringLiteral("Card")));
  EXPECT_EQ(card.color(), QColor(Qt::white));
  EXPECT_EQ(card.radius(), 4);
  // The box follows the widget's current size, so a resize is enough and the card need not be
  // shown.
  card.resize(200, 100);
  const QRectF box = card.boxRect();
  EXPECT_LT(box.bottom(), 100) << "the shadow falls inside the card's own rectangle";
  EXPECT_GE(box.left(), 0);

  MyContainerOptions plain;
  EXPECT_FALSE(MyContainer(nullptr, plain).drawnBorder().has_value());
  MyContainerOptions bordered;
  bordered.bordered = true;
  const auto border = MyContainer(nullptr, bordered).drawnBorder();
  // The border is an optional, empty unless asked for; the test must end here before an empty one
  // is dereferenced.
  ASSERT_TRUE(border.has_value());
  EXPECT_EQ(border->width, 1);
  EXPECT_EQ(border->color, AppTheme::theme().dividerColor);

  int taps = 0;
  MyContainerOptions tappable;
  tappable.onTap = [&] { ++taps; };
  MyContainer container(new MyText(QStringLiteral("Tap")), tappable);
  test::showWindow(&container, QSize(120, 60));
  test::click(&container);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(container.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(MyKitTest, PageHeaderTitleGivesWayFirst) {
  QWidget host;
  auto* layout = new QHBoxLayout(&host);
  // Without margins the header has the full 200 pixels of the host to share out, and the stretch
  // takes only what is left over.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* trailing = new MyText(QStringLiteral("Trailing part"));
  auto* header = new AppPageHeader(QStringLiteral("A rather long page title that will not fit"), trailing);
  layout->addWidget(header);
  layout->addStretch(1);
  EXPECT_EQ(header->titleText()->font().pixelSize(), 18);
  EXPECT_EQ(header->titleText()->font().weight(), 500) << "weight 600 drawn";

  test::showWindow(&host, QSize(200, 40));
  // The trailing part keeps its full hint, so the whole shortage falls on the title, which is cut
  // with an ellipsis.
  EXPECT_EQ(trailing->width(), trailing->sizeHint().width());
  EXPECT_LT(header->titleText()->width(), header->titleText()->sizeHint().width());
  // value(0) yields an empty string when there are no lines, so that case fails the check instead
  // of reading out of range.
  EXPECT_TRUE(header->titleText()->visibleLines().value(0).endsWith(QChar(0x2026)));
  // Both positions are mapped to the host so that they can be subtracted: the trailing part's left
  // edge less the title's right edge is the gap.
  EXPECT_EQ(trailing->mapTo(&host, QPoint(0, 0)).x() -
                (header->titleText()->mapTo(&host, QPoint(0, 0)).x() + header->titleText()->width()),
            8);
}

}  // namespace
