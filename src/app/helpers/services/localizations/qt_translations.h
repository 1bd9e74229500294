#pragma once

#include <QString>

class Language;

// Qt's own texts (the file dialogs' buttons and labels, the standard context menus of text fields)
// follow the program's language: its translation of Qt's base module is installed for a language that
// has one, and removed again for English.
class QtTranslations {
 public:
  // Installs Qt's translation of the language, replacing the one installed before; false when the
  // language has none (English) or its file cannot be read, and Qt's English texts show.
  static bool apply(const Language& language);
  // The code of the language whose translation is installed; empty when none is.
  static QString installedCode();
};
