#pragma once

#include <QByteArray>

namespace test {

// A PDF of `pages` empty pages in one flat page tree, written by hand: 100,000 pages are some 10 MB
// and take no time to make.
QByteArray emptyPagesPdf(int pages);

// A PDF of one page that strokes `lines` lines, each a path of its own (three path operators), in one
// deflated content stream: 100,000 lines are some 5 KB and seconds to draw (about 17 s on a loaded
// machine), whatever size the page is drawn at.
QByteArray strokedLinesPdf(int lines);

}  // namespace test
