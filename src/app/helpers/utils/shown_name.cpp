#include "helpers/utils/shown_name.h"

bool isHiddenNameCharacter(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return false;
  }
}

QString withHiddenNameCharactersAs(const QString& text, QStringView mark) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const QStringView character = QStringView(text).mid(i, pair ? 2 : 1);
    const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
    out.append(isHiddenNameCharacter(code) ? mark : character);
    if (pair) ++i;
  }
  return out;
}

QString plainShownName(const QString& name) {
  const QChar mark(QChar::ReplacementCharacter);
  return withHiddenNameCharactersAs(name, QStringView(&mark, 1));
}

QString shownNameLine(const QString& name, qsizetype maxLength) {
  // Only the start that can be shown is marked: a mark takes the place of at most two code units, so
  // that start still runs past the bound when the name does, and the line ends with the cut mark.
  return shownOneLine(plainShownName(name.left(2 * (maxLength + 1))), maxLength);
}
