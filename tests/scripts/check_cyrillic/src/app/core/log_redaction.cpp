// A file whose literals are all data: any Cyrillic word passes in its literals.
#include "fixture.h"

const QRegularExpression secret(QStringLiteral("(?:пароль|токен|пин-код)\\s*[:=]"));
