/*
 * Checks the popup menu, the switch, the legal footer and the text field by reading back their
 * geometry, colours, text and callbacks. Two tests pass tables of numbers straight to the
 * functions that place a popup menu; the others build live widgets, click or type into them and
 * then read their state. Those widget tests touch static state, such as the theme, the clock and
 * the footer's link handler, so their fixture resets it around each test. Results that depend on a
 * resize or a deferred deletion are read only after the pending events have been delivered.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "helpers/services/localizations/language.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "widgets/custom_popup_menu.h"
#include "widgets/custom_switch.h"
#include "widgets/legal_footer.h"
#include "widgets/zenmor_text_field.h"

namespace {

// Groups the tests that build widgets. The two geometry tests stay outside it because they only
// compute rectangles and leave no state behind.
class ShellControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
  // The clock and the link handler are static and outlive a test. The handler set by the footer
  // test captures a local list by reference, so it has to be dropped before another test can open
  // a link.
  void TearDown() override {
    Clock::setForTesting({});
    LegalFooter::setLinkHandler({});
    test::resetAppearance();
  }
};

// The corner is the button's left and bottom edge plus the offsets, and the maximum size is what
// remains up to 8 px from the far edges. For the first case the left is 940 - 210 = 730, the top
// 10 + 30 = 40, the width 1000 - 730 - 8 = 262 and the height 800 - 40 - 8 = 752.
TEST(PopupMenuGeometryTest, OpensBelowTheButtonAndStaysInsideTheWindow) {
  struct Case {
    const char* name;
    QRectF button;
    double offsetX, offsetY;
    QPointF topLeft;
    QSizeF maxSize;
  };
  const QSizeF window(1000, 800);
  // The limits differ by side. The left is held between 8 and 992, so 995 becomes 992 with no
  // width left, while the top has only a lower limit: 780 + 30 = 810 stays below the window, and
  // its height of 800 - 810 - 8 = -18 is raised to 0.
  const Case cases[] = {
      {"button 20 px from the right edge, 210 to the left",
       {940, 10, 40, 30},
       -210,
       0,
       {730, 40},
       {262, 752}},
      {"offsets added to the left and bottom edges", {500, 10, 40, 30}, -36, 21, {464, 61}, {528, 731}},
      {"never closer than 8 to the left edge", {100, 10, 40, 30}, -210, 0, {8, 40}, {984, 752}},
      {"never above 8 from the top", {100, -60, 40, 30}, 0, 0, {100, 8}, {892, 784}},
      {"at the right edge no width is left", {995, 10, 4, 30}, 0, 0, {992, 40}, {0, 752}},
      {"at the bottom no height is left", {100, 780, 40, 30}, 0, 0, {100, 810}, {892, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PopupMenuGeometry g = customPopupMenuGeometry(c.button, c.offsetX, c.offsetY, window);
    EXPECT_EQ(g.topLeft, c.topLeft);
    EXPECT_EQ(g.maxSize, c.maxSize);
  }
  // The insets add to the 8 px margin: the top limit becomes 8 + 30 = 38 and the bottom margin 8 +
  // 20 = 28, which leaves a height of 734.
  const PopupMenuGeometry inset = customPopupMenuGeometry({100, -60, 40, 30}, 0, 0, window, {0, 30, 0, 20});
  EXPECT_EQ(inset.topLeft.y(), 38);
  EXPECT_EQ(inset.maxSize.height(), 800 - 38 - 28);
}

// Here the size of the content is known, so the left edge gives way before the width does. Near
// the right edge 1100 - 160 = 940 would end at 1300, past 1280 - 8 = 1272, so the left becomes
// 1272 - 360 = 912. Only when the window less both margins is too narrow, as with 300 - 16 = 284,
// is the width cut. The height is cut instead of the top being moved: 800 - 40 - 8 = 752.
TEST(PopupMenuGeometryTest, ContentMovesLeftToStayWholeAndNarrowsOnlyInANarrowerWindow) {
  struct Case {
    const char* name;
    QRectF button;
    double offsetX;
    QSizeF content;
    QSizeF window;
    QRectF rect;
  };
  const Case cases[] = {
      {"room on the right: at the offset",
       {500, 10, 40, 30},
       -160,
       {360, 300},
       {1000, 800},
       {340, 40, 360, 300}},
      {"the bell near the right edge: moved left to 8 from it",
       {1100, 10, 40, 30},
       -160,
       {360, 300},
       {1280, 800},
       {912, 40, 360, 300}},
      {"never past the left edge", {20, 10, 40, 30}, -160, {360, 300}, {1000, 800}, {8, 40, 360, 300}},
      {"a window narrower than the content",
       {100, 10, 40, 30},
       -160,
       {360, 300},
       {300, 800},
       {8, 40, 284, 300}},
      {"cut at the bottom edge", {500, 10, 40, 30}, 0, {360, 900}, {1000, 800}, {500, 40, 360, 752}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(customPopupMenuRect(c.button, c.offsetX, 0, c.content, c.window), c.rect);
  }
}

TEST_F(ShellControlsTest, PopupMenuOpensOverTheWindowAndTheBarrierClosesItSilently) {
  QWidget window;
  QList<bool> changes;
  std::function<void()> close;
  // The builder receives the parent for the content, and its fixed size of 250 by 200 is what the
  // menu rectangles below are worked out from. The registered close function is kept so that the
  // test can close the menu from outside.
  auto* button =
      new CustomPopupMenu(new MyText(QStringLiteral("Menu")),
                          [](QWidget* parent) {
                            auto* content = new QWidget(parent);
                            content->setFixedSize(250, 200);
                            return content;
                          },
                          {.onChange = [&](bool open) { changes.append(open); },
                           .offsetX = -210,
                           .offsetY = 0,
                           .closeRegistration = [&](std::function<void()> f) { close = std::move(f); }});
  button->setParent(&window);
  test::showWindow(&window, QSize(1000, 600));
  // No layout manages the button, so it keeps x = 920 through the later resizes. The menu
  // therefore asks for a left edge of 920 - 210 = 710 in every window size.
  button->setGeometry(1000 - 20 - 60, 10, 60, 30);

  test::click(button);
  ASSERT_TRUE(button->isOpen());
  EXPECT_EQ(changes, QList<bool>{true});
  EXPECT_EQ(button->barrier()->geometry(), window.rect());
  EXPECT_EQ(button->menu()->geometry(), QRect(1000 - 20 - 60 - 210, 40, 250, 200));
  QImage dim(10, 10, QImage::Format_ARGB32);
  dim.fill(Qt::transparent);
  // With empty render flags neither the window background nor child widgets are drawn. The alpha
  // read from the transparent image is then the barrier's own paint, 12 of 255.
  button->barrier()->render(&dim, QPoint(), QRegion(0, 0, 10, 10), QWidget::RenderFlags());
  EXPECT_EQ(dim.pixelColor(5, 5).alpha(), 12);

  test::click(button->barrier(), QPoint(5, 5));
  // Widgets released with deleteLater stay findable until their deferred deletion is delivered, so
  // this comes before the search for the barrier.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(button->isOpen());
  EXPECT_EQ(changes, QList<bool>{true}) << "the barrier closes without onChange";
  EXPECT_EQ(window.findChild<QWidget*>("popupMenuBarrier"), nullptr);

  test::click(button);
  EXPECT_TRUE(button->isOpen());
  // The second opening reports true again although no false came between, so a listener can't
  // count on the values alternating.
  EXPECT_EQ(changes, (QList<bool>{true, true}));
  close();
  EXPECT_FALSE(button->isOpen());

  button->openMenu();
  // The menu is still open during the resize and has to be placed again: 710 + 250 = 960 passes
  // 900 - 8 = 892, so the left edge moves to 642.
  window.resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(button->barrier()->geometry(), window.rect());
  EXPECT_EQ(button->menu()->geometry(), QRect(900 - 8 - 250, 40, 250, 200))
      << "moved left, whole, in the smaller window";
  window.resize(200, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(button->menu()->geometry(), QRect(8, 40, 200 - 16, 200))
      << "narrowed to a window narrower than it";
  delete button;  // disposal closes the menu first
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<QWidget*>("popupMenuPanel"), nullptr);
  close();  // the registered function outlives the control safely
}

TEST_F(ShellControlsTest, PopupMenuOfARemovedControlDoesNotOpen) {
  QWidget window;
  auto* button =
      new CustomPopupMenu(new MyText(QStringLiteral("Menu")), [](QWidget* p) { return new QWidget(p); });
  button->setParent(&window);
  test::showWindow(&window, QSize(400, 300));
  // Hiding the button stands for its removal: it still has its parent window, yet openMenu must
  // create neither a menu nor a barrier.
  button->hide();
  button->openMenu();
  EXPECT_FALSE(button->isOpen());
  EXPECT_EQ(window.findChild<QWidget*>("popupMenuBarrier"), nullptr);
}

// The switch holds no pending state. A click passes the opposite of the current value to the
// callback, and only setValue changes what is shown, so an owner that ignores the request leaves
// the switch as it was.
TEST_F(ShellControlsTest, SwitchAsksForTheOppositeValueAndWaitsForItsOwner) {
  CustomSwitch toggle(true, 56, 28, 22, 4);
  QList<bool> asked;
  toggle.setOnChanged([&](bool v) { asked.append(v); });
  test::showWindow(&toggle, QSize(56, 28));
  test::click(&toggle);
  test::click(&toggle);
  EXPECT_EQ(asked, (QList<bool>{false, false})) << "it shows true until its owner rebuilds it";
  EXPECT_TRUE(toggle.value());

  // The thumb is centred vertically, (28 - 22) / 2 = 3, and keeps 4 px from the side it rests on:
  // x is 56 - 4 - 22 = 30 when on and 4 when off.
  EXPECT_EQ(toggle.thumbRect(), QRectF(56 - 4 - 22, 3, 22, 22));
  EXPECT_EQ(toggle.trackColor(), AppTheme::primaryColor());
  // The number is read as alpha first, so this is 3A86FF at alpha 0x77. In the dark theme below
  // the same border is opaque.
  EXPECT_EQ(toggle.trackBorderColor(), QColor::fromRgba(0x773A86FF));
  EXPECT_EQ(toggle.thumbColor(), QColor(Qt::white));
  toggle.setValue(false);
  EXPECT_EQ(toggle.thumbRect(), QRectF(4, 3, 22, 22));
  EXPECT_EQ(toggle.trackColor(), QColor::fromRgb(0xFFFFFF));
  EXPECT_EQ(toggle.trackBorderColor(), QColor::fromRgb(0xDEE2E6));
  EXPECT_EQ(toggle.thumbColor(), QColor::fromRgb(0xDEE2E6));

  // The same switch is read again without being rebuilt, so its colours have to follow the current
  // theme.
  test::switchTheme(ThemeMode::dark);
  EXPECT_EQ(toggle.trackColor(), QColor::fromRgb(0x444D57));
  EXPECT_EQ(toggle.trackBorderColor(), QColor::fromRgb(0x515A65));
  EXPECT_EQ(toggle.thumbColor(), QColor::fromRgb(0x515A65));
  toggle.setValue(true);
  EXPECT_EQ(toggle.trackBorderColor(), QColor::fromRgb(0x3A86FF));
}

TEST_F(ShellControlsTest, LegalFooterReadsTheYearOperatorContactAndDocuments) {
  // The fixed date makes the expected year independent of the day the test runs.
  Clock::setForTesting([] { return QDateTime(QDate(2031, 3, 1), QTime(12, 0)); });
  test::PreferencesFixture prefs({.language = Language::getLanguageFromCode(QStringLiteral("ru"))});
  LegalFooter footer;
  // In either language, and the line follows a switch at once.
  const struct {
    const char* code;
    QStringList parts;
  } languages[] = {
      {"ru", {"© 2031 Зенмор", "Документация", "Оферта", "Политика", "Согласие на ПДн"}},
      {"en", {"© 2031 Zenmor", "Documentation", "Offer", "Privacy", "Personal data consent"}},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    test::runTask(
        ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(language.code))));
    AppStyle::restyle();
    const QStringList parts = footer.parts();
    // The slice of the last four parts below relies on this minimum. The parts between the first
    // and those four are not compared.
    ASSERT_GE(parts.size(), 5);
    EXPECT_EQ(parts.first(), language.parts.first());
    EXPECT_EQ(parts.mid(parts.size() - 4), language.parts.mid(1));
    for (const QString& part : language.parts)
      EXPECT_TRUE(footer.label()->text().contains(part)) << part.toStdString();
  }
  const QStringList links = footer.links();
  EXPECT_TRUE(links.first().startsWith("mailto:"));
  EXPECT_EQ(links.mid(1), (QStringList{"/docs/", "/public_offer.html", "/privacy.html", "/consent.html"}));
  EXPECT_TRUE(footer.label()->text().contains(" · "));
  EXPECT_EQ(footer.label()->font().pixelSize(), 11);
  // The tolerance covers rounding of the stored alpha: 0.62 of 255 is 158.1, and 158 / 255 reads
  // back as about 0.6196.
  EXPECT_NEAR(footer.label()->palette().color(QPalette::WindowText).alphaF(), 0.62, 0.01);

  QStringList opened;
  LegalFooter::setLinkHandler([&](const QString& link) { opened.append(link); });
  test::showWindow(&footer, QSize(900, 40));
  // The links must be reachable by keyboard: the first Tab lands on the mail link, the second on
  // the documents link, and Return opens it through the handler.
  footer.label()->setFocus();
  QTest::keyClick(footer.label(), Qt::Key_Tab);
  QTest::keyClick(footer.label(), Qt::Key_Tab);
  QTest::keyClick(footer.label(), Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{"/docs/"});
}

TEST_F(ShellControlsTest, TextFieldIsFilledBorderlessAndShowsItsError) {
  int suffixTaps = 0;
  ZenmorTextFieldOptions options;
  options.obscureText = true;
  options.autofocus = true;
  options.suffixIcon = QIcon(QPixmap(16, 16));
  options.onSuffixTap = [&] { ++suffixTaps; };
  // The result is the error text, and nullopt means valid. A missing value is tested before it is
  // dereferenced and counts as empty.
  options.validator = [](const std::optional<QString>& v) -> std::optional<QString> {
    if (!v || v->isEmpty()) return QStringLiteral("Password is required");
    return std::nullopt;
  };
  QWidget window;
  auto* field = new ZenmorTextField(QStringLiteral("Password"), options);
  (new QVBoxLayout(&window))->addWidget(field);
  test::showWindow(&window, QSize(320, 120));

  // The window's own focus widget is asked, which doesn't depend on the window being active on the
  // display.
  EXPECT_EQ(window.focusWidget(), field->lineEdit()) << "autofocus";
  EXPECT_FALSE(field->lineEdit()->hasFrame());
  EXPECT_FALSE(field->lineEdit()->isReadOnly());
  EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(field->lineEdit()->font().pixelSize(), 14);
  EXPECT_EQ(field->lineEdit()->font().weight(), 500);
  EXPECT_EQ(field->lineEdit()->palette().color(QPalette::PlaceholderText).alpha(), 200);
  // Six per cent of 255 is 15.3, stored as 15.
  EXPECT_EQ(ZenmorTextField::fillColor(), QColor(0x1E, 0x88, 0xE5, 15)) << "the primary colour at 6 %";
  EXPECT_EQ(ZenmorTextField::kRadius, 8);

  // The error changes only when validate runs: the empty field sets it, typing leaves it, and the
  // next successful check clears it.
  EXPECT_FALSE(field->validate());
  EXPECT_EQ(field->errorText(), "Password is required");
  QTest::keyClicks(field->lineEdit(), "secret");
  EXPECT_EQ(field->errorText(), "Password is required") << "the error stays until the next check";
  EXPECT_TRUE(field->validate());
  EXPECT_EQ(field->errorText(), "");

  field->suffixAction()->trigger();
  EXPECT_EQ(suffixTaps, 1);
  field->reset();
  EXPECT_EQ(field->text(), "");
}

}  // namespace
