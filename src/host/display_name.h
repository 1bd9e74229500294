#pragma once

#include <QString>

// The program's display name: the title of windows and notifications that have none of their own.
inline QString hostDisplayName() {
  return QStringLiteral("Зенмор");
}
