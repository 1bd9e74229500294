#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>

// An outline glyph on a 24 × 24 grid: SVG elements (paths, circles, rectangles) whose strokes take
// one colour, 2 units wide with round ends.
QPixmap strokeIconPixmap(const QByteArray& elements, const QColor& color, int size,
                         qreal devicePixelRatio = 1.0);
// The glyph at 1× and 2×.
QIcon strokeIcon(const QByteArray& elements, const QColor& color, int size);
