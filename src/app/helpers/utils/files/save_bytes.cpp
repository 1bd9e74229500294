#include "helpers/utils/files/save_bytes.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <stdexcept>

#include "helpers/utils/files/file_dialogs.h"

QString withoutHiddenCharacters(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool bidi = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                      u == 0x200F || u == 0x061C;
    if (!bidi && c.category() != QChar::Other_Control) out.append(c);
  }
  return out;
}

QString plainSaveFileName(const QString& name, const QString& fallback) {
  QString plain = withoutHiddenCharacters(name);
  const qsizetype cut = std::max(plain.lastIndexOf(u'/'), plain.lastIndexOf(u'\\'));
  if (cut >= 0) plain = plain.mid(cut + 1);
  plain = plain.trimmed();
  // A leading dot would hide the file (and "." or ".." are no names at all).
  qsizetype dots = 0;
  while (dots < plain.size() && plain.at(dots) == u'.') ++dots;
  plain = plain.mid(dots).trimmed();
  if (plain.isEmpty()) return fallback;
  return plain;
}

QCoro::Task<bool> saveBytesWithDialog(QWidget* parent, QString suggestedName, QByteArray bytes) {
  SaveFileRequest request{QString(), std::move(suggestedName), {QStringLiteral("application/octet-stream")}};
  return saveBytesWithDialog(parent, std::move(request), std::move(bytes));
}

QCoro::Task<bool> saveBytesWithDialog(QWidget* parent, SaveFileRequest request, QByteArray bytes) {
  QPointer<QWidget> owner(parent);
  request.proposedName = plainSaveFileName(request.proposedName, QStringLiteral("file"));
  auto asking = FileDialogs::shared()->saveFile(owner.data(), std::move(request));
  const std::optional<QString> path = co_await std::move(asking);
  if (!path || path->isEmpty()) co_return false;
  QSaveFile file(*path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw std::runtime_error(QStringLiteral("Could not write %1: %2")
                                 .arg(QDir::toNativeSeparators(*path), file.errorString())
                                 .toStdString());
  }
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw std::runtime_error(
        QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(*path), reason).toStdString());
  }
  co_return true;
}
