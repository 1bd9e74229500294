#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Qt's texts as failure messages print them.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << "[" << texts.join(QStringLiteral(" | ")).toStdString() << "]";
}
