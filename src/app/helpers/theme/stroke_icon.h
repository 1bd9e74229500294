#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

// An outline glyph on a 24 × 24 grid: SVG elements (paths, circles, rectangles) whose strokes take
// one colour, 2 units wide with round ends.
QPixmap strokeIconPixmap(const QByteArray& elements, const QColor& color, int size,
                         qreal devicePixelRatio = 1.0);
// The glyph at 1× and 2×.
QIcon strokeIcon(const QByteArray& elements, const QColor& color, int size);
// Both are made once per glyph, colour, size (and ratio) and handed out again: every build or paint that
// asks for one gets the same object, which Qt's pixmap cache knows.

// The icon or pixmap made by `make` the first time `key` is asked for, the same one afterwards. For
// drawings that screens ask for on every build or paint; the key names all that the drawing depends on.
QIcon cachedIcon(const QByteArray& key, const std::function<QIcon()>& make);
QPixmap cachedPixmap(const QByteArray& key, const std::function<QPixmap()>& make);

// Glyphs that many screens draw alike.
namespace stroke_glyph {
inline const QByteArray kPlus = QByteArrayLiteral("<path d='M12 5v14M5 12h14'/>");
inline const QByteArray kTrash = QByteArrayLiteral(
    "<path d='M4 7h16'/><path d='M10 11v6'/><path d='M14 11v6'/>"
    "<path d='M6 7l1 13a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1l1-13'/><path d='M9 7V4h6v3'/>");
inline const QByteArray kEdit = QByteArrayLiteral("<path d='M4 20h4L19 9l-4-4L4 16z'/><path d='M13 7l4 4'/>");
inline const QByteArray kFile = QByteArrayLiteral("<path d='M6 3h8l4 4v14H6z'/><path d='M14 3v4h4'/>");
inline const QByteArray kEye = QByteArrayLiteral(
    "<path d='M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>");
// The eye struck through: a hidden password that a press shows.
inline const QByteArray kEyeOff = QByteArrayLiteral(
    "<path d='M2 12s4-7 10-7c2 0 3.8.7 5.3 1.7M22 12s-4 7-10 7c-2 0-3.8-.7-5.3-1.7'/><path d='M3 3l18 18'/>");
inline const QByteArray kRefresh =
    QByteArrayLiteral("<path d='M20 11a8 8 0 1 0-2.3 5.7'/><path d='M20 4v7h-7'/>");
inline const QByteArray kUpload =
    QByteArrayLiteral("<path d='M12 16V4'/><path d='M7 9l5-5 5 5'/><path d='M5 20h14'/>");
inline const QByteArray kDownload =
    QByteArrayLiteral("<path d='M12 4v11M7 10l5 5 5-5'/><path d='M5 20h14'/>");
inline const QByteArray kCalendar = QByteArrayLiteral("<path d='M4 6h16v14H4zM4 10h16M8 3v5M16 3v5'/>");
inline const QByteArray kClose = QByteArrayLiteral("<path d='M6 6l12 12M18 6L6 18'/>");
inline const QByteArray kLockClosed = QByteArrayLiteral(
    "<rect x='5' y='11' width='14' height='10' rx='2'/><path d='M8 11V7a4 4 0 0 1 8 0v4'/>");
inline const QByteArray kLockOpen = QByteArrayLiteral(
    "<rect x='5' y='11' width='14' height='10' rx='2'/><path d='M8 11V7a4 4 0 0 1 7.5-2'/>");
}  // namespace stroke_glyph
