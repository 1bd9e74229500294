/*
 * Derives a box shadow's geometry from a position and an elevation, tells how far it reaches past
 * its box, and writes it as text. The constructor computes spread, blur and offset once; the
 * extents and toString() read those stored fields, so changing elevation afterwards moves none of
 * them.
 */
#include "helpers/widgets/kit/my_shadow.h"

#include <QStringList>

namespace {
// y grows downward, so a negative y lifts the shadow. The side positions also drop by a quarter:
// centerLeft at elevation 4 gives (-4, 1).
QPointF offsetOf(MyShadowPosition position, double e) {
  switch (position) {
    case MyShadowPosition::topLeft:
      return {-e, -e};
    case MyShadowPosition::top:
      return {0, -e};
    case MyShadowPosition::topRight:
      return {e, -e};
    case MyShadowPosition::centerLeft:
      return {-e, 0.25 * e};
    case MyShadowPosition::center:
      return {0, 0};
    case MyShadowPosition::centerRight:
      return {e, 0.25 * e};
    case MyShadowPosition::bottomLeft:
      return {-e, e};
    case MyShadowPosition::bottom:
      return {0, e};
    case MyShadowPosition::bottomRight:
      return {e, e};
  }
  return {0, 0};
}

// Indexed by the enum's value, so the names must keep the enum's order.
const char* positionName(MyShadowPosition position) {
  static const char* names[] = {"topLeft",     "top",        "topRight", "centerLeft", "center",
                                "centerRight", "bottomLeft", "bottom",   "bottomRight"};
  return names[static_cast<int>(position)];
}

// Doubles as the text form shows them: always with a fraction ("1.0", "0.0625").
QString number(double v) {
  QString s = QString::number(v, 'g', 15);
  // 'g' drops trailing zeros, so 1.0 arrives as "1" and gets its fraction back. Exponent forms,
  // "nan" and "inf" are left as they are.
  if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
    s += QStringLiteral(".0");
  return s;
}
}  // namespace

// Elevation 4 gives spread 0.5 and blur 8; alpha, color and darkShadow keep their defaults.
MyShadow::MyShadow(MyShadowPosition position, double elevation)
    : elevation(elevation),
      spreadRadius(0.125 * elevation),
      blurRadius(2 * elevation),
      offset(offsetOf(position, elevation)),
      position(position) {}

// With bottom at elevation 4 the reach is 8.5 left and right, 4.5 above and 12.5 below. The floor
// at 0 keeps an offset larger than blur plus spread from giving a negative extent.
double MyShadow::extentLeft() const {
  return qMax(0.0, blurRadius + spreadRadius - offset.x());
}
double MyShadow::extentTop() const {
  return qMax(0.0, blurRadius + spreadRadius - offset.y());
}
double MyShadow::extentRight() const {
  return qMax(0.0, blurRadius + spreadRadius + offset.x());
}
double MyShadow::extentBottom() const {
  return qMax(0.0, blurRadius + spreadRadius + offset.y());
}

QString MyShadow::toString() const {
  QStringList fields;
  fields
      << QStringLiteral("alpha: %1").arg(alpha) << QStringLiteral("elevation: %1").arg(number(elevation))
      << QStringLiteral("spreadRadius: %1").arg(number(spreadRadius))
      << QStringLiteral("blurRadius: %1").arg(number(blurRadius))
      << QStringLiteral("offset: Offset(%1, %2)").arg(number(offset.x()), number(offset.y()))
      << QStringLiteral("position: MyShadowPosition.%1").arg(QString::fromLatin1(positionName(position)))
      << QStringLiteral("color: %1").arg(color ? color->name(QColor::HexArgb) : QStringLiteral("null"))
      << QStringLiteral("darkShadow: %1").arg(darkShadow ? QStringLiteral("true") : QStringLiteral("false"));
  return QStringLiteral("MyShadow{") + fields.join(QStringLiteral(", ")) + QStringLiteral("}");
}
