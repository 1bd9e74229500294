#pragma once

// Whether what a widget ends up holding lies within the bounds of the one place that bounds shown text
// (helpers/utils/bounded_text.h), measured as that place measures (measureShownText): code units, lines,
// bidirectional controls and the longest run of combining marks; the zero-width spaces a label gets as
// places to break are not part of the text.

#include <QString>

#include <gtest/gtest.h>

#include "helpers/utils/bounded_text.h"

namespace test {

// The text holds no more than `bound` lets a widget show (and no more bidirectional controls and marks
// on one character than any shown text may carry).
inline ::testing::AssertionResult withinShownBound(const QString& text, ShownBound bound = kShownTextBound) {
  const ShownTextMeasure measure = measureShownText(text);
  if (measure.length > bound.length)
    return ::testing::AssertionFailure() << measure.length << " characters, more than " << bound.length;
  if (measure.lines > bound.lines)
    return ::testing::AssertionFailure() << measure.lines << " lines, more than " << bound.lines;
  if (measure.bidiControls > kMaxShownBidiControls)
    return ::testing::AssertionFailure() << measure.bidiControls << " bidirectional controls";
  if (measure.longestMarkRun > kMaxShownMarkRun)
    return ::testing::AssertionFailure() << measure.longestMarkRun << " marks on one character";
  return ::testing::AssertionSuccess();
}

// The same for a text shown as one line: no line break at all.
inline ::testing::AssertionResult withinOneShownLine(const QString& text,
                                                     qsizetype length = kShownValueBound.length) {
  return withinShownBound(text, {length, 1});
}

}  // namespace test
