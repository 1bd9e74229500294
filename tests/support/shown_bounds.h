#pragma once

// Whether what a widget ends up holding lies within the bounds of the one place that bounds shown text
// (helpers/utils/bounded_text.h), counted here afresh: code units, line breaks, bidirectional controls
// and the longest run of combining marks. The zero-width spaces a label gets as places to break are not
// part of the text and are not counted.

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>

#include "helpers/utils/bounded_text.h"

namespace test {

struct ShownCounts {
  qsizetype length = 0;
  int breaks = 0;
  int bidiControls = 0;
  int longestMarkRun = 0;
};

inline ShownCounts shownCounts(const QString& text) {
  ShownCounts counts;
  int markRun = 0;
  for (qsizetype at = 0; at < text.size(); ++at) {
    char32_t c = text.at(at).unicode();
    if (c == 0x200B) continue;
    ++counts.length;
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
      ++at;
      ++counts.length;
    }
    if (QChar::isMark(c)) {
      counts.longestMarkRun = std::max(counts.longestMarkRun, ++markRun);
      continue;
    }
    markRun = 0;
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
        c == 0x061C)
      ++counts.bidiControls;
    const bool crlf = c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n';
    if (!crlf && (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == u'\v' || c == u'\f'))
      ++counts.breaks;
  }
  return counts;
}

// The text holds no more than `bound` lets a widget show (and no more bidirectional controls and marks
// on one character than any shown text may carry).
inline ::testing::AssertionResult withinShownBound(const QString& text, ShownBound bound = kShownTextBound) {
  const ShownCounts counts = shownCounts(text);
  if (counts.length > bound.length)
    return ::testing::AssertionFailure() << counts.length << " characters, more than " << bound.length;
  if (counts.breaks >= bound.lines)
    return ::testing::AssertionFailure() << counts.breaks + 1 << " lines, more than " << bound.lines;
  if (counts.bidiControls > kMaxShownBidiControls)
    return ::testing::AssertionFailure() << counts.bidiControls << " bidirectional controls";
  if (counts.longestMarkRun > kMaxShownMarkRun)
    return ::testing::AssertionFailure() << counts.longestMarkRun << " marks on one character";
  return ::testing::AssertionSuccess();
}

// The same for a text shown as one line: no line break at all.
inline ::testing::AssertionResult withinOneShownLine(const QString& text,
                                                     qsizetype length = kShownValueBound.length) {
  if (shownCounts(text).breaks > 0) return ::testing::AssertionFailure() << "a line break in one line";
  return withinShownBound(text, {length, 1});
}

}  // namespace test
