// Planted: Cyrillic text in string and character literals of every form. Every line marked "found"
// must be reported, and no other.
#include "fixture.h"

void show(Snackbar* bar) {
  bar->showText(QStringLiteral("Склад создан"));                                  // found
  bar->showText(u8"Готово");                                                      // found
  bar->showText(QString::fromUtf8("Сохранено") + "; " + QStringLiteral("done"));  // found
  const char16_t mark = u'ё';                                                     // found
  bar->showText(QStringLiteral("Quoted \" then ") + QStringLiteral("ещё"));       // found
  bar->showText(QStringLiteral("a // not a comment: ошибка"));                    // found
  const QString raw = QStringLiteral(R"x(a "quoted" ) word: отчёт)x");            // found
  const QString joined = QStringLiteral(
      "Продолжая оплату, "                           // found
      "вы соглашаетесь");                            // found
  const QString program = QStringLiteral("Зенмор");  // found
}
