// The broadcast form controls in a shown window: the select menu's placement and closing, the platform
// ticks, the markdown field's editor round trip, the locale and version fields bound to their controllers.
#include "helpers/widgets/inbox/broadcast_form_fields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/inbox/broadcast_dialog_services.h"
#include "helpers/widgets/markdown/markdown_editor_dialog.h"
#include "helpers/widgets/markdown/markdown_text_input.h"
#include "support/dialog_host.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

// Exercises the broadcast form controls by clicking and typing in a shown window, then reading
// back what the widgets display and what their callbacks or text controllers received. The menu
// placement rule is checked first as plain geometry, after which the select menu is opened through
// real clicks to show that the widget keeps to the same margins. Fields are handed their value,
// callback or controller from outside, so the tests look at both ends of that link. Widgets
// parented to the window are released with it, except where a controller local to the test would
// die sooner; those fields are deleted by hand.
class BroadcastFormFieldsTest : public test::DialogHostTest {};

// Expected heights are 44 pixels a row plus 12, and the menu sits 4 pixels from the box. Three
// rows give 3 * 44 + 12 = 144, and a box ending at y 140 puts the menu at 144. Changing the row
// height, the padding or the gap in the control means recomputing this whole table, and the height
// check in the next test.
TEST(BroadcastSelectMenuPlacement, StaysEightPixelsInsideTheWindow) {
  const QSize window(800, 600);
  struct Case {
    const char* what;
    QRect box;
    int rows;
    QRect expected;
  } cases[] = {
      {"room below: under the box", {100, 100, 200, 40}, 3, {100, 144, 200, 144}},
      {"near the bottom: above the box", {100, 500, 200, 40}, 3, {100, 352, 200, 144}},
      {"near the right edge: shifted left", {700, 100, 200, 40}, 2, {592, 144, 200, 100}},
      {"bottom-right corner: above and shifted left", {650, 540, 200, 40}, 4, {592, 348, 200, 188}},
      {"wider than the window: pinned to the left edge", {0, 100, 900, 40}, 1, {8, 144, 900, 56}},
      {"no room above either: pinned to the top edge", {100, 60, 200, 40}, 12, {100, 8, 200, 540}},
      // A hundred templates: as tall as the window lets it be, and it scrolls.
      {"more rows than the window holds", {100, 100, 200, 40}, 100, {100, 8, 200, 584}},
  };
  // The cases trace the order of the fallbacks. With the box at y 500, opening below would end at
  // 544 + 144 = 688, past the limit of 592, so the menu goes above at 500 - 4 - 144 = 352. Twelve
  // rows fit on neither side, so the top is held at 8. A hundred rows would need 4412 pixels and
  // are cut to 600 - 16 = 584. For the 900 pixel box the left margin wins over the right one,
  // since both cannot be kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(broadcastSelectMenuRect(c.box, window, c.rows), c.expected);
  }
}

