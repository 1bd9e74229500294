#pragma once

// Pictures whose decoding costs far more than their bytes or pixels suggest.

#include <QByteArray>
#include <QSize>

namespace test {

// A progressive JPEG of `size` pixels of one grey (which compresses to almost nothing) whose last scan
// is repeated until the picture has `scans` scans: each repetition a few bytes, and for a decoder one
// more pass over every block. 1,000 scans over 2000 × 2000 pixels: some 12 KB, seconds of decoding.
QByteArray progressiveJpeg(QSize size, int scans);

// The scans of a JPEG, counted by a plain walk of its segments (for checking the pictures made here).
int jpegScanCount(const QByteArray& jpeg);

}  // namespace test
