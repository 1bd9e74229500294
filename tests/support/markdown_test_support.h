#pragma once

// Helpers of the markdown renderer's tests: the check boxes a segment draws, a click on one, and an
// ordinary long document.

#include <QList>
#include <QString>
#include <QTextBlock>

class MarkdownSegmentView;

namespace test {

// The blocks of a segment drawn with a check box, in order.
QList<QTextBlock> markdownTaskBlocks(MarkdownSegmentView* view);

// Clicks the check box of a block where it is drawn, left of the text, as a mouse press does; a
// failure is recorded when no box is found there.
void clickMarkdownTaskBox(MarkdownSegmentView* view, const QTextBlock& block);

// An ordinary document of `sections` short sections ("## Section N", a sentence with emphasis, a list
// of three items, a table of two rows): 6,000 make a megabyte.
QString ordinaryMarkdownDocument(int sections);

}  // namespace test
