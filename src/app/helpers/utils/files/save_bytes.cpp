/*
 * Makes file names fit to propose and writes bytes to the path the user confirms.
 * saveBytesWithDialog passes the proposed name through plainSaveFileName, awaits the dialog and
 * writes through QSaveFile. Only the proposal is cleaned: the path that comes back is used as it
 * is. A cancel gives false, while a failed write throws through the awaited task.
 */
#include "helpers/utils/files/save_bytes.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <stdexcept>

#include "helpers/utils/document_filename.h"
#include "helpers/utils/files/file_dialogs.h"
#include "helpers/utils/shown_name.h"

namespace {

// The longest start of `text` whose UTF-8 form takes at most `bytes`, cut between characters.
QString utf8Prefix(const QString& text, qsizetype bytes) {
  qsizetype used = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const char16_t u = text.at(i).unicode();
    // A surrogate pair is two UTF-16 units but four bytes, so it is kept or dropped whole. With a
    // limit of 6, "aé" plus an emoji counts 1 + 2 and stops, as 4 more would make 7.
    const qsizetype length = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    if (used + length > bytes) break;
    used += length;
    i += pair ? 2 : 1;
  }
  return text.left(i);
}

}  // namespace

QString withoutHiddenCharacters(const QString& text) {
  return withHiddenNameCharactersAs(text, {});
}

QString boundedFileName(const QString& stem, const QString& extension) {
  // ".pdf" leaves 251 of the 255 bytes for the stem. Only a stem that was really cut is trimmed,
  // since the cut may leave a space before the extension.
  const QString cut = utf8Prefix(stem, kMaxFileNameBytes - extension.toUtf8().size());
  return cut.size() == stem.size() ? stem + extension : cut.trimmed() + extension;
}

QString boundedFileName(const QString& name) {
  // Three bytes at most per UTF-16 unit: most names need no count at all.
  if (name.size() * 3 <= kMaxFileNameBytes || name.toUtf8().size() <= kMaxFileNameBytes) return name;
  const QString extension = documentFilenameExtension(name);
  // An extension longer than any real one is no extension to keep: the name is cut at its end.
  if (extension.toUtf8().size() > kMaxFileExtensionBytes) return boundedFileName(name, QString());
  return boundedFileName(documentFilenameStem(name), extension);
}

// Hidden characters go first, so that the trim and the dot count see the visible start of the
// name. "dir/.. report.pdf" becomes ".. report.pdf", then "report.pdf"; "dir/" leaves nothing and
// gives the fallback, which is returned unchanged.
QString plainSaveFileName(const QString& name, const QString& fallback) {
  QString plain = withoutHiddenCharacters(name);
  // lastIndexOf gives -1 for a separator that is absent, so the larger value is the last separator
  // of either kind, or -1 for none.
  const qsizetype cut = std::max(plain.lastIndexOf(u'/'), plain.lastIndexOf(u'\\'));
  if (cut >= 0) plain = plain.mid(cut + 1);
  plain = plain.trimmed();
  // A leading dot would hide the file (and "." or ".." are no names at all).
  qsizetype dots = 0;
  while (dots < plain.size() && plain.at(dots) == u'.') ++dots;
  plain = plain.mid(dots).trimmed();
  if (plain.isEmpty()) return fallback;
  return boundedFileName(plain);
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
  // A short write counts as a failure, and commit, which puts the file in place, runs only once
  // all the bytes were accepted. Until then a file already at that path keeps its content.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    // Copied before cancelWriting, so the message gives the reason of the failed write or commit.
    const QString reason = file.errorString();
    file.cancelWriting();
    throw std::runtime_error(
        QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(*path), reason).toStdString());
  }
  co_return true;
}