TEST_F(BroadcastFormFieldsTest, SelectMenuNearTheCornerOpensAboveAndAScrollClosesItUnchanged) {
  auto* scroll = new QScrollArea(&window);
  scroll->setGeometry(window.rect());
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  // Larger than the window in both directions, so that both scroll bars have a range and the later
  // scroll really moves the field under its open menu.
  content->setMinimumSize(1500, 2000);
  scroll->setWidget(content);
  QStringList chosen;
  auto* field = new BroadcastSelectField<QString>(
      QStringLiteral("admin_broadcast_platforms"), QStringLiteral("users"), broadcastTargetOptions(true),
      [](const QString& value) { return broadcastTargetOptionLabel(value); },
      [&](const QString& value) { chosen.append(value); }, true, content);
  field->setGeometry(1000, 800, 300, 70);
  field->show();
  scroll->show();
  // Bring the field to the window's bottom-right corner.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  // Ten pixels from the content's right and bottom edges. With both bars at their maximum this is
  // the visible corner, where a menu below the box has no room.
  field->move(1500 - 300 - 10, 2000 - 70 - 10);
  test::processEventsFor(std::chrono::milliseconds(20));

  test::click(field->box());
  ASSERT_TRUE(field->isMenuOpen());
  QWidget* panel = field->menuPanel();
  // The panel is a child of the window, not of the scrolled content, so its geometry is in window
  // coordinates. The box has to be mapped into the same system before the two can be compared.
  const QRect box(field->box()->mapTo(&window, QPoint(0, 0)), field->box()->size());
  const QRect menu = panel->geometry();
  EXPECT_EQ(panel->parentWidget(), &window);
  EXPECT_LT(menu.bottom(), box.top());              // above the box
  // QRect::right() is the last column inside the rectangle, left + width - 1, hence the extra 1
  // beside the margin of 8.
  EXPECT_LE(menu.right(), window.width() - 8 - 1);  // kept off the right edge
  EXPECT_GE(menu.left(), 8);
  EXPECT_GE(menu.top(), 8);
  EXPECT_EQ(menu.height(), 44 * 5 + 12);  // "", all, users, admins, ids
  ASSERT_NE(field->menuList(), nullptr);
  EXPECT_EQ(field->menuList()->model()->rowCount(), 5);

  // Moving the bar by 30 pixels shifts the box away from a panel that does not scroll along. The
  // menu must close, and closing this way is not a choice: no callback runs and the value stays
  // "users".
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - 30);
  EXPECT_FALSE(field->isMenuOpen());
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_EQ(field->value(), QStringLiteral("users"));

  // Opened again, a row click closes the menu first and reports its value; a second box click toggles.
  test::click(field->box());
  ASSERT_TRUE(field->isMenuOpen());
  QListView* rows = field->menuList();
  // Row 4 is the fifth option, "ids". Mouse events for an item view go to its viewport, and
  // visualRect() is in viewport coordinates, so the centre needs no mapping.
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                    rows->visualRect(rows->model()->index(4, 0)).center());
  EXPECT_FALSE(field->isMenuOpen());
  // The list holds exactly one entry, which also shows that the earlier close by scrolling
  // reported nothing later on.
  EXPECT_EQ(chosen, QStringList{QStringLiteral("ids")});
  // The menu is closed at this point, so the first click opens it and the second closes it.
  test::click(field->box());
  test::click(field->box());
  EXPECT_FALSE(field->isMenuOpen());
  // A disabled field does not open.
  field->setFieldEnabled(false);
  // The menu was left closed above, so an enabled field would open here.
  test::click(field->box());
  EXPECT_FALSE(field->isMenuOpen());
}

TEST_F(BroadcastFormFieldsTest, AudienceOptionsFollowTheRootBitAndTheEmptyValueFlag) {
  BroadcastDialogServices& services = BroadcastDialogServices::instance();
  // The services object is shared by the whole process. The original callable is put back after
  // the loop; without that, later tests would see the root answer of the last case. The checks in
  // between are EXPECTs, which do not leave the function early.
  const auto saved = services.holdsRoot;
  // A null string stands for the "no audience" row. Qt compares null and empty strings as equal,
  // so the expectation holds for either form.
  const QString none;
  const QString all = QStringLiteral("all"), users = QStringLiteral("users"),
                admins = QStringLiteral("admins"), roots = QStringLiteral("roots"),
                ids = QStringLiteral("ids");
  struct Case {
    bool root;
    bool includeEmpty;
    QStringList expected;
  } cases[] = {
      {false, false, {all, users, admins, ids}},
      {true, false, {all, users, admins, roots, ids}},
      {false, true, {none, all, users, admins, ids}},
      {true, true, {none, all, users, admins, roots, ids}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "root " << c.root << " empty " << c.includeEmpty);
    // The flag is captured by value, so the stored callable does not depend on the loop's
    // reference.
    services.holdsRoot = [root = c.root] { return root; };
    EXPECT_EQ(broadcastTargetOptions(c.includeEmpty), c.expected);
  }
  services.holdsRoot = saved;
  // The empty value gets a dash so that its row is not blank, and a value without a label of its
  // own is shown as it is.
  EXPECT_EQ(broadcastTargetOptionLabel(QString()), QStringLiteral("—"));
  EXPECT_EQ(broadcastTargetOptionLabel(QStringLiteral("guests")), QStringLiteral("guests"));
}

