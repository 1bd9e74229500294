#pragma once

#include <QString>

#include "helpers/theme/material_radius.h"
#include "helpers/theme/theme_mode.h"

class StyleNotifier;

// The application's look as a whole: fonts, text styles, palettes and the application style.
class AppStyle {
 public:
  static constexpr MaterialRadius buttonRadius{4};
  static constexpr MaterialRadius cardRadius{4};
  static constexpr MaterialRadius containerRadius{4};

  // The family every text of the application is drawn in.
  static QString fontFamily();

  // Registers the Inter font files shipped in "assets/fonts/" (once; later calls only report).
  // Returns the number of font files registered; 0 means the text falls back to a system face.
  static int loadFonts();

  // Start-up: fonts, the text style tables (then Inter as their font), the palettes of the saved
  // mode, and the application style.
  static void init(ThemeMode mode);

  // Makes AppTheme::theme() follow the mode, gives the application its palette, style and font, and
  // tells the kit's widgets to restyle. Runs on every theme change, after AdminTheme::setTheme().
  static void changeMyTheme(ThemeMode mode);

  // Tells the kit's widgets to re-read colours and texts (after a theme or language change).
  static void restyle();
  static StyleNotifier* notifier();
};
