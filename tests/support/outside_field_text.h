#pragma once

// The shape of outside text that an editable field has to take whole: a megabyte without a break (a
// word-wrapping field searched it to its end for every row it filled: a minute for one dialog), then
// what a text edit reads otherwise than it was given: a CR LF, a no-break space, a line separator.
// A field that sends it back unedited must send exactly this.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include <gtest/gtest.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/outside_text_edit.h"
#include "helpers/widgets/kit/outside_text_view.h"
#include "support/shown_bounds.h"
#include "support/thread_cpu.h"

namespace test {

inline QString outsideFieldText() {
  QString text;
  const QString piece = QStringLiteral("склад-№7/");
  while (text.size() < 1024 * 1024) text += piece;
  return text + QStringLiteral("\r\nплан\u00A0Б\u2028конец");
}

// A name the service holds longer than a line edit keeps (32,767 characters, the rest cut silently):
// words and spaces, ending in a letter (saves trim spaces, and a file's name is cut at its last dot).
inline QString overlongName() {
  QString text;
  const QString piece = QStringLiteral("Банк «Северный-7» ");
  while (text.size() < 40000) text += piece;
  text.truncate(40000 - 1);
  return text + u'Я';
}

// What opening a dialog with that text may cost the interface thread: a second, scaled as the project
// scales timing bounds for the sanitized build.
inline constexpr qint64 kOutsideFieldBoundMs = kHostileBoundMs / 5;

// The field shows `text` whole and read-only under the note that it is too long to edit here.
inline ::testing::AssertionResult showsTooLongToEdit(const QPlainTextEdit* field, const QString& text) {
  if (!field) return ::testing::AssertionFailure() << "no field";
  const auto* cover = field->findChild<QWidget*>(QStringLiteral("outsideTextTooLong"));
  if (!cover || !cover->isVisible())
    return ::testing::AssertionFailure() << "no read-only view over the field";
  const auto* note = cover->findChild<MyText*>(QStringLiteral("outsideTextTooLongNote"));
  if (!note || note->displayText() != tr_(QStringLiteral("outside_text_too_long")))
    return ::testing::AssertionFailure() << "no note that the text is too long to edit here";
  const auto* view = cover->findChild<OutsideTextView*>();
  QString whole = text;
  whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!view || view->shownText() != whole) return ::testing::AssertionFailure() << "the view lacks the text";
  return ::testing::AssertionSuccess();
}

// The one-line field shows the start of its text read-only, from its first character, as one line of
// a value, with the note in the field that the text is too long to edit here.
inline ::testing::AssertionResult showsTooLongToEdit(const QLineEdit* field) {
  if (!field) return ::testing::AssertionFailure() << "no field";
  if (!field->isReadOnly()) return ::testing::AssertionFailure() << "the field is editable";
  const QString shown = field->text();
  if (shown.isEmpty() || !shown.endsWith(QChar(0x2026)))
    return ::testing::AssertionFailure()
           << "the field shows no start of the text but \"" << shown.left(80).toStdString() << "\"";
  QString start = outsideFieldText(field).left(shown.size() - 1);
  for (QChar& c : start)
    if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
  if (!shown.startsWith(start)) return ::testing::AssertionFailure() << "the field shows another text";
  if (::testing::AssertionResult one = withinOneShownLine(shown); !one) return one;
  if (field->cursorPosition() != 0)
    return ::testing::AssertionFailure()
           << "the field shows its text from character " << field->cursorPosition();
  const auto* note = field->findChild<MyText*>(QStringLiteral("outsideTextTooLongNote"));
  if (!note || !note->isVisible() || note->displayText() != tr_(QStringLiteral("outside_text_too_long_here")))
    return ::testing::AssertionFailure() << "no note in the field that the text is too long to edit here";
  return ::testing::AssertionSuccess();
}

}  // namespace test