TEST_F(BroadcastFormFieldsTest, PlatformTickReportsANewSetAndLeavesTheGivenOneUntouched) {
  const QStringList given;
  QList<QStringList> reported;
  // The callback just records the sets and never hands them back to the field. The later clicks
  // therefore depend on the field keeping its own ticks between reports.
  auto* field = new BroadcastPlatformsField(
      given, [&](QStringList next) { reported.append(next); }, &window);
  field->show();
  test::click(field->box(QStringLiteral("ios"))->checkBox());
  ASSERT_EQ(reported.size(), 1);
  EXPECT_EQ(reported.last(), QStringList{QStringLiteral("ios")});
  EXPECT_TRUE(given.isEmpty());
  // The row's label reacts too; ticks come back in the fixed order; unticking removes.
  test::click(field->box(QStringLiteral("web")), QPoint(60, 12));
  EXPECT_EQ(reported.last(), (QStringList{QStringLiteral("web"), QStringLiteral("ios")}));
  test::click(field->box(QStringLiteral("ios"))->checkBox());
  EXPECT_EQ(reported.last(), QStringList{QStringLiteral("web")});
  EXPECT_TRUE(field->box(QStringLiteral("web"))->isTicked());
  EXPECT_FALSE(field->box(QStringLiteral("ios"))->isTicked());
}

// Both cases close the editor with the same text, "edited", so the difference in the controller
// afterwards comes from the read-only flag alone. That flag also picks the editor's mode.
TEST_F(BroadcastFormFieldsTest, MarkdownFieldShowsThreeLinesAndOnlyAnEditableOneTakesTheEditorsText) {
  struct Case {
    bool readOnly;
    MarkdownEditorMode mode;
    const char* textAfter;
  } cases[] = {
      {true, MarkdownEditorMode::view, "  one\ntwo\nthree\nfour  "},  // untouched
      {false, MarkdownEditorMode::split, "edited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readOnly ? "read-only" : "editable");
    MarkdownTextController controller(QStringLiteral("  one\ntwo\nthree\nfour  "));
    auto* field = new BroadcastMarkdownField(QStringLiteral("admin_broadcast_body_en"), &controller,
                                             c.readOnly, &window);
    field->show();
    // The shown text is a trimmed preview: the two leading spaces and the fourth line are dropped,
    // while the controller keeps the full text.
    EXPECT_EQ(field->shownText(), QStringLiteral("one\ntwo\nthree"));
    test::click(field->box());
    AppModalDialog* editor = nullptr;
    // The editor appears through the event loop after the click, so the test waits for it and
    // keeps the pointer found by the last poll.
    ASSERT_TRUE(test::waitUntil([&] { return (editor = test::shownDialog(&window)) != nullptr; }));
    auto* content = editor->findChild<MarkdownEditorDialog*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->mode(), c.mode);
    editor->closeWith(QStringLiteral("edited"));
    // Gives the field time to act on the closed dialog. The read-only case needs the wait as well,
    // or a wrong write could arrive after the check.
    test::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(controller.text(), QString::fromUtf8(c.textAfter));
    // The window owns the field but the controller ends with this iteration, so the field has to
    // go first.
    delete field;
  }
  // A blank text shows the hint; the field follows a change of its controller.
  MarkdownTextController blank(QStringLiteral("   "));
  BroadcastMarkdownField field(QStringLiteral("admin_broadcast_body_ru"), &blank, false);
  EXPECT_EQ(field.shownText(), tr_(QStringLiteral("markdown_editor_open")));
  blank.setValue(QStringLiteral("# Title"), -1, -1);
  EXPECT_EQ(field.shownText(), QStringLiteral("# Title"));
}

