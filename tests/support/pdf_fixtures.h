#pragma once

#include <QByteArray>

namespace test {

// A PDF of `pages` empty pages in one flat page tree, written by hand: 100,000 pages are some 10 MB
// and take no time to make.
QByteArray emptyPagesPdf(int pages);

// One page whose content stream (deflated, some 90 KB) holds `operators` path operators: a line
// through points that wander over the page, stroked. The PDF library takes minutes to draw it.
QByteArray manyPathOperatorsPdf(int operators = 2'000'000);

// Three pages, the middle one `manyPathOperatorsPdf`'s and the others a line of text each.
QByteArray slowPageBetweenOrdinaryOnesPdf();

// One page drawing a form that draws the next form `fanOut` times, `levels` deep, the last drawing a
// few strokes: 10 a level and 6 levels are a million strokes from 3 KB, seconds and gigabytes to draw.
QByteArray nestedFormsPdf(int fanOut = 10, int levels = 6);

// A scanned invoice: one A4 page holding a 200 dpi photograph-like picture (JPEG) with a line of text.
QByteArray scannedInvoicePdf();

// A manual of `pages` A4 pages, each with a heading and forty lines of text in the standard fonts.
QByteArray textManualPdf(int pages = 300);

}  // namespace test
