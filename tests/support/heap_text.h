#pragma once

#include <QString>
#include <QStringView>

namespace test {

// A copy of `text` in memory of its own, made at run time. Tests of the call road give their texts this
// way: the data of a QStringLiteral is static and never freed, so a string that the code releases too
// early would go unnoticed, where a heap copy makes it a use after free that the address sanitizer
// reports.
inline QString heapText(QStringView text) {
  return QString(text.data(), text.size());
}

}  // namespace test
