#pragma once

#include <QLocale>

#include <qcoro/qcorotask.h>

// Ties the UI language to the toolkit: which locales the application supports, and switching to one.
class AppLocalizationsDelegate {
 public:
  // Whether the locale's language is one of the supported languages (countries and scripts ignored).
  static bool isSupported(const QLocale& locale);
  // Switches translations and message catalogs to the locale's language (English when unsupported),
  // then makes that language's locale the toolkit's default locale.
  static QCoro::Task<> load(QLocale locale);
};
