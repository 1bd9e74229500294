/*
 * Finds task items by their block format and clicks their boxes by asking the layout where each is
 * drawn, so no box geometry is fixed here.
 */
#include "markdown_test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "run_task.h"

namespace test {

QList<QTextBlock> markdownTaskBlocks(MarkdownSegmentView* view) {
  QList<QTextBlock> out;
  // Checked and unchecked items both have a marker; plain blocks have none.
  for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
    if (b.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker) out.append(b);
  return out;
}

void clickMarkdownTaskBox(MarkdownSegmentView* view, const QTextBlock& block) {
  QAbstractTextDocumentLayout* layout = view->document()->documentLayout();
  const QRectF r = layout->blockBoundingRect(block);
  const QTextLine line = block.layout()->lineAt(0);
  // Probes leftwards, a pixel at a time, at the first line's mid-height. With r.left() 40 and
  // line.x() 0, x runs from 39 down to -19.
  for (double x = r.left() + line.x() - 1; x > r.left() - 60; x -= 1) {
    const QPointF p(x, r.top() + line.y() + line.height() / 2);
    // Comparing with the block keeps another item's box from being clicked.
    if (layout->blockWithMarkerAt(p) == block) {
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p.toPoint());
      processEventsFor(std::chrono::milliseconds(10));
      return;
    }
  }
  ADD_FAILURE() << "no check box beside the block";
}

QString ordinaryMarkdownDocument(int sections) {
  QString text;
  // arg replaces each %1, so section 7 has 7 in its heading, warehouse and bolts row.
  for (int i = 0; i < sections; ++i)
    text += QString::fromUtf8(
                "## Section %1\n\nThe stock of *warehouse %1* was counted on Monday by the evening shift.\n\n"
                "- bolts\n- nuts\n- washers\n\n| item | count |\n|---|---|\n| bolts | %1 |\n| nuts | 7 |\n\n")
                .arg(i);
  return text;
}

}  // namespace test
