#pragma once

// A text of its own (a comment, a description, a note) shown in a label is held to the shown bound
// (bounded_text.h), which keeps the label's layout cheap; what lies beyond stays readable and is
// copied whole: a pasted log of three thousand lines is an ordinary support request.

#include <QString>

#include <qcoro/qcorotask.h>

#include "helpers/utils/bounded_text.h"

class QLabel;
class QWidget;

// Whether a label within the bound shows less than the whole text.
bool beyondShownBound(const QString& text, ShownBound bound = kShownTextBound);

// Copying from the label, by its shortcut or its menu, copies from the whole text: what the selection
// covers and, when it reaches the end of a cut text, the rest of the text with it.
void copyWholeTextFrom(QLabel* label, QString whole);

// The label (showing `whole` as boundedLabelText does) in a column that, when the label shows less
// than the whole text, has under it an action that opens the whole text (showWholeTextDialog, titled
// `title`); copying from the label copies from the whole text.
QWidget* withWayToWholeText(QLabel* label, QString whole, QString title);

// The whole text in the view that lays out a text of any length in parts, selectable and copied whole,
// over the parent's window; completes when it closes.
QCoro::Task<> showWholeTextDialog(QWidget* parent, QString title, QString text);
