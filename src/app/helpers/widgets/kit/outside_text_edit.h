#pragma once

// Editable multi-line fields filled with a text from outside: another administrator's description, a
// reason, a markdown source. What such a field holds is saved back, so it is never cut: it opens in time
// bounded by its length whatever the shape of its lines, and comes back as it came unless the user
// changed it.
//
// A text edit lays out and paints a paragraph whole, and a word-wrapping one searches a line without a
// break opportunity to its end for every row it fills: one line of a megabyte held the window for a
// minute, and without wrapping every repaint still draws the whole line. It also builds a block of its
// own for every line as it is filled: 131,072 lines of one letter held the window 0.3 s. A text with a
// line longer than kMaxEditableLineLength, or of more lines than kMaxEditableLines, is therefore not
// edited in the field: the field shows it read-only in a bounded view (OutsideTextView) under a note
// saying that it is too long to edit here, and gives it back unchanged. A text edit also reads CR LF as LF, a
// no-break space as a space and the Unicode separators as new lines: the field gives back the text it was
// filled with while it still reads as it did then.

#include <QString>

class QLineEdit;
class QPlainTextEdit;

inline constexpr qsizetype kMaxEditableLineLength = 10000;
inline constexpr qsizetype kMaxEditableLines = 10000;

// Fills the field with `text`, editable or, with a line longer than kMaxEditableLineLength or more lines
// than kMaxEditableLines, read-only in a bounded view. Fields filled from outside are filled only
// through here.
void setOutsideText(QPlainTextEdit* field, const QString& text);

// Whether the field shows its text read-only because a line of it is too long to edit.
bool outsideTextTooLong(const QPlainTextEdit* field);

// The field's text: the very text it was filled with while the field still reads as it did then (nothing
// typed, or every change undone, or a text too long to edit), else the text as the field holds it.
QString outsideFieldText(const QPlainTextEdit* field);

// The same for a one-line field (a name, a quantity). A line edit lays out its whole text as one line (a
// name of a megabyte held the window for seconds) and keeps at most 32,767 characters, cutting the rest
// without a word. A text longer than kMaxEditableLineLength is therefore not put in the field to edit:
// the field is read-only and shows the start of the text as one line of a value (shownOneLine), from
// its first character, with a note in the field saying that the text is too long to edit here (its
// tooltip says so too), and gives the text back unchanged; filled again with a shorter text it is as it
// was before. A text the field can edit shows from its start as well. Every one-line field filled from
// outside is filled through here and read through outsideFieldText, also by whoever follows its changes
// while it is filled; filling a field bounds it (boundOneLineField).
void setOutsideText(QLineEdit* field, const QString& text);
bool outsideTextTooLong(const QLineEdit* field);
QString outsideFieldText(const QLineEdit* field);

// A one-line field whose text is saved takes at most kMaxEditableLineLength characters, so that what is
// saved opens again to edit: a change that would make it longer (a paste, a key at the bound) is
// refused whole, and a message says so. Nothing is cut and saved without a word. A field with a
// validator of its own keeps it and is left as it is.
void boundOneLineField(QLineEdit* field);