// A template whose first line is one unbroken megabyte: the box laid it out whole (seconds) and grew as
// wide as the word. It shows what its three lines can hold, wrapping inside the window.
TEST_F(BroadcastFormFieldsTest, MarkdownFieldShowsAnUnbrokenMegabyteInBoundedTimeInsideTheWindow) {
  const QString word(1024 * 1024, u'w');
  MarkdownTextController controller(word + QStringLiteral("\nsecond"));
  // The measured span covers building the field, laying it out and painting it; grab() renders the
  // window at once, so that work cannot slip past the second reading.
  const qint64 started = test::threadCpuMs();
  auto* field =
      new BroadcastMarkdownField(QStringLiteral("admin_broadcast_body_en"), &controller, true, &window);
  field->setGeometry(0, 0, 600, 120);
  field->show();
  (void)window.grab();
  const qint64 ms = test::threadCpuMs() - started;
  EXPECT_LT(ms, 1000) << "showing the field took " << ms << " ms";
  // U+200B is a zero-width space, a place where a line may break. It follows the first
  // kUnbrokenRunPiece letters, which lets a word without spaces wrap.
  EXPECT_TRUE(field->shownText().startsWith(QString(kUnbrokenRunPiece, u'w') + QChar(0x200B)));
  // The long word alone uses up the three lines, so the template's second line must not appear.
  EXPECT_FALSE(field->shownText().contains(QStringLiteral("second")));
  EXPECT_LE(field->minimumSizeHint().width(), window.width());
  delete field;
}

// Checks the binding in both directions: typing must reach the controller, and a value set on the
// controller must reach the line edit.
TEST_F(BroadcastFormFieldsTest, LocaleAndVersionFieldsWriteTheirControllers) {
  MarkdownTextController titleEn, titleRu, bodyEn, bodyRu, version;
  auto* locales = new BroadcastLocaleFields(&titleEn, &titleRu, &bodyEn, &bodyRu, false, &window);
  auto* versionField = new BroadcastVersionField(&version, &window);
  locales->show();
  versionField->show();
  auto* english = locales->findChild<QLineEdit*>(QStringLiteral("broadcastTitleEn"));
  ASSERT_NE(english, nullptr);
  english->setFocus();
  QTest::keyClicks(english, QStringLiteral("  Hello "));
  const LocaleTexts texts = localeMapFromControllers(&titleEn, &titleRu);
  // The Russian title is still empty, so its key is left out of the map rather than stored with an
  // empty text. The English one is stored trimmed: "  Hello " becomes "Hello".
  EXPECT_EQ(texts.keys(), QStringList{QStringLiteral("en")});
  EXPECT_EQ(texts.value(QStringLiteral("en")), QStringLiteral("Hello"));
  titleRu.setValue(QStringLiteral("Привет"), -1, -1);
  EXPECT_EQ(locales->findChild<QLineEdit*>(QStringLiteral("broadcastTitleRu"))->text(),
            QStringLiteral("Привет"));
  EXPECT_EQ(versionField->edit()->placeholderText(), QStringLiteral("1.6.0"));
  QTest::keyClicks(versionField->edit(), QStringLiteral("1.2.3"));
  EXPECT_EQ(version.text(), QStringLiteral("1.2.3"));
  // Read-only titles do not take typing.
  MarkdownTextController other;
  // One controller can serve all four slots here, since the test looks at the read-only state and
  // not at the texts.
  BroadcastLocaleFields readOnly(&other, &other, &other, &other, true);
  EXPECT_TRUE(readOnly.findChild<QLineEdit*>(QStringLiteral("broadcastTitleEn"))->isReadOnly());
}

}  // namespace
