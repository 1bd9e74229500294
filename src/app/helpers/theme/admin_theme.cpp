/*
 * Builds the light and dark colour sets and tracks the current one. Each set is built once, on
 * first use; switching only repoints a pointer. A reference kept from theme() therefore stays with
 * its old mode after setTheme().
 */
#include "helpers/theme/admin_theme.h"

namespace {
// Keeps the top byte as alpha: 0x331E88E5 has alpha 0x33, 51 of 255, so 20 % opaque.
QColor argb(QRgb value) {
  return QColor::fromRgba(value);
}
// Ignores the top byte and gives an opaque colour; through argb, 0xFFFFFF would have alpha 0.
QColor rgb(QRgb value) {
  return QColor::fromRgb(value);
}

AdminTheme makeLightAdmin() {
  AdminTheme t;
  // Values fill the fields by position, in the header's order.
  t.leftBarTheme = {rgb(0xFFFFFF), rgb(0x313A46), rgb(0x6C757D), rgb(0x1E88E5), argb(0x331E88E5)};
  t.rightBarTheme = {rgb(0xFFFFFF), rgb(0xDEE2E6), argb(0x773A86FF)};
  t.topBarTheme = {rgb(0xFFFFFF), rgb(0x313A46)};
  t.contentTheme = {rgb(0xFAFBFE), rgb(0x313A46), rgb(0x1E88E5), rgb(0xFFFFFF), rgb(0x4A6078), rgb(0x2E7D32),
                    rgb(0xDC3545), rgb(0xFFB74D), rgb(0x64B5F6), rgb(0xFFFFFF), rgb(0xE8ECF1), rgb(0x6C757D)};
  return t;
}

AdminTheme makeDarkAdmin() {
  AdminTheme t;
  t.leftBarTheme = {rgb(0x282C32), rgb(0xDCDCDC), rgb(0x879BAF), rgb(0xA5D6FF), rgb(0x1E88E5)};
  t.rightBarTheme = {rgb(0x444D57), rgb(0x515A65), rgb(0x3A86FF)};
  t.topBarTheme = {rgb(0x2C3036), rgb(0xDCDCDC)};
  t.contentTheme = {rgb(0x343A40), rgb(0xF1F1F2), rgb(0x1E88E5), rgb(0xFFFFFF), rgb(0x4A6078), rgb(0x2E7D32),
                    rgb(0xDC3545), rgb(0xFFB74D), rgb(0x64B5F6), rgb(0x37404A), rgb(0x464F5B), rgb(0xAAB8C5)};
  return t;
}

// Returns the pointer by reference so that setTheme can reassign it.
const AdminTheme*& currentAdmin() {
  static const AdminTheme* theme = &AdminTheme::light();
  return theme;
}
}  // namespace

const AdminTheme& AdminTheme::light() {
  static const AdminTheme t = makeLightAdmin();
  return t;
}

const AdminTheme& AdminTheme::dark() {
  static const AdminTheme t = makeDarkAdmin();
  return t;
}

const AdminTheme& AdminTheme::theme() {
  return *currentAdmin();
}

void AdminTheme::setTheme(ThemeMode mode) {
  currentAdmin() = mode == ThemeMode::dark ? &dark() : &light();
}
