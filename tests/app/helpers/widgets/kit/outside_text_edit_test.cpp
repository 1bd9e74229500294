// One-line fields as the user meets them: a new field takes what is pasted or typed up to its bound and
// refuses the rest whole with a message; a field filled with a saved text shows it from its start, and
// a saved text too long to edit shows its start read-only with a note, and goes back whole.
#include "helpers/widgets/kit/outside_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

#include "helpers/services/localizations/translator.h"
#include "support/display_test_support.h"
#include "support/outside_field_text.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/ui_test_support.h"

namespace {

QString fieldFullText() {
  return tr_(QStringLiteral("outside_text_field_full"),
             {{QStringLiteral("max"), QString::number(kMaxEditableLineLength)}});
}

TEST(OneLineFieldTest, AFieldTakesItsBoundAndShowsWhatItHoldsFromTheStart) {
  const QString overlong = test::overlongName();
  const QString atTheBound(kMaxEditableLineLength, u'x');
  const QString wide = QStringLiteral("Банк «Северный-7» ").repeated(20).trimmed();
  struct Case {
    const char* name;
    std::optional<QString> filled;  // the saved text the field is filled with; none: a new field
    QString pasted;                 // then pasted at its end, if any
    QString typed;                  // then typed at its end, if any
    QString text;                   // what the field holds for editing afterwards
    bool refused;                   // a message said that the field is full
  } cases[] = {
      {"a paste past the bound into a new field", std::nullopt, overlong, {}, {}, true},
      {"a paste up to the bound", std::nullopt, atTheBound, {}, atTheBound, false},
      {"a key past the bound", atTheBound, {}, QStringLiteral("y"), atTheBound, true},
      {"a paste that would pass the bound",
       QStringLiteral("Склад"),
       atTheBound,
       {},
       QStringLiteral("Склад"),
       true},
      {"a saved text wider than the field", wide, {}, {}, wide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* field = new QLineEdit;
    field->setFixedWidth(240);
    column->addWidget(field);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    if (c.filled) {
      setOutsideText(field, *c.filled);
    } else {
      boundOneLineField(field);
    }
    // A field filled from outside reads from its first character, however wide the text.
    EXPECT_EQ(field->cursorPosition(), 0);
    test::ShownMessages shown;
    field->setFocus();
    field->end(false);
    if (!c.pasted.isEmpty()) {
      QApplication::clipboard()->setText(c.pasted);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    if (!c.typed.isEmpty()) QTest::keyClicks(field, c.typed);
    EXPECT_TRUE(field->text() == c.text) << field->text().size() << " characters held";
    EXPECT_TRUE(outsideFieldText(field) == c.text);
    EXPECT_EQ(shown.texts(), c.refused ? QStringList{fieldFullText()} : QStringList());
  }
}

// A saved name longer than a field edits opened as an empty read-only field: the user could not even
// see the name. It shows its start read-only with the note, goes back whole, takes no paste, and the
// field filled again with a short name edits it as before.
TEST(OneLineFieldTest, ASavedTextTooLongToEditShowsItsStartWithANoteAndGoesBackWhole) {
  const QString overlong = test::overlongName();
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* field = new QLineEdit;
  field->setFixedWidth(360);
  field->setToolTip(QStringLiteral("own"));
  column->addWidget(field);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  const QMargins ownMargins = field->textMargins();

  setOutsideText(field, overlong);
  EXPECT_TRUE(test::showsTooLongToEdit(field));
  test::saveWindowShot(&host, QStringLiteral("one_line_field_too_long.png"));
  EXPECT_TRUE(outsideTextTooLong(field));
  EXPECT_TRUE(outsideFieldText(field) == overlong);
  EXPECT_EQ(field->toolTip(), tr_(QStringLiteral("outside_text_too_long")));
  const auto* note = field->findChild<QWidget*>(QStringLiteral("outsideTextTooLongNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_LE(note->width(), field->width() / 2);
  EXPECT_GT(field->textMargins().right(), note->width()) << "the text runs under the note";
  QApplication::clipboard()->setText(QStringLiteral("вставка"));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(outsideFieldText(field) == overlong);
  // Reached by Tab (which selects a field's whole text), or selected for editing as a dialog opens, it
  // still shows its start.
  field->clearFocus();
  field->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(test::showsTooLongToEdit(field));
  field->clearFocus();
  field->setFocus();
  field->selectAll();
  test::processEventsFor(std::chrono::milliseconds(5));
  EXPECT_TRUE(test::showsTooLongToEdit(field));

  setOutsideText(field, QStringLiteral("Склад"));
  EXPECT_FALSE(field->isReadOnly());
  EXPECT_EQ(field->text(), QStringLiteral("Склад"));
  EXPECT_EQ(field->toolTip(), QStringLiteral("own"));
  EXPECT_EQ(field->textMargins(), ownMargins);
  EXPECT_EQ(field->findChild<QWidget*>(QStringLiteral("outsideTextTooLongNote")), nullptr);
}

}  // namespace
