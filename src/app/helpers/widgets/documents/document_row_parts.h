#pragma once

// The pieces the file lists share: the glyphs of their actions, a labelled icon for a button's
// content, and the small icon button of a row.

#include <QByteArray>
#include <QColor>
#include <QString>

class MyText;
class QToolButton;
class QWidget;

namespace document_row {

inline const QByteArray kDownloadGlyph = "<path d='M12 4v11M7 10l5 5 5-5'/><path d='M5 20h14'/>";
inline const QByteArray kAddGlyph = "<path d='M12 5v14M5 12h14'/>";
inline const QByteArray kEyeGlyph =
    "<path d='M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>";
inline const QByteArray kEditGlyph = "<path d='M4 20h4L19 9l-4-4L4 16zM13 7l4 4'/>";
inline const QByteArray kPaperclipGlyph =
    "<path d='M21 11l-8.5 8.5a5 5 0 0 1-7-7L14 4a3.5 3.5 0 0 1 5 5l-8.5 8.5a2 2 0 0 1-3-3L15 7'/>";
inline const QByteArray kSendGlyph = "<path d='M4 12l16-8-6 16-2-7z'/><path d='M12 13l8-9'/>";
inline const QByteArray kDeleteGlyph = "<path d='M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13'/>";

// An icon beside a text, as the content of a button.
QWidget* iconLabel(const QByteArray& glyph, const QString& text, const QColor& color);
// A flat icon button with the translated tooltip.
QToolButton* rowButton(const QByteArray& glyph, const char* tooltipKey, const char* objectName,
                       const QColor& color);

}  // namespace document_row
