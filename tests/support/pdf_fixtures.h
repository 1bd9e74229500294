#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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
// few strokes: 10 a level and 6 levels are a million strokes from 3 KB, minutes to draw.
QByteArray nestedFormsPdf(int fanOut = 10, int levels = 6);

// One page drawing a picture (JBIG2) of some hundred bytes whose canvas is 46,000 pixels square, and a
// region of it as large: the library fills both before it draws, 0.5 GB at once.
QByteArray hugeCanvasPdf();

// A scanned invoice: one A4 page holding a 200 dpi photograph-like picture (JPEG) with a line of text.
QByteArray scannedInvoicePdf();

// A manual of `pages` A4 pages, each with a heading and forty lines of text in the standard fonts.
QByteArray textManualPdf(int pages = 300);

// How a document names a font it does not embed, as office and accounting exports write them when
// they rely on the font being installed.
enum class UnembeddedFont {
  // A simple TrueType font named Arial, its codes cp1251 by /Differences to the Cyrillic glyph names.
  arialCp1251,
  // The same as Times New Roman.
  timesNewRomanCp1251,
  // The standard Type 1 Helvetica, cp1251 by /Differences, as small PDF writers set Cyrillic in it.
  helveticaCp1251,
  // A Type0 font of two-byte codes (Identity-H) named Arial, with a ToUnicode map and no font file.
  arialIdentityH,
  // Arial in its own Windows encoding, for Latin text.
  arialWinAnsi,
};

// One A4 page of `lines` (Russian, or Latin for arialWinAnsi) set at 20 points from the top left in
// a font the document names and does not embed.
QByteArray unembeddedTextPdf(UnembeddedFont font, const QStringList& lines);

// The same page in a face the document embeds: Qt's PDF writer embeds the face it draws with.
QByteArray embeddedTextPdf(const QStringList& lines, const QString& family);

}  // namespace test
