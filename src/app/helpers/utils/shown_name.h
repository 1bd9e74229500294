#pragma once

// Names from outside (a file's, an archive entry's path) as lists and titles show them. A name is a value
// that a user reads to tell one file from another: a character that shows nothing of its own, or that
// changes how what follows it shows, would let one name pose as another ("invoice\u202Efdp.exe" reads as
// "invoiceexe.pdf", "a\u200B.txt" as "a.txt", an escape sequence or a backspace hides what stands before
// it in a terminal's copy). Such characters are shown as marks of their own rather than dropped, so that
// a name still reads as what it is and two names that differ only in them still look different.
// Opening and saving use the name as stored.

#include <QString>
#include <QStringView>

#include "helpers/utils/bounded_text.h"

// Whether the character shows nothing of its own or changes how the rest of a name shows: controls,
// format characters (bidirectional embeddings, overrides, isolates and marks, zero-width spaces and
// joiners, the byte-order mark, the soft hyphen, tag characters), line and paragraph separators, and
// halves of a surrogate pair without the other half.
bool isHiddenNameCharacter(char32_t c);

// The text with each such character replaced by `mark` (dropped for an empty one); a pair of surrogates
// counts as the one character it makes.
QString withHiddenNameCharactersAs(const QString& text, QStringView mark);

// The name with each such character shown as the replacement character "�": a mark every font draws
// plainly, which a reader takes for a character that cannot be shown (the control pictures that name
// controls, "␛", "␈", are drawn in most fonts as a few letters too small to read at a list's size).
QString plainShownName(const QString& name);

// The name as one line of a list or a title: plainShownName within the bound of a value (shownOneLine).
QString shownNameLine(const QString& name, qsizetype maxLength = kShownValueBound.length);
