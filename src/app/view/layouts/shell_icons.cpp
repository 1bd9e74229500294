/*
 * Maps each icon role to a fragment of SVG markup and has the stroke icon helpers draw it in a
 * given colour and size. Both public functions go through pathOf, so a pixmap and an icon of the
 * same role share one outline. The fragments carry no colour or stroke settings of their own and
 * use single quotes so that they fit into C++ strings without escapes.
 */
#include "view/layouts/shell_icons.h"

#include "helpers/theme/stroke_icon.h"

namespace {
// 24 x 24 outlines; strokes take the colour.
const char* pathOf(ShellIcon icon) {
  // There is no default case, which lets compilers warn when a new ShellIcon value has no outline.
  switch (icon) {
    case ShellIcon::workspace:
      return "<rect x='3' y='7' width='18' height='13' rx='2'/><path d='M9 7V5h6v2'/>";
    case ShellIcon::converter:
      // Two opposite arrows with half heads: the upper runs from x 4 to 17 and bends back to (14,
      // 5), the lower from 20 to 7 and on to (10, 19).
      return "<path d='M4 8h13l-3-3M20 16H7l3 3'/>";
    case ShellIcon::people:
      return "<circle cx='9' cy='8' r='3'/><path d='M3 19c0-3 3-5 6-5s6 2 6 5'/><circle cx='17' cy='9' "
             "r='2.5'/><path d='M16 14c3 0 5 2 5 4'/>";
    case ShellIcon::organisation:
      return "<rect x='4' y='3' width='10' height='18'/><path d='M14 9h6v12H4M7 7h2M7 11h2M7 15h2'/>";
    case ShellIcon::unit:
      return "<path d='M3 17L17 3l4 4L7 21zM7 13l2 2M10 10l2 2M13 7l2 2'/>";
    case ShellIcon::tariff:
      return "<path d='M3 12l9-9h8v8l-9 9z'/><circle cx='16' cy='8' r='1.5'/>";
    case ShellIcon::support:
      // The final h.01 is a segment of almost no length that serves as the dot of the question
      // mark; information and list use the same means.
      return "<circle cx='12' cy='12' r='9'/><path d='M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.4-1 1-1 1.7M12 "
             "17h.01'/>";
    case ShellIcon::broadcast:
      return "<path d='M3 10v4h4l6 4V6L7 10zM17 8a5 5 0 0 1 0 8M19.5 5.5a8.5 8.5 0 0 1 0 13'/>";
    // The trailing underscore is needed because template is a C++ keyword.
    case ShellIcon::template_:
      return "<rect x='4' y='3' width='16' height='18' rx='2'/><path d='M8 8h8M8 12h8M8 16h5'/>";
    case ShellIcon::inbox:
      return "<path d='M3 13l3-8h12l3 8v6H3zM3 13h5l1 3h6l1-3h5'/>";
    case ShellIcon::warehouse:
      return "<path d='M3 9l9-5 9 5v11H3zM7 20v-7h10v7M7 16h10'/>";
    case ShellIcon::supplyPlan:
      // The last path is the tick: (8, 14) to (10, 16) to (14, 12).
      return "<rect x='3' y='4' width='18' height='17' rx='2'/><path d='M3 9h18M8 2v4M16 2v4M8 14l2 2 4-4'/>";
    case ShellIcon::report:
      // Three bars rise from y 20 to 10, 4 and 13, and the baseline runs from x 22 back to 2.
      return "<path d='M4 20V10M10 20V4M16 20v-7M22 20H2'/>";
    case ShellIcon::journal:
      return "<path d='M5 3h12a2 2 0 0 1 2 2v16H7a2 2 0 0 1-2-2zM9 8h6M9 12h6'/>";
    case ShellIcon::product:
      return "<path d='M12 3l8 4v10l-8 4-8-4V7zM4 7l8 4 8-4M12 11v10'/>";
    case ShellIcon::logOut:
      return "<path d='M10 4H5v16h5M15 8l4 4-4 4M19 12H9'/>";
    case ShellIcon::menu:
      // Each line runs from x 4 to 20, leaving 4 units free on both sides of the 24-unit box.
      return "<path d='M4 6h16M4 12h16M4 18h16'/>";
    case ShellIcon::arrowRight:
      return "<path d='M5 12h14M13 6l6 6-6 6'/>";
    case ShellIcon::lightMode:
      return "<circle cx='12' cy='12' r='4'/><path d='M12 2v2M12 20v2M2 12h2M20 12h2M5 5l1.5 1.5M17.5 "
             "17.5L19 19M5 19l1.5-1.5M17.5 6.5L19 5'/>";
    case ShellIcon::darkMode:
      return "<path d='M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z'/>";
    case ShellIcon::bell:
      // The dome is a half circle of radius 6 from (6, 11) to (18, 11); the sides flare out to y
      // 18, and a separate short line below is the clapper.
      return "<path d='M6 16V11a6 6 0 0 1 12 0v5l2 2H4zM10 21h4'/>";
    case ShellIcon::user:
      return "<circle cx='12' cy='8' r='4'/><path d='M4 21c0-4 4-6 8-6s8 2 8 6'/>";
    case ShellIcon::list:
      return "<path d='M9 6h11M9 12h11M9 18h11M4 6h.01M4 12h.01M4 18h.01'/>";
    case ShellIcon::information:
      return "<circle cx='12' cy='12' r='9'/><path d='M12 11v6M12 7h.01'/>";
    case ShellIcon::close:
      return "<path d='M6 6l12 12M18 6L6 18'/>";
    case ShellIcon::mail:
      return "<rect x='3' y='5' width='18' height='14' rx='2'/><path d='M3 7l9 6 9-6'/>";
    case ShellIcon::settings:
      return "<circle cx='12' cy='12' r='3'/><path d='M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9L7 7M17 17l2.1 "
             "2.1M4.9 19.1L7 17M17 7l2.1-2.1'/>";
  }
  // Reached only by a value outside the enumeration; the empty string gives the helpers no shapes
  // to draw.
  return "";
}
}  // namespace

QPixmap shellIconPixmap(ShellIcon icon, const QColor& color, int size, qreal dpr) {
  // The caller picks the pixel ratio here, whereas shellIcon passes none on.
  return strokeIconPixmap(pathOf(icon), color, size, dpr);
}

QIcon shellIcon(ShellIcon icon, const QColor& color, int size) {
  return strokeIcon(pathOf(icon), color, size);
}
