// Clean: Cyrillic only in comments and literals without it. Nothing here may be reported.
#include "fixture.h"

// Склад создан: the message of a created stock comes from its key.
/* Многострочный
   комментарий "в кавычках" */
void show(Snackbar* bar) {
  bar->showText(tr_(QStringLiteral("ws_stock_created")));              // Склад создан
  bar->showText(QStringLiteral("a /* not a comment */ b"));            /* Готово */
  const int thousands = 1'000;                                         // ё
  const char quote = '"';                                              // "не строка"
  const QString raw = QStringLiteral(R"(text with " and // inside)");  // отчёт
  bar->showText(QString::number(thousands) + quote + raw);
}
