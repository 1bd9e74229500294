#pragma once

// Pictures whose decoding costs far more than their bytes or pixels suggest.

#include <QByteArray>
#include <QSize>
#include <QString>

namespace test {

// A progressive JPEG of `size` pixels of one grey (which compresses to almost nothing) whose last scan
// is repeated until the picture has `scans` scans: each repetition a few bytes, and for a decoder one
// more pass over every block. 1,000 scans over 2000 × 2000 pixels: some 12 KB, seconds of decoding.
QByteArray progressiveJpeg(QSize size, int scans);

// The scans of a JPEG, counted by a plain walk of its segments (for checking the pictures made here).
int jpegScanCount(const QByteArray& jpeg);

// A GIF of 35 bytes whose logical screen is `screen` and whose one image is 1 × 1. Qt's reader states
// the image's size when the screen dwarfs it, and its decoder paints the image onto the whole screen:
// 8000 × 4000 is 122 MiB and one to two seconds of decoding, whatever size is asked for.
QByteArray gifScreenDwarfingItsImage(QSize screen = {8000, 4000});

// A PNG of `size` pixels of one colour (some kilobytes) whose bytes end inside its picture data: the
// decoder inflates most of it before it fails (3000 × 3000: about a tenth of a second each time).
QByteArray pngCutShort(QSize size);

// An SVG of `paths` stroked paths, each a long zigzag across the whole picture: a few dozen bytes a
// path, and for a renderer a stroke of every one (20,000 paths: some 900 KB, tens of seconds drawn).
QByteArray svgOfStrokedPaths(int paths);

// An SVG that draws the picture at `path` (a plain path, as Qt's SVG reader loads it) over the whole
// canvas: what it shows is that file.
QByteArray svgNamingPicture(const QString& path);

}  // namespace test
