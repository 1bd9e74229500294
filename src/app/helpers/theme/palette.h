#pragma once

#include <QColor>

// Fixed colours that screens use for states and actions whatever the theme: the Material swatches by
// their shade, and the few from other kits by their own names.
namespace palette {
inline const QColor kBlue500(0x21, 0x96, 0xF3);
inline const QColor kBlue600(0x1E, 0x88, 0xE5);
inline const QColor kGreen500(0x4C, 0xAF, 0x50);
inline const QColor kGreen600(0x43, 0xA0, 0x47);
inline const QColor kGreen700(0x38, 0x8E, 0x3C);
inline const QColor kGreen800(0x2E, 0x7D, 0x32);
inline const QColor kRed600(0xE5, 0x39, 0x35);
inline const QColor kOrange700(0xF5, 0x7C, 0x00);
inline const QColor kAmber700(0xFF, 0xA0, 0x00);
inline const QColor kGrey500(0x9E, 0x9E, 0x9E);
inline const QColor kGrey600(0x75, 0x75, 0x75);
// Bootstrap's danger red.
inline const QColor kDangerRed(0xDC, 0x35, 0x45);
// Tailwind's green 500 and amber 500.
inline const QColor kEmerald(0x22, 0xC5, 0x5E);
inline const QColor kAmber(0xF5, 0x9E, 0x0B);
}  // namespace palette
