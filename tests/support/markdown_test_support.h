#pragma once

// Helpers of the markdown renderer's tests: the check boxes a segment draws, and a click on one.

#include <QList>
#include <QTextBlock>

class MarkdownSegmentView;

namespace test {

// The blocks of a segment drawn with a check box, in order.
QList<QTextBlock> markdownTaskBlocks(MarkdownSegmentView* view);

// Clicks the check box of a block where it is drawn, left of the text, as a mouse press does; a
// failure is recorded when no box is found there.
void clickMarkdownTaskBox(MarkdownSegmentView* view, const QTextBlock& block);

}  // namespace test
