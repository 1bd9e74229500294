/*
 * Splits file names at their last dot with plain string work and no shared state. The rename check
 * builds on the two split helpers; the last two functions bound outside input before a kind is
 * chosen from it.
 */
#include "helpers/utils/document_filename.h"

#include <algorithm>

QString documentFilenameExtension(const QString& name) {
  const QString trimmed = name.trimmed();
  const qsizetype dot = trimmed.lastIndexOf(u'.');
  if (dot < 0 || dot == trimmed.size() - 1) return {};
  return trimmed.mid(dot);
}

QString documentFilenameStem(const QString& name) {
  const QString trimmed = name.trimmed();
  const qsizetype dot = trimmed.lastIndexOf(u'.');
  if (dot < 0) return trimmed;
  return trimmed.left(dot);
}

std::optional<QString> documentFilenameUpdatePayload(const QString& typed, const QString& current) {
  const QString name = typed.trimmed();
  if (name.isEmpty()) return std::nullopt;
  const QString extension = documentFilenameExtension(name);
  // A dot inside a typed stem counts as an extension: "v1.2" against "a.pdf" compares ".2" with
  // ".pdf" and is refused.
  if (!extension.isEmpty() && extension.toLower() != documentFilenameExtension(current).toLower()) {
    return std::nullopt;
  }
  const QString stem = documentFilenameStem(name);
  if (stem.isEmpty()) return std::nullopt;
  return stem;
}

QString documentKindNamePart(const QString& name) {
  constexpr qsizetype kTail = 32;
  qsizetype end = name.size();
  while (end > 0 && name[end - 1].isSpace()) --end;
  // 40 characters before trailing spaces give mid(8, 32); 5 give mid(0, 5).
  return name.mid(std::max<qsizetype>(0, end - kTail), std::min(end, kTail)).trimmed();
}

QString documentKindTypePart(const QString& contentType) {
  constexpr qsizetype kLength = 255;
  return contentType.left(kLength);
}
