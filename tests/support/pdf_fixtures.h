#pragma once

#include <QByteArray>

namespace test {

// A PDF of `pages` empty pages in one flat page tree, written by hand: 100,000 pages are some 10 MB
// and take no time to make.
QByteArray emptyPagesPdf(int pages);

}  // namespace test
